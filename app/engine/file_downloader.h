#pragma once

#include "engine/download_target.h"
#include "engine/install_error.h"
#include "engine/parted_fetch.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

namespace quilvo {

// True when a file at `targetPath` holds at least 95 % of the expected size: the downloader keeps
// it and fetches nothing.
bool isAlreadyDownloaded(const QString& targetPath, qint64 expectedMb);

// Fetches one large file over HTTP straight to disk: "<target>.tmp" first, renamed into place once
// the whole body is in. A file already present with at least 95 % of the expected size is kept.
class FileDownloader {
public:
    explicit FileDownloader(Millis headerLimit = DownloadLimits{}.headers,
                            Millis stallLimit = DownloadLimits{}.stall, RangeRules ranges = {});

    // Completes when the file is at `targetPath`. Fails with an InstallError for a time-out (the
    // headers, or no byte of the body for the stall limit), a status other than 200, a body that
    // ended short or damaged, a file whose size is not the declared one, or a disk that would not
    // take the bytes; with the underlying error (its text names the cause) for a connection or
    // transfer failure.
    // A large file from a server that serves byte ranges comes in parts over several connections
    // (`ranges`), a part whose connection fails asked for again; anything else over one stream,
    // nothing retried. What arrived stays in the ".tmp": the next call asks only for what is
    // missing when the server can send it (Range with If-Range, answered by 206), and starts from
    // zero otherwise.
    // The file is checked before it is put in place: against the target's pinned SHA-256 when
    // given, else against the SHA-256 a server declared on the way (X-Linked-ETag). A file that
    // does not match is deleted with all that would resume it, and fails with an InstallError;
    // with no digest at all the file is accepted as it came.
    QCoro::Task<> download(DownloadTarget target, DownloadReports reports = {}) const;

private:
    DownloadLimits m_limits;
    RangeRules m_ranges;
};

} // namespace quilvo
