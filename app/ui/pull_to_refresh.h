#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <optional>

class QAbstractScrollArea;
class QWidget;

namespace quilvo {

// Pull-to-refresh on a scroll area: scrolling up past the top (wheel or touchpad), or dragging
// down by a good distance while at the top, emits pulled() once per gesture. A drag that pulls
// cancels the press it started with, so the card under it is not opened. A pull shows a busy
// indicator at the top of the area until loadEnded() (or until the area goes).
class PullToRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr int wheelDistance = 240; // two wheel notches past the top
    static constexpr int dragDistance = 90;

    explicit PullToRefresh(QAbstractScrollArea* area);
    // Also follow drags that start on this widget (a card inside the area).
    void watch(QWidget* widget);
    // The load the pull started has ended: the indicator goes.
    void loadEnded();
    bool showsIndicator() const;

signals:
    void pulled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool atTop() const;
    void pull();

    QAbstractScrollArea* m_area;
    int m_wheel = 0;
    QElapsedTimer m_lastWheel;
    std::optional<int> m_dragStart; // global y of a press made at the top
    bool m_pulledThisDrag = false;
    QPointer<QWidget> m_indicator;
};

} // namespace quilvo
