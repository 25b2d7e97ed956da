/*
 * Cuts what a download still lacks into a queue of pieces and hands each piece out once. The
 * constructor fills the queue; continueAt and takeLowest take from its front, while takeAhead may
 * reach further in. Halving a running part leaves the queue untouched, as those bytes have already
 * left it.
 */
#include "engine/piece_plan.h"

#include <algorithm>
#include <iterator>

namespace quilvo {

PiecePlan::PiecePlan(const ByteRanges& done, qint64 total, qint64 firstOffset, qint64 pieceBytes)
    : m_pieceBytes(std::max<qint64>(pieceBytes, 1))
    , m_firstEnd(firstOffset) {
    // With total 20, firstOffset 0, pieceBytes 8 and nothing done, the first answer owns [0,8) and
    // the queue gets [8,16) and [16,20).
    for (const Range& gap : done.missing(total)) {
        qint64 at = gap.first;
        if (gap.first == firstOffset) {
            m_firstEnd = std::min(gap.end, firstOffset + m_pieceBytes);
            at = m_firstEnd;
        }
        addPieces(at, gap.end);
    }
    if (m_firstEnd == firstOffset)
        m_firstEnd = std::min(total, firstOffset + 1);
}

void PiecePlan::addPieces(qint64 from, qint64 to) {
    for (qint64 at = from; at < to; at += m_pieceBytes)
        m_pieces.push_back({at, std::min(to, at + m_pieceBytes)});
}

std::optional<qint64> PiecePlan::continueAt(qint64 at) {
    if (m_pieces.empty() || m_pieces.front().first != at)
        return std::nullopt;
    const qint64 end = m_pieces.front().end;
    m_pieces.pop_front();
    return end;
}

std::optional<PiecePlan::Range> PiecePlan::takeAhead(qint64 from, int lead) {
    if (m_pieces.empty())
        return std::nullopt;
    // From 8 with lead 2 and pieces of 8 bytes, the search starts at 24, leaving 8 and 16 to the
    // first answer.
    const qint64 ahead = from + qint64(lead) * m_pieceBytes;
    auto chosen = std::find_if(m_pieces.begin(), m_pieces.end(),
                               [ahead](const Range& piece) { return piece.first >= ahead; });
    if (chosen == m_pieces.end())
        chosen = std::prev(m_pieces.end());
    const Range piece = *chosen;
    m_pieces.erase(chosen);
    return piece;
}

std::optional<PiecePlan::Range> PiecePlan::takeLowest(bool alone) {
    if (m_pieces.empty())
        return std::nullopt;
    Range piece = m_pieces.front();
    m_pieces.pop_front();
    // A gap ends the merge: [8,16), [16,20), [32,40) gives [8,20) and leaves [32,40) queued.
    while (alone && !m_pieces.empty() && m_pieces.front().first == piece.end) {
        piece.end = m_pieces.front().end;
        m_pieces.pop_front();
    }
    return piece;
}

std::optional<PiecePlan::Steal> PiecePlan::steal(const std::vector<Part>& running, qint64 smallest) {
    std::optional<size_t> largest;
    for (size_t i = 0; i < running.size(); ++i) {
        const qint64 left = running[i].end - running[i].next;
        if (!largest || left > running[*largest].end - running[*largest].next)
            largest = i;
    }
    if (!largest)
        return std::nullopt;
    const Part& part = running[*largest];
    if (part.end - part.next < 2 * smallest)
        return std::nullopt;
    // Only the split point is returned: the caller must end the halved part at `from`, or both
    // connections fetch the same bytes. For [10,15) the split is 12.
    return Steal{*largest, part.next + (part.end - part.next) / 2};
}

} // namespace quilvo
