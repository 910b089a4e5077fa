/*
 * Finds each "<" with memchr and asks matchAt whether "row" follows it, directly or after a prefix
 * and colon. A "<" too near a piece's end to decide is carried with the rest of that piece; feed
 * decides it against the next piece's first bytes before counting that piece, so a cut tag counts
 * once.
 */
#include "data/xlsx_reader/row_tag_counter.h"

#include <cstring>

namespace virav {
namespace {

constexpr QByteArrayView kRow = "row";

bool isPrefixCharacter(char c)
{
    // Any byte that cannot end a name or break a tag may stand in a prefix; only the colon closes
    // one.
    return c != ':' && c != '<' && c != '>' && c != '/' && c != '!' && c != '?' && c != '=' && c != '"' && c != '\'' &&
           c != ' ' && c != '\t' && c != '\r' && c != '\n';
}

}  // namespace

RowTagCounter::Match RowTagCounter::matchAt(QByteArrayView text, qsizetype at)
{
    // "row" at `from`, or the text ends inside it.
    const auto rowAt = [&text](qsizetype from) {
        const QByteArrayView rest = text.sliced(from);
        if (rest.size() < kRow.size())
            return kRow.startsWith(rest) ? Match::NeedMore : Match::No;
        return rest.startsWith(kRow) ? Match::Yes : Match::No;
    };
    const qsizetype name = at + 1;
    if (const Match plain = rowAt(name); plain != Match::No)
        return plain;
    // Example: at "<x:row" the plain check fails, 'x' passes as a prefix and ':' follows, so "row"
    // is checked after it: Yes.
    for (qsizetype i = name; i < text.size() && i <= name + kMaxPrefix; ++i) {
        if (text[i] == ':')
            return i > name ? rowAt(i + 1) : Match::No;
        if (!isPrefixCharacter(text[i]))
            return Match::No;
    }
    // The loop stopped either at the text's end, where a longer prefix might still come, or after
    // kMaxPrefix characters without a colon.
    return text.size() <= name + kMaxPrefix ? Match::NeedMore : Match::No;
}

qsizetype RowTagCounter::count(QByteArrayView text, qsizetype end)
{
    for (qsizetype at = 0; at < end;) {
        const void* found = std::memchr(text.data() + at, '<', size_t(end - at));
        if (!found)
            break;
        at = static_cast<const char*>(found) - text.data();
        const Match match = matchAt(text, at);
        if (match == Match::NeedMore)
            return at;
        if (match == Match::Yes)
            ++count_;
        ++at;
    }
    return -1;
}

void RowTagCounter::feed(QByteArrayView piece)
{
    if (!carry_.isEmpty()) {
        // Enough of the new piece to decide every "<" of the carried end.
        const qsizetype carried = carry_.size();
        // The carry starts at its "<" and is shorter than a tag's longest form, so these bytes
        // complete it; only "<"s before `carried` count here, the piece's own below.
        carry_.append(piece.first(qMin(piece.size(), kMaxPrefix + kRow.size() + 2)));
        const qsizetype undecided = count(carry_, carried);
        if (undecided >= 0 && carry_.size() == carried + piece.size()) {
            // The new piece was too short to decide: keep waiting.
            carry_.remove(0, undecided);
            return;
        }
        carry_.clear();
    }
    const qsizetype undecided = count(piece, piece.size());
    if (undecided >= 0)
        carry_ = piece.sliced(undecided).toByteArray();
}

qint64 RowTagCounter::finish()
{
    // Whatever is still undecided ends with the text: no tag.
    carry_.clear();
    return count_;
}

}  // namespace virav
