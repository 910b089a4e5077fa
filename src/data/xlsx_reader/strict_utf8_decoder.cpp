#include "data/xlsx_reader/strict_utf8_decoder.h"

#include <QStringDecoder>

namespace virav {
namespace {

// Where an unfinished sequence at the end of the bytes begins; the size when there is none.
qsizetype unfinishedTail(QByteArrayView bytes)
{
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<uchar>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? bytes.size() - back : bytes.size();
    }
    // Continuation bytes only: malformed or not, the decoder judges them now.
    return bytes.size();
}

}  // namespace

bool StrictUtf8Decoder::decode(QByteArrayView piece, QString& text)
{
    QByteArray joined;
    if (!carried_.isEmpty()) {
        joined = carried_;
        joined.append(piece);
        piece = joined;
    }
    const qsizetype complete = unfinishedTail(piece);
    // Each piece starts afresh, so keep a byte-order mark inside the text as a character and drop
    // only the one that opens the input.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    text = decoder.decode(piece.first(complete));
    carried_ = piece.sliced(complete).toByteArray();
    if (decoder.hasError())
        return false;
    if (atStart_ && !text.isEmpty()) {
        atStart_ = false;
        if (text.front() == QChar::ByteOrderMark)
            text.remove(0, 1);
    }
    return true;
}

}  // namespace virav
