#include "engine/parted_fetch.h"

#include "core/content_decoder.h"
#include "core/failure_words.h"
#include "core/redirects.h"
#include "engine/connection_ramp.h"
#include "engine/download_buffers.h"
#include "engine/download_progress.h"
#include "engine/install_error.h"
#include "engine/piece_plan.h"

#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPromise>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quilvo {

namespace {

// Connections one client carries: Qt opens at most six to a server per client, and every client
// has a thread of its own.
constexpr int connectionsPerClient = 4;
// How far ahead of the first answer a new connection starts, in pieces: more than the first
// answer streams in a ramp window on a fast line.
constexpr int firstLeadPieces = 8;

QString timeoutText() {
    return QStringLiteral("Timeout kết nối — kiểm tra mạng");
}

// One connection and the part it fetches: [next, end) of the file.
struct Slot {
    QNetworkAccessManager* network = nullptr;
    QNetworkReply* reply = nullptr; // owned; deleted later, never inside its own signals
    qint64 next = 0;
    qint64 end = 0;
    qint64 asked = 0;          // where the request's range ends: past `end` after a steal
    QUrl address;              // where the request went: the file's address, or a redirect's on the way
    int redirects = 0;         // followed on the way since the request was made
    bool renewAddress = false; // the next attempt asks the download's own address for a fresh one
    bool renewing = false;     // this request did
    bool busy = false;
    bool started = false; // has asked for a piece
    bool headSeen = false;
    int failures = 0;
    std::exception_ptr refused; // the answer is not the part: why, once it has ended
    QTimer timer;               // the head limit, then the stall limit, or the pause before a retry
    enum class Wait { head, body, retry } waiting = Wait::head;
};

class PartedFetch {
public:
    PartedFetch(PartedFile& file, const RangeRules& rules, const DownloadLimits& limits,
                BackgroundWriter& writer, const DownloadReports& reports)
        : m_file(file)
        , m_rules(rules)
        , m_limits(limits)
        , m_writer(writer)
        , m_reports(reports)
        , m_tracker(file.label, file.total)
        , m_received(file.done.covered())
        , m_plan(file.done, file.total, file.firstOffset, rules.pieceBytes)
        // No more connections than pieces to give them, the first answer's own aside.
        , m_connections(int(std::min<qint64>(std::max(rules.connections, 1), qint64(m_plan.count()) + 1)))
        , m_ramp({.most = m_connections, .fastStream = rules.fastStream}) {
        m_done.start();
    }

    ~PartedFetch() {
        for (auto& slot : m_slots)
            dropReply(*slot, true);
    }

    QFuture<void> run() {
        for (int i = 0; i < m_connections; ++i) {
            auto slot = std::make_unique<Slot>();
            if (i % connectionsPerClient == 0)
                m_networks.push_back(std::make_unique<QNetworkAccessManager>());
            slot->network = m_networks.back().get();
            slot->timer.setSingleShot(true);
            Slot* raw = slot.get();
            QObject::connect(&slot->timer, &QTimer::timeout, &m_context, [this, raw] { timerFired(*raw); });
            m_slots.push_back(std::move(slot));
        }
        QObject::connect(&m_writer, &BackgroundWriter::drained, &m_context, [this] {
            for (auto& slot : m_slots)
                advance(*slot);
        });
        if (m_reports.transfer)
            m_reports.transfer(m_file.label, m_received, m_file.total);
        // The first connection goes on with the answer that opened the download.
        Slot& first = *m_slots.front();
        first.busy = true;
        first.next = m_file.firstOffset;
        first.end = m_plan.firstEnd();
        first.asked = m_file.total;
        attach(first, m_file.first.release(), downloadBuffers::oneStream);
        first.headSeen = true;
        armStall(first);
        if (m_rules.rampWindow.count() > 0 && m_slots.size() > 1) {
            m_active = 1;
            m_window.setSingleShot(true);
            m_window.setInterval(m_rules.rampWindow);
            QObject::connect(&m_window, &QTimer::timeout, &m_context, [this] { windowEnded(); });
            m_windowWanted = true;
            startWindowWhenFlowing();
        } else {
            m_active = int(m_slots.size());
        }
        for (int i = 1; i < m_active; ++i)
            startNext(*m_slots[size_t(i)]);
        advance(first);
        return m_done.future();
    }

    std::exception_ptr failure() const { return m_failure; }

private:
    // A window of the ramp ended: what it brought decides the next step.
    void windowEnded() {
        const double seconds = double(m_windowClock.nsecsElapsed()) / 1e9;
        const double rate = double(m_received - m_windowStart) / std::max(seconds, 1e-3);
        const int before = m_active;
        m_active = m_ramp.window(rate);
        // A step's connections start now; those of a step taken back end with their parts.
        for (int i = before; i < m_active; ++i)
            startNext(*m_slots[size_t(i)]);
        if (m_ramp.settled())
            return;
        m_windowWanted = true;
        startWindowWhenFlowing();
    }

    // The next window counts from when every connection allowed is answering (or has failed,
    // and waits to ask again): a step is not blamed for its connections' first round trip.
    void startWindowWhenFlowing() {
        if (!m_windowWanted || m_finished)
            return;
        for (int i = 0; i < m_active; ++i) {
            const Slot& slot = *m_slots[size_t(i)];
            if (slot.busy && slot.failures == 0 && !(slot.reply && slot.headSeen && !slot.refused))
                return;
        }
        m_windowWanted = false;
        m_windowStart = m_received;
        m_windowClock.start();
        m_window.start();
    }

    void attach(Slot& slot, QNetworkReply* reply, qint64 bufferBytes) {
        slot.reply = reply;
        reply->setReadBufferSize(bufferBytes);
        Slot* raw = &slot;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_context,
                         [this, raw] { headArrived(*raw); });
        QObject::connect(reply, &QNetworkReply::readyRead, &m_context, [this, raw] {
            armStall(*raw);
            advance(*raw);
        });
        QObject::connect(reply, &QNetworkReply::finished, &m_context, [this, raw] { advance(*raw); });
    }

    // Gone, on its own time: Qt may still be inside one of its signals. An answer that ended
    // leaves its connection to the next request; one that did not is cut.
    void dropReply(Slot& slot, bool now = false) {
        slot.timer.stop();
        QNetworkReply* reply = std::exchange(slot.reply, nullptr);
        if (!reply)
            return;
        QObject::disconnect(reply, nullptr, &m_context, nullptr);
        if (!reply->isFinished())
            reply->abort();
        if (now)
            delete reply;
        else
            reply->deleteLater();
    }

    void armStall(Slot& slot) {
        slot.waiting = Slot::Wait::body;
        slot.timer.start(m_limits.stall);
    }

    void request(Slot& slot, qint64 from, qint64 to) {
        slot.busy = true;
        slot.next = from;
        slot.end = to;
        slot.asked = to;
        slot.redirects = 0;
        slot.renewing = std::exchange(slot.renewAddress, false);
        ask(slot, slot.renewing ? m_file.origin : m_file.address);
    }

    // The slot's range, [next, asked), from `address`.
    void ask(Slot& slot, const QUrl& address) {
        slot.address = address;
        slot.headSeen = false;
        slot.refused = nullptr;
        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setRawHeader("Accept-Encoding", "identity");
        request.setRawHeader("Range", "bytes=" + QByteArray::number(slot.next) + '-' +
                                          QByteArray::number(slot.asked - 1));
        request.setRawHeader("If-Range", m_file.validator);
        // What Qt may hold for the connection: one alone gets what one stream needs to keep going.
        attach(slot, slot.network->get(request),
               std::max(downloadBuffers::onePart, downloadBuffers::oneStream / m_active));
        slot.waiting = Slot::Wait::head;
        slot.timer.start(m_limits.headers);
    }

    void headArrived(Slot& slot) {
        QNetworkReply* reply = slot.reply;
        if (!reply || slot.headSeen)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        slot.headSeen = true;
        const QByteArray location = reply->rawHeader("Location");
        if (isRedirectStatus(status.toInt()) && !location.isEmpty()) {
            followRedirect(slot, slot.address.resolved(QUrl::fromEncoded(location)));
            return;
        }
        const std::optional<ContentRange> range = parseContentRange(reply->rawHeader("Content-Range"));
        if (status.toInt() == 206 && range && range->first == slot.next && range->last == slot.asked - 1 &&
            range->total == m_file.total &&
            ContentDecoder::isIdentity(reply->rawHeader("Content-Encoding"))) {
            // A renewed address, or one a redirect gave, is the freshest: every part asks there
            // from now on.
            if (slot.renewing || slot.redirects > 0)
                m_file.address = slot.address;
            armStall(slot);
            startWindowWhenFlowing();
            return;
        }
        if (status.toInt() == 200 && resumeValidator(reply->rawHeader("ETag"),
                                                     reply->rawHeader("Last-Modified")) == m_file.validator) {
            // The same file, whole: this server does not serve ranges after all.
            fatal(std::make_exception_ptr(RangesRefused()), true);
            return;
        }
        if (status.toInt() == 206 && (!range || range->total == m_file.total)) {
            // Bytes of the same file, but not the ones asked for (shifted, the file's start, an
            // unknown length): never written, and cut now rather than left holding a connection.
            // Asked again after a pause; a server that keeps answering so gets one stream.
            partFailed(slot,
                       std::make_exception_ptr(InstallError(
                           QStringLiteral("Tải %1 lỗi: máy chủ trả sai đoạn tệp").arg(m_file.label))),
                       true);
            return;
        }
        if (status.toInt() == 200 || (status.toInt() == 206 && range && range->total != m_file.total)) {
            // If-Range did not match: the server holds another file now, and nothing kept is of it.
            fatal(std::make_exception_ptr(InstallError(
                      QStringLiteral("Tệp %1 trên máy chủ đã thay đổi trong lúc tải nên phần đã tải bị xoá — "
                                     "lần cài sau sẽ tải lại từ đầu.")
                          .arg(m_file.label))),
                  true);
            return;
        }
        // Qt ends an answer with an error status by itself: it is let end (cut now, Qt would
        // report its end twice), its body never written. An address a redirect handed out may
        // have expired: the next attempt asks the download's own address for a fresh one.
        slot.refused = std::make_exception_ptr(
            InstallError(QStringLiteral("Tải %1 lỗi (HTTP %2)").arg(m_file.label).arg(status.toInt())));
        slot.renewAddress = slot.address != m_file.origin;
        armStall(slot);
    }

    // The same range from where the answer sends it, within the limits every download keeps.
    void followRedirect(Slot& slot, const QUrl& next) {
        const QString refusal =
            downloadRedirectRefusal(slot.address, next, ++slot.redirects, downloadRedirectLimit);
        if (!refusal.isEmpty()) {
            partFailed(slot, std::make_exception_ptr(UserFacingError(refusal)));
            return;
        }
        dropReply(slot);
        ask(slot, next);
    }

    void timerFired(Slot& slot) {
        switch (slot.waiting) {
        case Slot::Wait::retry:
            request(slot, slot.next, slot.end);
            return;
        case Slot::Wait::body:
            if (m_writer.full()) { // the disk keeps us from reading: not the network's fault
                slot.timer.start(m_limits.stall);
                return;
            }
            [[fallthrough]];
        case Slot::Wait::head:
            partFailed(slot, std::make_exception_ptr(InstallError(timeoutText())));
            return;
        }
    }

    // Hands over what this connection has for its part, then sees whether the part is done.
    void advance(Slot& slot) {
        QNetworkReply* reply = slot.reply;
        if (m_finished || !reply || !slot.headSeen)
            return;
        if (slot.refused) {
            if (reply->isFinished())
                partFailed(slot, slot.refused);
            return;
        }
        while (slot.next < slot.end && !m_writer.full()) {
            if (!m_writer.error().isEmpty()) {
                fatal(std::make_exception_ptr(InstallError(diskRefusedText(m_file.label, m_writer.error()))),
                      false);
                return;
            }
            const qint64 available = reply->bytesAvailable();
            if (available <= 0)
                break;
            QByteArray chunk =
                m_writer.spareBuffer(std::min({available, downloadBuffers::chunk, slot.end - slot.next}));
            const qint64 got = reply->read(chunk.data(), chunk.size());
            if (got <= 0)
                break;
            chunk.resize(got);
            const qint64 at = slot.next;
            slot.next += got;
            slot.failures = 0; // it moves: a later drop starts its count again
            m_received += got;
            m_writer.write(std::move(chunk), at);
            if (m_reports.transfer)
                m_reports.transfer(m_file.label, m_received, m_file.total);
            if (const auto line = m_tracker.advance(m_received))
                reportProgress(m_reports.progress, m_file.label, line->fraction, line->message);
        }
        // An answer that streams on to the end of the file takes the next piece when it is nobody's.
        if (slot.next >= slot.end && slot.asked > slot.end) {
            if (const std::optional<qint64> end = m_plan.continueAt(slot.end)) {
                slot.end = *end;
                advance(slot);
                return;
            }
        }
        if (slot.next >= slot.end) {
            // All of the part is in. An answer that asked for exactly it ends on its own and
            // leaves its connection for the next request; one that asked for more is cut.
            if (slot.asked == slot.end && !reply->isFinished())
                return;
            dropReply(slot);
            startNext(slot);
            return;
        }
        if (reply->isFinished() && reply->bytesAvailable() <= 0) {
            const QString reason =
                reply->error() != QNetworkReply::NoError
                    ? networkFailureWords(reply->error(), reply->errorString())
                    : QStringLiteral("Tải %1 bị ngắt giữa chừng — kiểm tra mạng rồi thử lại")
                          .arg(m_file.label);
            partFailed(slot, reply->error() != QNetworkReply::NoError
                                 ? std::make_exception_ptr(UserFacingError(reason))
                                 : std::make_exception_ptr(InstallError(reason)));
        }
    }

    // The lowest piece nobody has, else half of the largest part still running, else nothing.
    void startNext(Slot& slot) {
        slot.busy = false;
        if (m_finished)
            return;
        if (slotIndex(slot) >= m_active) { // a step the ramp took back
            finishIfIdle();
            return;
        }
        // A connection's first piece lies a few pieces ahead of the first answer. Not further: a
        // file system may fill the gap before a write far past the end (NTFS does), holding up
        // the writer.
        const bool firstPiece = !slot.started && slotIndex(slot) > 0;
        const std::optional<PiecePlan::Range> piece =
            firstPiece ? m_plan.takeAhead(m_slots.front()->end, firstLeadPieces)
                       : m_plan.takeLowest(m_active == 1);
        if (piece) {
            slot.started = true;
            request(slot, piece->first, piece->end);
            return;
        }
        std::vector<PiecePlan::Part> running;
        std::vector<Slot*> owners;
        for (auto& other : m_slots) {
            if (other->busy) {
                running.push_back({other->next, other->end});
                owners.push_back(other.get());
            }
        }
        if (const std::optional<PiecePlan::Steal> half = PiecePlan::steal(running, m_rules.smallestSteal)) {
            Slot& largest = *owners[half->part];
            const qint64 end = largest.end;
            largest.end = half->from;
            request(slot, half->from, end);
            return;
        }
        finishIfIdle();
        startWindowWhenFlowing(); // an idle connection holds no window back
    }

    void finishIfIdle() {
        for (auto& other : m_slots)
            if (other->busy)
                return;
        complete();
    }

    int slotIndex(const Slot& slot) const {
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i].get() == &slot)
                return int(i);
        return 0;
    }

    // `wrongRange`: the server answered with other bytes than asked for; when it keeps doing so,
    // ranges of it are not to be trusted and the file comes over one stream from the start.
    void partFailed(Slot& slot, std::exception_ptr reason, bool wrongRange = false) {
        dropReply(slot);
        if (++slot.failures >= m_rules.partAttempts) {
            if (wrongRange)
                fatal(std::make_exception_ptr(RangesRefused()), true);
            else
                fatal(std::move(reason), false);
            return;
        }
        // The part stays this connection's (others may take half of it meanwhile).
        slot.waiting = Slot::Wait::retry;
        slot.timer.start(m_rules.retryPause);
        startWindowWhenFlowing();
    }

    void fatal(std::exception_ptr reason, bool nothingKept) {
        if (m_finished)
            return;
        m_failure = std::move(reason);
        m_discard = nothingKept;
        complete();
    }

    void complete() {
        if (m_finished)
            return;
        m_finished = true;
        m_window.stop();
        for (auto& slot : m_slots)
            dropReply(*slot);
        m_done.finish();
    }

public:
    bool discard() const { return m_discard; }

private:
    PartedFile& m_file;
    const RangeRules m_rules;
    const DownloadLimits m_limits;
    BackgroundWriter& m_writer;
    const DownloadReports& m_reports;
    DownloadProgress m_tracker;
    qint64 m_received = 0;
    PiecePlan m_plan;
    const int m_connections; // slots opened, at most
    ConnectionRamp m_ramp;
    std::vector<std::unique_ptr<QNetworkAccessManager>> m_networks;
    int m_active = 1; // connections the ramp allows
    QTimer m_window;  // the ramp's window
    QElapsedTimer m_windowClock;
    qint64 m_windowStart = 0;
    bool m_windowWanted = false; // a window starts once every connection allowed answers
    std::vector<std::unique_ptr<Slot>> m_slots;
    QObject m_context; // every connection of ours ends with it
    QPromise<void> m_done;
    bool m_finished = false;
    bool m_discard = false;
    std::exception_ptr m_failure;
};

} // namespace

QCoro::Task<QByteArray> fetchInParts(PartedFile file, RangeRules rules, DownloadLimits limits,
                                     BackgroundWriter::Digest digest, DownloadReports reports) {
    const QString temporaryPath = file.temporaryPath;
    auto out = openTemporary(temporaryPath, file.done.isEmpty());
    if (!out->isOpen()) {
        file.first->abort();
        throwUserFacing(
            QStringLiteral("Không ghi được %1: %2").arg(temporaryPath, fileFailureWords(out->errorString())));
    }
    // A ".tmp" that holds the file's start and nothing past it is told by its size, as behind one
    // stream, for as long as it stays so: a lone connection (the ramp found no gain in more) then
    // never stops the writer for the side file. Otherwise the side file names the ranges before
    // any part is written, and before a part would leave a gap: a ".tmp" with holes is never
    // taken for the start of the file. Without a side file, a later run simply starts from zero.
    const qint64 startEnd = file.done.endOfRangeAt(0);
    const bool whole = file.done.covered() == startEnd && out->size() == startEnd;
    ResumePoint point{file.validator, file.total, file.done};
    if (!writeResumePoint(temporaryPath,
                          whole ? ResumePoint{file.validator, file.total, std::nullopt} : point))
        forgetResumePoint(temporaryPath);
    // Once it names ranges, the side file is brought up to date after every piece's worth of bytes
    // written: a process killed at any moment fetches at most that much again (and what its
    // connections had on the way); more often, the writer's thread would spend more on it than on
    // the file.
    WriterJournal journal{rules.pieceBytes,
                          [temporaryPath, point](const ByteRanges& written) {
                              ResumePoint now = point;
                              now.done = written;
                              writeResumePoint(temporaryPath, now);
                          },
                          whole};
    BackgroundWriter writer(std::move(out), downloadBuffers::queued, digest, file.done, std::move(journal));
    std::exception_ptr failure;
    bool discard = false;
    {
        PartedFetch fetch(file, rules, limits, writer, reports);
        QFuture<void> done = fetch.run();
        co_await done;
        failure = fetch.failure();
        discard = fetch.discard();
    }
    const QString writeError = co_await writer.finish();
    if (discard) {
        discardDownload(temporaryPath);
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!writeError.isEmpty())
        throw InstallError(diskRefusedText(file.label, writeError));
    const ByteRanges written = writer.written();
    if (!written.missing(file.total).empty() || QFileInfo(temporaryPath).size() != file.total) {
        const qint64 size = QFileInfo(temporaryPath).size();
        discardDownload(temporaryPath);
        throw InstallError(QStringLiteral("Tải %1 lỗi: nhận được %2 byte thay vì %3 — hãy cài lại")
                               .arg(file.label, QString::number(size), QString::number(file.total)));
    }
    co_return writer.sha256();
}

} // namespace quilvo
