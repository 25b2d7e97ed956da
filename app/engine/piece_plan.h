#pragma once

#include "engine/download_resume.h"

#include <deque>
#include <optional>
#include <vector>

namespace quilvo {

// Which bytes each connection of a download in parts asks for. The first answer, already on its
// way from `firstOffset`, has its own piece and streams on through those after it while nobody
// has them; everything else missing is cut into pieces, handed out lowest first (so that the
// file's start, and with it the digest, fills up close behind the line). With no piece left, an
// idle connection takes half of the largest part still running.
class PiecePlan {
public:
    using Range = ByteRanges::Range;

    PiecePlan(const ByteRanges& done, qint64 total, qint64 firstOffset, qint64 pieceBytes);

    // Where the first answer's own piece ends. When it starts inside what is kept (asked for
    // again, to learn whether the file is still the same), its piece is that one byte.
    qint64 firstEnd() const { return m_firstEnd; }
    bool empty() const { return m_pieces.empty(); }
    size_t count() const { return m_pieces.size(); }

    // For an answer that streams on and has reached `at`: the end of the piece starting there,
    // now its own, when nobody has it.
    std::optional<qint64> continueAt(qint64 at);
    // A new connection's first piece: the lowest one starting `lead` pieces or more past `from`
    // (where the first answer's own piece ends), else the last one. The first answer streams on
    // through the pieces between instead of being cut for a connection that may not last.
    std::optional<Range> takeAhead(qint64 from, int lead);
    // The lowest piece; `alone` (one connection left on the line): with every piece that follows
    // it without a gap, as one request.
    std::optional<Range> takeLowest(bool alone);

    // A part a connection is fetching: [next, end).
    struct Part {
        qint64 next = 0;
        qint64 end = 0;
    };
    struct Steal {
        size_t part = 0; // the index of the part halved
        qint64 from = 0; // the idle connection's half: [from, the part's end)
    };
    // Half of the largest running part, for an idle connection, while it holds at least twice
    // `smallest`; none otherwise.
    static std::optional<Steal> steal(const std::vector<Part>& running, qint64 smallest);

private:
    void addPieces(qint64 from, qint64 to);

    qint64 m_pieceBytes;
    qint64 m_firstEnd = 0;
    std::deque<Range> m_pieces;
};

} // namespace quilvo
