#pragma once

#include "platform/save_file_dialog.h"

#include <QPointer>
#include <QWidget>

namespace quilvo {

// The save-as dialog, window-modal over the program's window. It does not block the event loop.
class QtSaveFileDialog : public SaveFileDialog {
public:
    explicit QtSaveFileDialog(QWidget* window);
    QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace quilvo
