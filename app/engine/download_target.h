#pragma once

#include "core/timings.h"
#include "engine/install_progress.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace quilvo {

// One file to fetch and where it goes.
// Every member has its own initialiser, so that a designated list may leave any out.
struct DownloadTarget {
    QUrl url{};
    QString path{};  // where the whole file is put; "<path>.tmp" on the way
    QString label{}; // its name in progress lines and messages
    // A file at `path` with 95 % of this is kept as it is; the size assumed when none is declared.
    qint64 expectedMb = 0;
    // Lower-case hex; empty: the digest a server declares on the way, if any.
    QByteArray pinnedSha256{};
};

// Who hears how a download goes; either may be empty.
struct DownloadReports {
    ProgressCallback progress{};
    TransferCallback transfer{};
};

// Redirects a download follows on its way to the file, each one checked (downloadRedirectRefusal).
inline constexpr int downloadRedirectLimit = 5;

// How long a download waits: for an answer's head, and for the next byte of a body.
struct DownloadLimits {
    Millis headers = Timings{}.engineDownloadHeaders;
    Millis stall = Timings{}.engineDownloadStall;
};

} // namespace quilvo
