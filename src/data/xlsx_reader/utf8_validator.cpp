/*
 * Checks UTF-8 in one pass with a small state machine; needed_, low_ and high_ carry an unfinished
 * sequence across feed calls, so a piece may end anywhere.
 */
#include "data/xlsx_reader/utf8_validator.h"

#include <cstdint>
#include <cstring>

namespace virav {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

}  // namespace

bool Utf8Validator::feed(QByteArrayView piece)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
    const qsizetype size = piece.size();
    qsizetype i = 0;
    while (i < size) {
        if (needed_ == 0) {
            // Markup is nearly all ASCII: eight bytes at a time while it lasts.
            std::uint64_t eight = 0;
            // A byte with its high bit set stops the fast scan, and a tail shorter than eight
            // bytes goes one byte at a time.
            while (i + 8 <= size && (std::memcpy(&eight, bytes + i, 8), (eight & kHighBits) == 0))
                i += 8;
            if (i == size)
                break;
            const unsigned char lead = bytes[i++];
            if (lead < 0x80)
                continue;
            const std::optional<Utf8Lead> sequence = Utf8Lead::of(lead);
            if (!sequence)
                return false;
            needed_ = sequence->continuations;
            low_ = sequence->low;
            high_ = sequence->high;
            continue;
        }
        const unsigned char next = bytes[i++];
        if (next < low_ || next > high_)
            return false;
        // Only the first continuation byte has a narrowed range: after 0xE0 it must be 0xA0 to
        // 0xBF, and the next one 0x80 to 0xBF.
        low_ = 0x80;
        high_ = 0xBF;
        --needed_;
    }
    return true;
}

}  // namespace virav
