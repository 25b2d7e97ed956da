#include "screens/preview/video_preview_page.h"

#include "core/detached_task.h"
#include "core/logging.h"
#include "core/user_facing_error.h"
#include "platform/video_player.h"
#include "ui/alert_label.h"
#include "ui/elided_text.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/spinner.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace quilvo {

namespace {

constexpr int margin = 28;

QToolButton* barButton(const QString& icon, const QString& name, QWidget* parent) {
    QToolButton* button = iconButton(icon, Qt::white, 26, name, parent);
    // Reached by Tab but not by a click, so the focus stays on the page after a click and Space
    // still reaches keyPressEvent().
    button->setFocusPolicy(Qt::TabFocus);
    // Its own look: the theme's hover would paint the white icon on white.
    button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: 2px solid "
                                         "transparent; border-radius: 8px; padding: 2px; }"
                                         "QToolButton:hover { background: rgba(255, 255, 255, 40); }"
                                         "QToolButton:focus { border-color: %1; }")
                              .arg(colors::focusRing.name()));
    return button;
}

// The bar's background: black at 54 %.
class ControlBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 138));
    }
};

} // namespace

VideoPreviewPage::VideoPreviewPage(VideoPlayerFactory* players, QString videoAddress, QString title,
                                   QString cookie, QWidget* window)
    : CoveringPage(window)
    , m_players(players)
    , m_address(std::move(videoAddress))
    , m_cookie(std::move(cookie)) {
    setObjectName(QStringLiteral("videoPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(window->rect());
    window->installEventFilter(this); // follow the window's size

    m_page = new QWidget(this);
    m_page->setObjectName(QStringLiteral("previewPage"));
    m_page->setAttribute(Qt::WA_StyledBackground);
    m_page->setStyleSheet(QStringLiteral("QWidget#previewPage { background: black; }"));
    m_page->setGeometry(pageRect());
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* centre = new QWidget(m_page);
    m_centre = new QStackedLayout(centre);
    auto* busy = new QWidget(centre);
    auto* busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new Spinner(36, 3, Qt::white, busy), 0, Qt::AlignCenter);
    m_centre->addWidget(busy);
    m_error = new AlertLabel(centre);
    m_error->setObjectName(QStringLiteral("previewError"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setFont(themeFont(13));
    m_error->setContentsMargins(margin, margin, margin, margin);
    setTextColor(m_error, QColor(255, 255, 255, 179));
    m_centre->addWidget(m_error);
    column->addWidget(centre, 1);

    auto* bar = new ControlBar(m_page);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 8, 14, 8);
    auto* titleText = new ElidedText(std::move(title), 2, 1.3, bar);
    titleText->setObjectName(QStringLiteral("previewTitle"));
    titleText->setFont(themeFont(13.5));
    QPalette white = titleText->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    titleText->setPalette(white);
    row->addWidget(titleText, 1);
    m_playPause = barButton(QStringLiteral("play_arrow"), QStringLiteral("Phát / tạm dừng"), bar);
    m_playPause->setObjectName(QStringLiteral("playPause"));
    // Checked while it plays (or is to play once started): a screen reader says which.
    m_playPause->setCheckable(true);
    connect(m_playPause, &QToolButton::clicked, this, [this] {
        togglePlay();
        showPlayState();
    });
    row->addWidget(m_playPause);
    auto* close = barButton(QStringLiteral("close"), QStringLiteral("Đóng"), bar);
    close->setObjectName(QStringLiteral("closePreview"));
    connect(close, &QToolButton::clicked, this, &VideoPreviewPage::closePage);
    row->addWidget(close);
    column->addWidget(bar);

    show();
    raise();
    // On the control a keyboard and a screen reader start from; Escape closes from anywhere.
    m_playPause->setFocus(Qt::OtherFocusReason);
    begin();
}

void VideoPreviewPage::begin() {
    // A new player, from the beginning of the video: the stream of the last one has been read.
    // The busy view first: a stack that loses its current picture would bring up the next view,
    // the (empty) error, which a screen reader announces.
    m_centre->setCurrentIndex(0);
    releasePlayer();
    setState(State::starting);
    runDetached(start(), lcScreens(), [self = QPointer<VideoPreviewPage>(this)](const QString& text) {
        if (!self || self->m_closing)
            return;
        // The text first: the error comes into view with it, and appearing is what has it spoken.
        self->m_error->setText(QStringLiteral("Không phát được video: ") + text);
        self->setState(State::failed);
        // Its connection and buffers go now, not when the page closes; later, as the failure may
        // be reported from inside the player.
        QTimer::singleShot(0, self, [self, failed = self->m_player.get()] {
            if (self && self->m_player.get() == failed)
                self->releasePlayer();
        });
    });
}

VideoPreviewPage::~VideoPreviewPage() {
    m_player.reset(); // released, also while it is still starting
}

QCoro::Task<> VideoPreviewPage::start() {
    QPointer<VideoPreviewPage> self = this;
    const QString address = m_address;
    VideoPlayerFactory* players = m_players;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        throw UserFacingError(QStringLiteral("địa chỉ video không hợp lệ (%1)").arg(address));
    if (!players)
        throw UserFacingError(QStringLiteral("máy này không có trình phát video"));
    // The media framework starts off this thread (a first run builds its plug-in registry then).
    QCoro::Task<> ready = players->prepared();
    co_await std::move(ready);
    if (!self || m_closing)
        co_return;
    // Exactly one header, the cookie as given, also when it is empty.
    m_player = players->create(url, {{QByteArray("Cookie"), QByteArray("quilvo_auth=") + m_cookie.toUtf8()}});
    VideoPlayer* player = m_player.get();
    player->setEndedHandler([self, player] {
        if (self && self->m_player.get() == player)
            self->onEnded();
    });
    // The picture is in place before the player starts, so the first frames have somewhere to go;
    // the busy indicator stays in front until the video can play.
    QWidget* picture = player->pictureView();
    m_picture = picture;
    m_centre->addWidget(picture);
    co_await player->initialise();
    if (!self || m_closing || m_player.get() != player)
        co_return;
    m_centre->setCurrentWidget(picture);
    if (m_wantPlay) {
        player->play();
        setState(State::playing);
    } else {
        setState(State::paused);
    }
}

// Removes the picture first, then the player. Does nothing when there is neither, as on the first
// begin().
void VideoPreviewPage::releasePlayer() {
    delete m_picture; // drawn from the player's frames
    m_player.reset();
}

void VideoPreviewPage::onEnded() {
    // An end that arrives while starting, after a failure or a second time is ignored, so
    // playedThrough() is sent at most once for each run to the end.
    if (m_state != State::playing && m_state != State::paused)
        return;
    setState(State::ended); // the last picture stays; play starts again
    // Without a player or a first picture the state still becomes ended, but no signal is sent.
    if (const QImage first = m_player ? m_player->firstPicture() : QImage(); !first.isNull())
        emit playedThrough(first);
}

QString VideoPreviewPage::errorText() const {
    return m_state == State::failed ? m_error->text() : QString();
}

void VideoPreviewPage::togglePlay() {
    if (m_closing)
        return;
    // There is nothing to play yet, so the press only turns the wish around; start() reads it
    // after the wait.
    if (m_state == State::starting) {
        m_wantPlay = !m_wantPlay;
        return;
    }
    if (m_state == State::ended || m_state == State::failed || !m_player) {
        // An earlier press may have left the wish at false, and the new start would then come up
        // paused.
        m_wantPlay = true;
        begin();
        return;
    }
    if (m_player->isPlaying()) {
        m_player->pause();
        setState(State::paused);
    } else {
        m_player->play();
        setState(State::playing);
    }
}

void VideoPreviewPage::setState(State state) {
    m_state = state;
    if (state == State::failed)
        m_centre->setCurrentWidget(m_error);
    m_playPause->setIcon(themedIcon(
        state == State::playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"), Qt::white, 26));
    showPlayState();
}

void VideoPreviewPage::showPlayState() {
    m_playPause->setChecked(m_state == State::playing || (m_state == State::starting && m_wantPlay));
}

void VideoPreviewPage::closePage() {
    if (m_closing)
        return;
    // Set before the signal and close(), so that a second call from a slot returns at once and a
    // waiting start() stops.
    m_closing = true;
    m_player.reset();
    emit closed();
    close(); // deletes the page
}

// The page's area inside the margin: a window of 1280 x 720 gives a page of 1224 x 664 at (28,
// 28).
QRect VideoPreviewPage::pageRect() const {
    return rect().adjusted(margin, margin, -margin, -margin);
}

void VideoPreviewPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90)); // the window behind, dimmed
}

void VideoPreviewPage::mousePressEvent(QMouseEvent* event) {
    // Only the dimmed frame around the page closes it; a press on the black page itself does
    // nothing.
    if (!pageRect().contains(event->position().toPoint()))
        closePage();
}

void VideoPreviewPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        closePage();
    else if (event->key() == Qt::Key_Space)
        togglePlay();
    else
        QWidget::keyPressEvent(event);
}

bool VideoPreviewPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        m_page->setGeometry(pageRect());
    }
    // The event is only observed, and the window must still handle its own resize.
    return false;
}

} // namespace quilvo
