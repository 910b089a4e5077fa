#pragma once

#include <QByteArrayView>

#include <optional>

namespace virav {

// What a UTF-8 lead byte above 127 asks of the bytes after it: how many continuation bytes, and
// the range of the first, narrower than 0x80 to 0xBF where a wider one would allow an overlong
// form, a surrogate or a value past U+10FFFF.
struct Utf8Lead {
    int continuations = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;

    // None for a byte that begins no sequence (a continuation byte, 0xC0, 0xC1 or 0xF5 up).
    static constexpr std::optional<Utf8Lead> of(unsigned char lead)
    {
        if (lead >= 0xC2 && lead <= 0xDF)
            return Utf8Lead{1};
        if (lead == 0xE0)
            return Utf8Lead{2, 0xA0};
        if (lead == 0xED)
            return Utf8Lead{2, 0x80, 0x9F};
        if (lead >= 0xE1 && lead <= 0xEF)
            return Utf8Lead{2};
        if (lead == 0xF0)
            return Utf8Lead{3, 0x90};
        if (lead == 0xF4)
            return Utf8Lead{3, 0x80, 0x8F};
        if (lead >= 0xF1 && lead <= 0xF3)
            return Utf8Lead{3};
        return std::nullopt;
    }
};

// Checks UTF-8 that arrives in pieces without decoding it, at the speed of a scan: every malformed
// sequence is refused (a stray continuation byte, an overlong form, a surrogate, a value past
// U+10FFFF), also one cut by a piece boundary or by the end of the input.
class Utf8Validator {
public:
    // False once the input so far holds a malformed sequence.
    bool feed(QByteArrayView piece);
    // False when the input ended inside a sequence.
    bool finish() const { return needed_ == 0; }

private:
    // The continuation bytes still expected, and the range of the next one: after some lead bytes
    // it is narrower than 0x80 to 0xBF.
    int needed_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
};

}  // namespace virav
