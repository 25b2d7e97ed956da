#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace quilvo::bench {

struct StartupFigures {
    double firstFrameMs = 0;     // from starting the process to its first painted frame
    double residentMb = 0;       // resident memory once it has settled on its first real screen
    std::vector<double> marksMs; // from starting the process to each of the asked-for lines; -1: not seen
};

// Starts `program`, times it to the "first frame painted" line on its diagnostic output, waits
// for `settledLine` (empty: the first frame is the settled state), lets it draw for `settleMs`,
// reads its resident memory and ends it. Nothing when it did not get there within `limitMs`.
// The lines ending in one of `markLines` are timed as well, when they come before the first frame.
std::optional<StartupFigures> measureStartup(const QString& program, const QStringList& arguments,
                                             const QProcessEnvironment& env, const QString& settledLine,
                                             int settleMs, int limitMs, QString* failure,
                                             const QStringList& markLines = {});

} // namespace quilvo::bench
