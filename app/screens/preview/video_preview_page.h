#pragma once

#include "ui/covering_page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <memory>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace quilvo {

class AlertLabel;
class VideoPlayer;
class VideoPlayerFactory;

// Plays one finished video over the whole window: a black page 28 px from the window's edges,
// the picture in the middle and a bar with the title, play/pause and close along the bottom.
// A click outside the page or Escape closes it, Space plays or pauses; the keyboard stays on the
// page. Play/pause pressed while the video starts is kept for when it can play; pressed after
// the end (or a failure) it starts the video again from the beginning. Closing releases the
// player, also while it is still starting.
class VideoPreviewPage : public CoveringPage {
    Q_OBJECT
public:
    enum class State { starting, playing, paused, ended, failed };

    // Covers `window`; shown at once.
    VideoPreviewPage(VideoPlayerFactory* players, QString videoAddress, QString title, QString cookie,
                     QWidget* window);
    ~VideoPreviewPage() override;

    State state() const { return m_state; }
    // Closed and on its way out.
    bool closing() const { return m_closing; }
    QString errorText() const;
    void togglePlay();

signals:
    void closed();
    // The video played to its end; `first` is the first picture it showed.
    void playedThrough(const QImage& first);

public slots:
    void closePage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void begin();
    QCoro::Task<> start();
    void onEnded();
    void releasePlayer();
    QRect pageRect() const;
    void setState(State state);
    void showPlayState();

    VideoPlayerFactory* m_players;
    QString m_address;
    QString m_cookie;
    std::unique_ptr<VideoPlayer> m_player;
    QPointer<QWidget> m_picture;
    State m_state = State::starting;
    bool m_wantPlay = true; // what play/pause asked for while the video was starting
    QWidget* m_page = nullptr;
    QStackedLayout* m_centre = nullptr;
    AlertLabel* m_error = nullptr;
    QToolButton* m_playPause = nullptr;
    bool m_closing = false;
};

} // namespace quilvo
