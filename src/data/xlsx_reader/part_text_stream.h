#pragma once

#include "data/xlsx_reader/utf8_validator.h"
#include "data/xlsx_reader/zip_entry_reader.h"

#include <QByteArray>
#include <QStringDecoder>

#include <optional>

namespace virav {

// The text of one XML part of a workbook, handed out as UTF-8 in pieces. A part that begins with a
// UTF-16 byte-order mark is converted; any other part must already be valid UTF-8.
class PartTextStream {
public:
    explicit PartTextStream(ZipEntryReader entry);

    // The next piece, or false at the end of the part. Throws GridReadError on a damaged entry,
    // a spent inflation budget or text that is not in its encoding.
    bool next(QByteArray& utf8);

    const QString& name() const { return entry_.name(); }

private:
    qsizetype fill();
    [[noreturn]] void throwBadEncoding() const;

    ZipEntryReader entry_;
    QByteArray raw_;
    qint64 rawBytes_ = 0;
    bool started_ = false;
    bool utf16_ = false;
    std::optional<QStringDecoder> utf16Decoder_;
    // Checks UTF-8 parts, whose bytes pass through unchanged.
    Utf8Validator utf8Checker_;
};

}  // namespace virav
