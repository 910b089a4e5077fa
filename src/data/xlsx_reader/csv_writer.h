#pragma once

#include "data/xlsx_reader/grid.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

namespace virav {

// The two layouts of the CSV files this application writes. Both join fields with "," and quote a
// field that holds a comma, a double quote, a CR or an LF, doubling the quotes inside; neither puts
// a line end after the last line.
struct CsvFormat {
    QString lineEnd;
    // Also quote a field that begins or ends with a space, so that a spreadsheet keeps the space.
    bool quoteEdgeSpaces = false;

    // LF between lines: calling list, call logs, commission.
    static CsvFormat lineFeed() { return {QStringLiteral("\n"), false}; }
    // CR LF between lines and edge spaces kept: the expense export.
    static CsvFormat crLfKeepingEdgeSpaces() { return {QStringLiteral("\r\n"), true}; }
};

// What a field holds, so that a spreadsheet opening the file reads it as that.
enum class CsvKind {
    // Any text: names, remarks, codes typed or imported by anyone. One that begins with "=", "+",
    // "-", "@", a tab or a CR would be taken for a formula (a customer named "=HYPERLINK(...)"
    // becomes a live link), so it is written with a leading apostrophe and reads as text. So that
    // unguarded can tell the guard from the text, a text whose apostrophes are followed by such a
    // character gets one more.
    Text,
    // A figure that the application formatted itself ("-1,234.50", "15.00", "3"): written as it is,
    // so that a negative amount stays a number. One that does not read as a number is written as
    // Text, so a mislabelled column never lets a formula through.
    Number,
    // Phone numbers as the dialer reads them ("+639171234567;+63 2 8123 4567"): written as they are
    // while they hold nothing but digits, "+", "-", ";", blanks and parentheses, so the dialer gets
    // its numbers without an apostrophe (a spreadsheet can at most take them for arithmetic, never
    // for a function or a link). Anything else is written as Text.
    PhoneNumbers,
};

// The kinds of a line's fields in column order; a field past the end of the list is Text.
using CsvKinds = QList<CsvKind>;

class CsvWriter {
public:
    explicit CsvWriter(CsvFormat format) : format_(std::move(format)) {}

    QString field(QStringView value, CsvKind kind = CsvKind::Text) const;
    // Appends the UTF-8 form of field(QString::fromUtf8(utf8), kind) to out, without making a
    // QString when the bytes are valid UTF-8: for exports that stream hundreds of thousands of
    // database texts.
    void appendField(QByteArray& out, QByteArrayView utf8, CsvKind kind = CsvKind::Text) const;
    QString line(const QStringList& fields, const CsvKinds& kinds = {}) const;
    // The lines joined with the format's line end, none after the last. The kinds apply to every
    // line; a header's names are texts that no kind changes.
    QString text(const Grid& lines, const CsvKinds& kinds = {}) const;

    // A cell of a file this writer wrote, as it was before the apostrophe that keeps a spreadsheet
    // from reading it as a formula: for reading such a file back, as the dialer's result file
    // (the calling list with the dialer's columns added) is.
    static QString unguarded(QStringView cell);

private:
    bool needsQuotes(QStringView value) const;
    bool needsQuotes(QByteArrayView utf8) const;

    CsvFormat format_;
};

}  // namespace virav
