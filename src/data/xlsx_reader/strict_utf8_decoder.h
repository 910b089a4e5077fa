#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace virav {

// Decodes UTF-8 that arrives in pieces and refuses every malformed sequence, also one cut by a
// piece boundary or by the end of the input. QStringDecoder's own state across calls lets some of
// those through (a lead byte at the end of one piece followed by a plain character), so each piece
// is decoded on its own, an unfinished sequence at its end carried over to the next. A byte-order
// mark at the very start is dropped.
class StrictUtf8Decoder {
public:
    // The text of the piece; false when it holds a malformed sequence.
    bool decode(QByteArrayView piece, QString& text);
    // False when the input ended inside a sequence.
    bool finish() const { return carried_.isEmpty(); }

private:
    QByteArray carried_;
    bool atStart_ = true;
};

}  // namespace virav
