#include "engine/connection_ramp.h"

#include <algorithm>

namespace quilvo {

namespace {

// What a window must bring over the one before to count as more: a lone stream still rising by
// this much has not shown its pace, and a step that brings this much is worth the next one.
constexpr double stepGain = 1.25;
// A step that brings less than this over the window before gained nothing: it is taken back.
constexpr double keptGain = 1.05;
// A doubling that brought this much found every connection held back alike (a limit per
// connection, far below the line's): the next step quadruples, a window sooner at the top.
constexpr double fullGain = 1.8;

} // namespace

ConnectionRamp::ConnectionRamp(Rules rules)
    : m_rules(rules) {
    m_settled = m_rules.most <= 1;
}

int ConnectionRamp::window(double rate) {
    if (m_settled)
        return m_allowed;
    // The first window warms up (the writer's thread, the page cache): it decides nothing.
    if (m_warmingUp) {
        m_warmingUp = false;
        m_streamRate = rate;
        return m_allowed;
    }
    if (m_allowed == 1) {
        if (rate >= double(m_rules.fastStream)) {
            m_settled = true; // the line gives one stream all it has: a second would only share it
            return m_allowed;
        }
        // One stream still speeding up (its connection's slow start, the caches on the way) has
        // not shown what it gets: a connection added now would be credited with its rise.
        if (rate > m_streamRate * stepGain) {
            m_streamRate = rate;
            return m_allowed;
        }
    }
    if (m_lastRate > 0) {
        if (rate < m_lastRate * keptGain) {
            m_allowed = m_lastAllowed; // the step gained nothing: its connections end with their parts
            m_settled = true;
            return m_allowed;
        }
        if (rate < m_lastRate * stepGain) {
            m_settled = true; // the line is about full: what it gained stays, no more is asked
            return m_allowed;
        }
    }
    const int factor = m_lastRate > 0 && rate >= m_lastRate * fullGain ? 4 : 2;
    m_lastRate = rate;
    m_lastAllowed = m_allowed;
    m_allowed = std::min(m_rules.most, m_allowed * factor);
    m_settled = m_allowed >= m_rules.most;
    return m_allowed;
}

} // namespace quilvo
