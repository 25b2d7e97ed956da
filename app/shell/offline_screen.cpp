#include "shell/offline_screen.h"

#include "service/connectivity_monitor.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quilvo {

namespace {

// The amber box with round ends. (A style sheet drops a corner radius larger than half the
// height, which the text's height decides.)
class PendingBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors::pendingBorder, 1));
        painter.setBrush(colors::pendingBackground);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
};

} // namespace

OfflineScreen::OfflineScreen(ConnectivityMonitor& monitor, const QString& baseUrl, QWidget* parent)
    : QWidget(parent)
    , m_monitor(monitor) {
    setObjectName(QStringLiteral("offlineScreen"));
    auto* outer = new QVBoxLayout(this);
    auto* column = new QWidget(this);
    column->setMaximumWidth(420);
    outer->addStretch();
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch();
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(0);

    auto* circle = new QLabel(column);
    circle->setFixedSize(84, 84);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(iconPixmap(QStringLiteral("wifi_off"), colors::offline, 40));
    circle->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 42px;")
                              .arg(colors::errorPale.name(), colors::errorBorder.name()));
    layout->addWidget(circle, 0, Qt::AlignHCenter);
    layout->addSpacing(18);

    auto* title = new QLabel(QStringLiteral("Mất mạng"), column);
    title->setFont(themeFont(24, QFont::ExtraBold));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    auto* explanation = new QLabel(
        QStringLiteral("Không kết nối được tới máy chủ Quilvo.\nKiểm tra Wi-Fi / VPN rồi thử lại."), column);
    explanation->setAlignment(Qt::AlignCenter);
    setTextColor(explanation, colors::secondaryText);
    layout->addWidget(explanation, 0, Qt::AlignHCenter);
    layout->addSpacing(10);

    auto* server = new QLabel(baseUrl, column);
    server->setObjectName(QStringLiteral("serverLabel"));
    server->setTextFormat(Qt::PlainText);
    QFont mono(QStringLiteral("Consolas"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    server->setFont(mono);
    setTextColor(server, colors::hint);
    server->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(server, 0, Qt::AlignHCenter);
    layout->addSpacing(16);

    m_pendingBox = new PendingBox(column);
    m_pendingBox->setObjectName(QStringLiteral("pendingBox"));
    auto* pendingLayout = new QHBoxLayout(m_pendingBox);
    pendingLayout->setContentsMargins(12, 6, 14, 6);
    auto* clock = new QLabel(m_pendingBox);
    clock->setPixmap(iconPixmap(QStringLiteral("schedule"), colors::pendingText, 16));
    pendingLayout->addWidget(clock);
    m_pendingLabel = new QLabel(m_pendingBox);
    m_pendingLabel->setObjectName(QStringLiteral("pendingLabel"));
    m_pendingLabel->setFont(themeFont(13, QFont::DemiBold));
    m_pendingLabel->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(colors::pendingText.name()));
    pendingLayout->addWidget(m_pendingLabel);
    layout->addWidget(m_pendingBox, 0, Qt::AlignHCenter);
    layout->addSpacing(16);

    auto* retry = new QPushButton(themedIcon(QStringLiteral("refresh"), Qt::white, 18),
                                  QStringLiteral("Thử lại"), column);
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setProperty("primary", true);
    retry->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, this, &OfflineScreen::retryRequested);
    layout->addWidget(retry, 0, Qt::AlignHCenter);

    connect(&m_monitor, &ConnectivityMonitor::changed, this, &OfflineScreen::redraw);
    redraw();
}

QString OfflineScreen::pendingText() const {
    return m_pendingBox->isHidden() ? QString() : m_pendingLabel->text();
}

void OfflineScreen::redraw() {
    const int waiting = m_monitor.queueLength();
    m_pendingBox->setVisible(waiting > 0);
    m_pendingLabel->setText(m_monitor.flushing()
                                ? QStringLiteral("Đang đồng bộ tác vụ chờ…")
                                : QStringLiteral("%1 tác vụ chờ — có mạng sẽ tự chạy lại").arg(waiting));
}

} // namespace quilvo
