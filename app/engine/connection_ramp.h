#pragma once

#include <QtGlobal>

namespace quilvo {

// How many connections a download in parts keeps busy, decided window by window from what the
// line brought in each: one stream first; once it has shown its pace, connections are doubled a
// step a window (quadrupled after a doubling that brought nearly twice as much) while each step
// brings a quarter more than the one before. A step that brings a little more is kept and ends the
// ramp (the line is about full); one that brings less than that is taken back. A lone stream that
// brings `fastStream` gets no company: the line is its alone.
class ConnectionRamp {
public:
    struct Rules {
        int most = 16;
        // One stream that brings this much fills a gigabit line, which few lines exceed, and no
        // CDN limits a connection to more. Bytes per second.
        qint64 fastStream = 125'000'000;
    };

    explicit ConnectionRamp(Rules rules);

    // What the last window brought, in bytes per second, with allowed() connections busy all
    // through it. Gives how many are allowed from now on.
    int window(double bytesPerSecond);

    int allowed() const { return m_allowed; }
    // Whether any window may still change allowed().
    bool settled() const { return m_settled; }

private:
    const Rules m_rules;
    int m_allowed = 1;
    bool m_settled = false;
    bool m_warmingUp = true;
    double m_streamRate = 0; // the lone stream's, in the window before
    double m_lastRate = 0;   // the window before the last step
    int m_lastAllowed = 1;
};

} // namespace quilvo
