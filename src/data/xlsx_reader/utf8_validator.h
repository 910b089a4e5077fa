#pragma once

#include <QByteArrayView>

namespace virav {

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
