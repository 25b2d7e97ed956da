#include "video_player/seekable_reply.h"

#include <QNetworkReply>
#include <QThread>
#include <algorithm>
#include <cstring>

namespace quilvo {

namespace {

// Reserved ahead for the announced length, at most this much: a length is only a server's word.
constexpr qint64 reserveLimit = 64 * 1024 * 1024;

} // namespace

SeekableReply::SeekableReply(QNetworkReply* reply, qint64 length)
    : m_reply(reply)
    , m_length(std::max<qint64>(length, 0)) {
    m_bytes.reserve(std::min(m_length, reserveLimit));
    // Unbuffered: every read comes here, under the lock, whichever thread makes it.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QObject::connect(reply, &QIODevice::readyRead, this, [this] { take(); });
    QObject::connect(reply, &QNetworkReply::finished, this, [this] {
        take();
        end(true);
    });
    take();
    if (reply->isFinished())
        end(true);
}

SeekableReply::~SeekableReply() {
    end(false);
}

void SeekableReply::close() {
    end(false);
    QIODevice::close();
}

qint64 SeekableReply::received() const {
    QMutexLocker lock(&m_mutex);
    return m_bytes.size();
}

void SeekableReply::take() {
    if (!m_reply)
        return;
    qint64 came = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_ended)
            return;
        const QByteArray more = m_reply->readAll();
        // Bytes past the declared length are no part of the video.
        came = std::min<qint64>(more.size(), m_length - m_bytes.size());
        m_bytes.append(more.constData(), came);
        if (m_bytes.size() >= m_length)
            m_ended = true;
    }
    if (came > 0) {
        m_arrived.wakeAll();
        emit readyRead();
    }
}

void SeekableReply::end(bool tell) {
    {
        QMutexLocker lock(&m_mutex);
        if (m_ended)
            return;
        m_ended = true;
    }
    m_arrived.wakeAll();
    // A reader on this thread waits for readyRead: an end short of the length is news too.
    if (tell)
        emit readyRead();
}

qint64 SeekableReply::readData(char* data, qint64 maxSize) {
    const qint64 at = pos();
    QMutexLocker lock(&m_mutex);
    const qint64 wanted = std::min(at + maxSize, m_length);
    if (QThread::currentThread() != thread())
        while (!m_ended && m_bytes.size() < wanted)
            m_arrived.wait(&m_mutex);
    if (at >= m_length)
        return 0;
    if (at >= m_bytes.size())
        return m_ended ? -1 : 0; // cut short before here, or not here yet
    const qint64 count = std::min<qint64>(maxSize, m_bytes.size() - at);
    std::memcpy(data, m_bytes.constData() + at, size_t(count));
    return count;
}

} // namespace quilvo
