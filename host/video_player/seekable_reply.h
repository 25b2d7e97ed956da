#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QMutex>
#include <QPointer>
#include <QWaitCondition>

class QNetworkReply;

namespace quilvo {

// A network video as a device of known length that may be read anywhere, filled as the reply
// arrives: what Windows' media framework asks for (it refuses a stream it cannot seek in, and an
// MP4 file's index may sit at its end). Every byte received is kept until the device goes.
//
// Read on the reply's thread, a read of bytes not here yet gives what there is (possibly nothing;
// readyRead says when more comes). Read on another thread (the media framework's own), it waits
// until the bytes asked for are here, the reply ends, or the device is closed: a file's read does
// not come back short either.
class SeekableReply : public QIODevice {
public:
    // The reply is the caller's and must outlive this device; `length` is its body's declared
    // length. Opened for reading.
    SeekableReply(QNetworkReply* reply, qint64 length);
    ~SeekableReply() override;

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_length; }
    void close() override;

    // How much of the body has come so far.
    qint64 received() const;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void take();
    void end(bool tell); // tell: say so to readers on this thread

    QPointer<QNetworkReply> m_reply;
    const qint64 m_length;
    mutable QMutex m_mutex;
    QWaitCondition m_arrived;
    QByteArray m_bytes;
    bool m_ended = false; // nothing more will come: finished, failed, cut, or closed
};

} // namespace quilvo
