#include "engine/background_writer.h"

#include "core/failure_words.h"

#include <QCoro/QCoroFuture>
#include <algorithm>
#include <cerrno>

namespace quilvo {

namespace {

// Bytes read back for the digest at a time while chunks wait, so that they never wait long.
constexpr qint64 readBackBytes = 1024 * 1024;

} // namespace

std::unique_ptr<QFile> openTemporary(const QString& path, bool fromZero) {
    auto file = std::make_unique<QFile>(path);
    QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Unbuffered;
    if (fromZero)
        mode |= QIODevice::Truncate;
    file->open(mode);
    return file;
}

BackgroundWriter::BackgroundWriter(std::unique_ptr<QFile> file, qint64 maxQueued, Digest digest,
                                   ByteRanges alreadyThere, WriterJournal journal)
    : m_file(std::move(file))
    , m_maxQueued(maxQueued)
    , m_written(std::move(alreadyThere))
    , m_hash(digest == Digest::sha256 ? std::make_unique<Sha256>() : nullptr)
    , m_journal(std::move(journal)) {
    m_closed.start();
    // A thread of Qt's own, since it writes through QFile (see CONTRIBUTING: threads that use Qt).
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_one();
    m_thread->wait();
}

bool BackgroundWriter::full() const {
    std::lock_guard lock(m_mutex);
    if (m_queued < m_maxQueued)
        return false;
    m_waiting = true;
    return true;
}

QByteArray BackgroundWriter::spareBuffer(qsizetype capacity) {
    QByteArray buffer;
    {
        std::lock_guard lock(m_mutex);
        if (!m_spare.empty()) {
            buffer = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    buffer.resize(capacity); // within its capacity once it has been round: no new memory
    return buffer;
}

void BackgroundWriter::write(QByteArray chunk, qint64 offset) {
    {
        std::lock_guard lock(m_mutex);
        m_queued += chunk.size();
        m_queue.push_back(Chunk{std::move(chunk), offset});
    }
    m_wake.notify_one();
}

QString BackgroundWriter::error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

ByteRanges BackgroundWriter::written() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

QByteArray BackgroundWriter::sha256() const {
    std::lock_guard lock(m_mutex);
    return m_digest;
}

QCoro::Task<QString> BackgroundWriter::finish() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_one();
    QFuture<void> closed = m_closed.future();
    co_await closed;
    co_return error();
}

bool BackgroundWriter::writeChunk(const Chunk& chunk) {
    const qint64 size = chunk.bytes.size();
    if (!m_file->seek(chunk.offset) || m_file->write(chunk.bytes) != size)
        return false;
    std::lock_guard lock(m_mutex); // written() may be asked at any time
    m_written.add(chunk.offset, chunk.offset + size);
    return true;
}

bool BackgroundWriter::hashAhead() {
    const qint64 end = std::min(m_written.endOfRangeAt(m_hashedTo), m_hashedTo + readBackBytes);
    if (end <= m_hashedTo)
        return true;
    QByteArray piece(end - m_hashedTo, Qt::Uninitialized);
    if (!m_file->seek(m_hashedTo) || m_file->read(piece.data(), piece.size()) != piece.size())
        return false;
    m_hash->add(piece);
    m_hashedTo = end;
    return true;
}

void BackgroundWriter::record() {
    if (!m_journal.record)
        return;
    m_sinceRecord = 0;
    m_journal.record(written());
}

void BackgroundWriter::run() {
    // More of the file's start holds its bytes than is hashed (kept from an earlier attempt, or
    // written ahead by another part): the digest catches up whenever no chunk waits.
    const auto hashBehind = [this] {
        return m_hash && m_hashValid && m_written.endOfRangeAt(m_hashedTo) > m_hashedTo;
    };
    for (;;) {
        Chunk chunk;
        bool closing = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_closing || !m_queue.empty() || hashBehind(); });
            closing = m_closing;
            if (!m_queue.empty()) {
                chunk = std::move(m_queue.front());
                m_queue.pop_front();
            }
        }
        if (chunk.bytes.isEmpty()) {
            if (hashBehind()) {
                if (!hashAhead())
                    m_hashValid = false;
                continue;
            }
            if (closing)
                break; // everything is written and hashed
            continue;
        }
        bool failed = false;
        {
            std::lock_guard lock(m_mutex);
            failed = !m_error.isEmpty();
        }
        // A chunk past the end of a file that was whole so far: what the file holds is named
        // before the gap exists, and from then on as it grows.
        if (!failed && m_journal.quietWhileWhole && chunk.offset > m_written.endOfRangeAt(0)) {
            m_journal.quietWhileWhole = false;
            record();
        }
        // After an error the rest is dropped: the download is failing anyway.
        if (!failed && !writeChunk(chunk)) {
            const int number = errno; // before anything else can change it
            std::lock_guard lock(m_mutex);
            m_error = fileFailureWords(m_file->errorString(), number);
            failed = true;
        }
        if (!failed && m_hash && m_hashValid && chunk.offset == m_hashedTo) {
            m_hash->add(chunk.bytes); // continues the hashed start: no need to read it back
            m_hashedTo += chunk.bytes.size();
        }
        // A step of catching up per chunk, so that a line that never lets the queue run dry
        // does not leave all of it for the end.
        if (!failed && hashBehind() && !hashAhead())
            m_hashValid = false;
        m_sinceRecord += chunk.bytes.size();
        if (!failed && !m_journal.quietWhileWhole && m_journal.journalBytes > 0 &&
            m_sinceRecord >= m_journal.journalBytes)
            record();
        bool roomAgain = false;
        {
            std::lock_guard lock(m_mutex);
            m_queued -= chunk.bytes.size();
            // No more spares than could ever be waiting at once.
            if (qint64(m_spare.size()) * chunk.bytes.capacity() <= m_maxQueued)
                m_spare.push_back(std::move(chunk.bytes));
            // Half empty (or failed): wake whoever stopped handing over chunks.
            if (m_waiting && (m_queued < m_maxQueued / 2 || !m_error.isEmpty())) {
                m_waiting = false;
                roomAgain = true;
            }
        }
        if (roomAgain)
            QMetaObject::invokeMethod(
                this, [this] { emit drained(); }, Qt::QueuedConnection);
    }
    record();
    m_file->close();
    {
        std::lock_guard lock(m_mutex);
        if (m_hash && m_hashValid)
            m_digest = m_hash->hex();
    }
    m_closed.finish();
}

} // namespace quilvo
