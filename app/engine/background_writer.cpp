#include "engine/background_writer.h"

#include <QCoro/QCoroFuture>
#include <algorithm>

namespace quilvo {

BackgroundWriter::BackgroundWriter(std::unique_ptr<QFile> file, qint64 maxQueued, Digest digest)
    : m_file(std::move(file))
    , m_maxQueued(maxQueued)
    , m_hash(digest == Digest::sha256 ? std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256)
                                      : nullptr) {
    m_closed.start();
    m_thread = std::thread([this] { run(); });
}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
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

void BackgroundWriter::write(QByteArray chunk) {
    {
        std::lock_guard lock(m_mutex);
        m_queued += chunk.size();
        m_queue.push_back(std::move(chunk));
    }
    m_wake.notify_one();
}

QString BackgroundWriter::error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

QByteArray BackgroundWriter::sha256() const {
    std::lock_guard lock(m_mutex);
    return m_hash && m_hashValid ? m_hash->result().toHex() : QByteArray();
}

bool BackgroundWriter::hashPrefix() {
    const qint64 present = m_file->size();
    if (present <= 0)
        return true;
    QFile earlier(m_file->fileName());
    if (!earlier.open(QIODevice::ReadOnly))
        return false;
    QByteArray piece(1024 * 1024, Qt::Uninitialized);
    qint64 left = present;
    while (left > 0) {
        const qint64 got = earlier.read(piece.data(), std::min<qint64>(left, piece.size()));
        if (got <= 0)
            return false;
        m_hash->addData(QByteArrayView(piece.constData(), got));
        left -= got;
    }
    return true;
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

void BackgroundWriter::run() {
    // What an earlier attempt left is part of the file: into the digest first.
    if (m_hash && !hashPrefix()) {
        std::lock_guard lock(m_mutex);
        m_hashValid = false;
    }
    for (;;) {
        QByteArray chunk;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closing || !m_queue.empty(); });
            if (m_queue.empty())
                break; // closing, and everything is written
            chunk = std::move(m_queue.front());
            m_queue.pop_front();
        }
        bool failed = false;
        {
            std::lock_guard lock(m_mutex);
            failed = !m_error.isEmpty();
        }
        // After an error the rest is dropped: the download is failing anyway.
        if (!failed && (m_file->write(chunk) != chunk.size() || !m_file->flush())) {
            std::lock_guard lock(m_mutex);
            m_error = m_file->errorString();
        }
        if (m_hash)
            m_hash->addData(chunk);
        bool roomAgain = false;
        {
            std::lock_guard lock(m_mutex);
            m_queued -= chunk.size();
            // No more spares than could ever be waiting at once.
            if (qint64(m_spare.size()) * chunk.capacity() <= m_maxQueued)
                m_spare.push_back(std::move(chunk));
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
    m_file->close();
    m_closed.finish();
}

} // namespace quilvo
