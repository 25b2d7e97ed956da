#pragma once

#include <QByteArray>
#include <memory>

namespace quilvo {

// Undoes the Content-Encoding of a body that we read ourselves. We ask for none ("identity"), so
// that a body's length can be checked against what the server declared; a server that compresses
// all the same is decoded here, and a compressed stream that stops before its end is told apart
// from a complete one (Qt's own decoding cannot tell them apart). Output comes in bounded pieces:
// a small input that expands enormously never sits in memory at once.
class ContentDecoder {
public:
    // "", "identity", "gzip", "x-gzip" and "deflate" (zlib-wrapped, or raw as some servers send it).
    static bool supports(const QByteArray& contentEncoding);
    // "" or "identity": the body is the file as it is.
    static bool isIdentity(const QByteArray& contentEncoding);

    explicit ContentDecoder(const QByteArray& contentEncoding);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // True for an identity body: bytes pass through unchanged.
    bool identity() const { return !m_stream; }

    // Hands over the next input; only once the previous one has been taken out completely.
    void feed(QByteArray input);
    bool hasPending() const;
    // At most `maxBytes` of decoded output; empty once the input handed over is used up.
    QByteArray take(qint64 maxBytes);

    // The data is not of its encoding (or goes on past the end of the stream).
    bool failed() const { return m_failed; }
    // The whole stream, its checksum included, has been read: nothing is missing at the end.
    bool complete() const { return identity() || m_ended; }

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    QByteArray m_input;
    qsizetype m_used = 0;
    bool m_failed = false;
    bool m_ended = false;
    bool m_gzip = false;
    bool m_started = false;
};

} // namespace quilvo
