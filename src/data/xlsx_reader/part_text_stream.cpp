/*
 * Reads an entry's inflated bytes in 256 KiB pieces and hands each piece out as UTF-8. The first
 * non-empty piece decides the encoding. A UTF-16 byte-order mark sets up a decoder that keeps its
 * state across pieces and whose output is re-encoded. Any other part passes through unchanged once
 * the streaming UTF-8 check accepts it. At the end, an odd byte count or an unfinished sequence
 * throws.
 */
#include "data/xlsx_reader/part_text_stream.h"

#include "data/xlsx_reader/grid_read_error.h"

namespace virav {
namespace {

constexpr qsizetype kPieceBytes = 256 * 1024;

}  // namespace

PartTextStream::PartTextStream(ZipEntryReader entry) : entry_(std::move(entry))
{}

qsizetype PartTextStream::fill()
{
    raw_.resize(kPieceBytes);
    const qsizetype got = entry_.read(raw_.data(), raw_.size());
    // Shrinking to the bytes actually read leaves no stale tail. rawBytes_ keeps the total for the
    // odd-count check at the end.
    raw_.resize(got);
    rawBytes_ += got;
    return got;
}

bool PartTextStream::next(QByteArray& utf8)
{
    // A read of zero bytes is taken as the end of the entry.
    if (fill() == 0) {
        // An unfinished character at the end: half a UTF-16 unit, or a cut UTF-8 sequence.
        if (utf16_ ? rawBytes_ % 2 != 0 : !utf8Checker_.finish())
            throwBadEncoding();
        utf8.clear();
        return false;
    }
    // The mark is looked for only in the first piece. Later pieces that start with the same bytes
    // are plain text.
    if (!started_) {
        started_ = true;
        const bool littleEndian = raw_.startsWith("\xFF\xFE");
        utf16_ = littleEndian || raw_.startsWith("\xFE\xFF");
        if (utf16_)
            utf16Decoder_.emplace(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    }
    if (utf16_) {
        // The decoder joins a UTF-16 unit or surrogate pair split across two pieces. hasError is
        // checked after every piece.
        const QString text = utf16Decoder_->decode(raw_);
        if (utf16Decoder_->hasError())
            throwBadEncoding();
        utf8 = text.toUtf8();
        return true;
    }
    if (!utf8Checker_.feed(raw_))
        throwBadEncoding();
    // Swapping hands over the bytes without a copy. raw_ gets the caller's old buffer, which fill
    // resizes before the next read.
    utf8.swap(raw_);
    return true;
}

void PartTextStream::throwBadEncoding() const
{
    throw GridReadError(QStringLiteral("The workbook part %1 is not valid %2 text.")
                            .arg(name(), utf16_ ? QStringLiteral("UTF-16") : QStringLiteral("UTF-8")));
}

}  // namespace virav
