#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QPromise>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quilvo {

// Writes chunks to an open file on a thread of its own, so that a disk that stalls (a full page
// cache being flushed, a slow drive) never holds up the thread that draws. At most `maxQueued`
// bytes wait in memory: the caller stops handing over chunks while full() and resumes on drained().
// Asked to, it also computes the SHA-256 of the whole file as it writes: of the bytes the file
// already holds (read first, on its own thread), then of every chunk.
class BackgroundWriter : public QObject {
    Q_OBJECT
public:
    enum class Digest { none, sha256 };

    BackgroundWriter(std::unique_ptr<QFile> file, qint64 maxQueued, Digest digest = Digest::none);
    ~BackgroundWriter() override; // writes what it holds, then ends its thread

    bool full() const;
    // A buffer to fill and hand back with write(): one the writer has finished with when there is
    // one, so that a long download reuses the same few megabytes instead of asking the system for
    // fresh pages (which, with the page cache full of unwritten data, can stall the caller).
    QByteArray spareBuffer(qsizetype capacity);
    void write(QByteArray chunk);
    // The first write error, empty while there is none; nothing more is written after one.
    QString error() const;
    // Completes once everything handed over is written and the file closed; gives the first error.
    QCoro::Task<QString> finish();
    // After finish(): the file's SHA-256 in lower-case hex; empty when none was asked for, or when
    // the bytes already in the file could not be read.
    QByteArray sha256() const;

signals:
    // The queue has room again (emitted on the thread that created the writer).
    void drained();

private:
    void run();
    bool hashPrefix();

    std::unique_ptr<QFile> m_file;
    const qint64 m_maxQueued;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_queue;
    std::vector<QByteArray> m_spare; // written chunks, kept for spareBuffer()
    qint64 m_queued = 0;
    bool m_closing = false;
    mutable bool m_waiting = false; // someone found the queue full and waits for drained()
    QString m_error;
    std::unique_ptr<QCryptographicHash> m_hash; // used on the writer's thread only, until closed
    bool m_hashValid = true;
    QPromise<void> m_closed;
    std::thread m_thread;
};

} // namespace quilvo
