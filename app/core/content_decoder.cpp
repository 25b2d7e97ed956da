#include "core/content_decoder.h"

#include <zlib.h>

namespace quilvo {

namespace {

QByteArray normalised(const QByteArray& contentEncoding) {
    return contentEncoding.trimmed().toLower();
}

} // namespace

struct ContentDecoder::Stream {
    z_stream z{};
    bool open = false;
    ~Stream() {
        if (open)
            inflateEnd(&z);
    }
};

bool ContentDecoder::isIdentity(const QByteArray& contentEncoding) {
    const QByteArray name = normalised(contentEncoding);
    return name.isEmpty() || name == "identity";
}

bool ContentDecoder::supports(const QByteArray& contentEncoding) {
    const QByteArray name = normalised(contentEncoding);
    return isIdentity(name) || name == "gzip" || name == "x-gzip" || name == "deflate";
}

ContentDecoder::ContentDecoder(const QByteArray& contentEncoding) {
    if (isIdentity(contentEncoding))
        return;
    m_stream = std::make_unique<Stream>();
    m_gzip = normalised(contentEncoding) != "deflate";
    m_failed = !supports(contentEncoding);
}

ContentDecoder::~ContentDecoder() = default;

void ContentDecoder::feed(QByteArray input) {
    m_input = std::move(input);
    m_used = 0;
}

bool ContentDecoder::hasPending() const {
    return m_used < m_input.size() && !m_failed;
}

QByteArray ContentDecoder::take(qint64 maxBytes) {
    if (identity()) {
        QByteArray out =
            m_used == 0 && m_input.size() <= maxBytes ? std::move(m_input) : m_input.mid(m_used, maxBytes);
        m_used += out.size();
        if (m_used >= m_input.size())
            feed({});
        return out;
    }
    if (!hasPending())
        return {};
    z_stream& z = m_stream->z;
    if (!m_started) {
        m_started = true;
        // "deflate" ought to be zlib-wrapped; some servers send the bare stream.
        int bits = MAX_WBITS + 16;
        if (!m_gzip) {
            const auto first = static_cast<unsigned char>(m_input.at(m_used));
            const auto second =
                m_input.size() > m_used + 1 ? static_cast<unsigned char>(m_input.at(m_used + 1)) : 0;
            const bool zlibHeader = (first & 0x0f) == Z_DEFLATED && (first * 256 + second) % 31 == 0;
            bits = zlibHeader ? MAX_WBITS : -MAX_WBITS;
        }
        if (inflateInit2(&z, bits) != Z_OK) {
            m_failed = true;
            return {};
        }
        m_stream->open = true;
    }
    if (m_ended) {
        // A gzip body may hold several members one after the other; anything else after the end
        // is not part of the stream.
        if (!m_gzip || inflateReset(&z) != Z_OK) {
            m_failed = true;
            return {};
        }
        m_ended = false;
    }
    QByteArray out(qsizetype(maxBytes), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(m_input.data() + m_used);
    z.avail_in = uInt(m_input.size() - m_used);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_NO_FLUSH);
    m_used = m_input.size() - qsizetype(z.avail_in);
    out.resize(out.size() - qsizetype(z.avail_out));
    if (result == Z_STREAM_END)
        m_ended = true;
    else if (result != Z_OK && !(result == Z_BUF_ERROR && out.isEmpty() && z.avail_in == 0))
        m_failed = true;
    return out;
}

} // namespace quilvo
