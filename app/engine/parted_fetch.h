#pragma once

#include "core/timings.h"
#include "engine/background_writer.h"
#include "engine/download_resume.h"
#include "engine/download_target.h"

#include <QCoro/QCoroTask>
#include <QNetworkReply>
#include <QUrl>
#include <exception>
#include <memory>

namespace quilvo {

// How a large file is fetched as byte ranges over several connections at once.
struct RangeRules {
    int connections = 16;                   // at most, to one server
    qint64 minimumBytes = 64 * 1024 * 1024; // what is left to fetch; less comes over one stream
    qint64 pieceBytes = 8 * 1024 * 1024;    // what a connection asks for at a time
    qint64 smallestSteal = 1024 * 1024;     // a part is halved for an idle connection down to this
    int partAttempts = 4;                   // a part whose connection keeps failing fails the file
    Millis retryPause{1000};
    // How long a window of the connection ramp lasts (see ConnectionRamp); the window after a step
    // starts once the step's connections are answering. Zero: all connections at once.
    Millis rampWindow{100};
    // A lone stream that brings this much gets no company (see ConnectionRamp). Lower than what
    // one stream on a local line reaches in its second window, so that a window's jitter there
    // cannot pass for a stream held back. Bytes per second.
    qint64 fastStream = 125'000'000;
};

// A file fetched in parts: what is asked for and where it goes.
struct PartedFile {
    // Where the redirects ended. A storage address handed out by a redirect may stop being valid
    // (a signed one expires within minutes): a part it refuses asks `origin` again for a fresh one.
    QUrl address;
    QUrl origin;          // the address the download was given
    QByteArray validator; // sent as If-Range with every part: parts of another file are refused
    qint64 total = 0;
    ByteRanges done; // what the ".tmp" holds already
    // The answer that opened the download, its body the file from `firstOffset` to the end.
    std::unique_ptr<QNetworkReply> first;
    qint64 firstOffset = 0;
    QString temporaryPath;
    QString label;
};

// A part was answered with the whole file, unchanged, or parts kept being answered with other
// bytes than asked for: the server does not serve ranges after all. Nothing of the parts is kept;
// the file is to be fetched over one stream.
struct RangesRefused : std::exception {
    const char* what() const noexcept override { return "the server answers ranges with the whole file"; }
};

// Fetches what `file.done` lacks into the ".tmp", the pieces handed out by a PiecePlan, over as many
// connections as a ConnectionRamp finds worth it (a line that one stream fills gets one). A part
// whose connection fails is asked for again after a pause. Which ranges are written is kept in the
// side file as they are, so that a later run asks only for the rest. Completes with the whole file
// in the ".tmp" and its SHA-256 when asked for; fails with an InstallError (the kept ranges stay),
// RangesRefused, or, for a connection that keeps failing, its own error.
QCoro::Task<QByteArray> fetchInParts(PartedFile file, RangeRules rules, DownloadLimits limits,
                                     BackgroundWriter::Digest digest, DownloadReports reports);

} // namespace quilvo
