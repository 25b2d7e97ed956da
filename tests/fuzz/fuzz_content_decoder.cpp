// A compressed body from any server, decoded in bounded pieces. The first byte picks the
// encoding; the rest arrives in two reads, split where the second byte says.

#include "core/content_decoder.h"

#include <array>
#include <cstdint>

using namespace quilvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    static const std::array<QByteArray, 4> encodings{"gzip", "deflate", "identity", "br"};
    ContentDecoder decoder(encodings[data[0] % encodings.size()]);
    const QByteArray body(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const qsizetype split = body.isEmpty() ? 0 : data[1] % (body.size() + 1);
    constexpr qint64 piece = 4096;
    qint64 total = 0;
    for (const QByteArray& input : {body.left(split), body.mid(split)}) {
        decoder.feed(input);
        while (decoder.hasPending()) {
            const QByteArray out = decoder.take(piece);
            if (out.size() > piece)
                __builtin_trap(); // output comes in pieces no larger than asked for
            total += out.size();
            if (out.isEmpty() && decoder.hasPending() && !decoder.identity())
                break; // nothing more until the next input
            if (total > qint64(64) << 20)
                return 0; // a bomb: the piece bound is what matters, not the whole
        }
    }
    if (decoder.identity() && total != body.size())
        __builtin_trap(); // an identity body passes through whole
    return 0;
}
