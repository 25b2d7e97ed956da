#pragma once

// The Qt, QCoro and standard headers the widget layers (ui, screens, shell) start with, compiled
// once for all of them. Each source still includes what it uses itself.

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
