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
            while (i + 8 <= size && (std::memcpy(&eight, bytes + i, 8), (eight & kHighBits) == 0))
                i += 8;
            if (i == size)
                break;
            const unsigned char lead = bytes[i++];
            if (lead < 0x80)
                continue;
            low_ = 0x80;
            high_ = 0xBF;
            if (lead >= 0xC2 && lead <= 0xDF) {
                needed_ = 1;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                needed_ = 2;
                if (lead == 0xE0)
                    low_ = 0xA0;  // no overlong forms
                else if (lead == 0xED)
                    high_ = 0x9F;  // no surrogates
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                needed_ = 3;
                if (lead == 0xF0)
                    low_ = 0x90;  // no overlong forms
                else if (lead == 0xF4)
                    high_ = 0x8F;  // nothing past U+10FFFF
            } else {
                return false;
            }
            continue;
        }
        const unsigned char next = bytes[i++];
        if (next < low_ || next > high_)
            return false;
        low_ = 0x80;
        high_ = 0xBF;
        --needed_;
    }
    return true;
}

}  // namespace virav
