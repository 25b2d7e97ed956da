#pragma once

#include "engine/download_resume.h"
#include "engine/sha256.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QObject>
#include <QPromise>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quilvo {

// Told on the writer's thread what the file holds: after every `journalBytes` written and once
// more when closing. Whatever it is told is on its way to the disk already.
// With `quietWhileWhole`, and while the file holds one range from its start (as it does behind
// one stream), its size says what it holds: nothing is told until a chunk would leave a gap before
// it, and then before that chunk is written.
struct WriterJournal {
    qint64 journalBytes = 0;
    std::function<void(const ByteRanges&)> record;
    bool quietWhileWhole = false;
};

// Writes chunks into an open file at their offsets on a thread of its own, so that a disk that
// stalls (a full page cache being flushed, a slow drive) never holds up the thread that draws. At
// most `maxQueued` bytes wait in memory: the caller stops handing over chunks while full() and
// resumes on drained().
// It keeps the ranges of the file that hold their bytes (those there before it, then every chunk
// written) and, asked to, computes the SHA-256 of the file as its start grows: a chunk that
// continues the hashed start is hashed as it is written; bytes that arrived ahead of it (another
// part, or an earlier attempt's) are read back from the file once the gap before them is filled.
class BackgroundWriter : public QObject {
    Q_OBJECT
public:
    enum class Digest { none, sha256 };
    // `file` is open for reading and writing.
    BackgroundWriter(std::unique_ptr<QFile> file, qint64 maxQueued, Digest digest = Digest::none,
                     ByteRanges alreadyThere = {}, WriterJournal journal = {});
    ~BackgroundWriter() override; // writes what it holds, then ends its thread

    bool full() const;
    // A buffer to fill and hand back with write(): one the writer has finished with when there is
    // one, so that a long download reuses the same few megabytes instead of asking the system for
    // fresh pages (which, with the page cache full of unwritten data, can stall the caller).
    QByteArray spareBuffer(qsizetype capacity);
    // `chunk` belongs at `offset` in the file.
    void write(QByteArray chunk, qint64 offset);
    // The first write error, empty while there is none; nothing more is written after one.
    QString error() const;
    // Completes once everything handed over is written, the digest has caught up with the start
    // of the file that holds its bytes, and the file is closed; gives the first error.
    QCoro::Task<QString> finish();
    // After finish(): the ranges that hold their bytes.
    ByteRanges written() const;
    // After finish(): the SHA-256 of the file's start, as far as it holds its bytes, in
    // lower-case hex; empty when none was asked for, or when bytes could not be read back.
    QByteArray sha256() const;

signals:
    // The queue has room again (emitted on the thread that created the writer).
    void drained();

private:
    struct Chunk {
        QByteArray bytes;
        qint64 offset = 0;
    };
    void run();
    bool writeChunk(const Chunk& chunk);
    bool hashAhead(); // reads back and hashes what is written past the hashed start
    void record();

    std::unique_ptr<QFile> m_file;
    const qint64 m_maxQueued;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Chunk> m_queue;
    std::vector<QByteArray> m_spare; // written chunks, kept for spareBuffer()
    qint64 m_queued = 0;
    bool m_closing = false;
    mutable bool m_waiting = false; // someone found the queue full and waits for drained()
    QString m_error;
    // On the writer's thread only, until closed:
    ByteRanges m_written;
    std::unique_ptr<Sha256> m_hash;
    qint64 m_hashedTo = 0;
    bool m_hashValid = true;
    QByteArray m_digest;
    WriterJournal m_journal;
    qint64 m_sinceRecord = 0;
    QPromise<void> m_closed;
    std::unique_ptr<QThread> m_thread;
};

// A download's ".tmp", open for the writer (reading and writing, unbuffered); emptied first when
// `fromZero`. Not open when it cannot be (its errorString() says why).
std::unique_ptr<QFile> openTemporary(const QString& path, bool fromZero);

} // namespace quilvo
