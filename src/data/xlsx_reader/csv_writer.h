#pragma once

#include "data/xlsx_reader/grid.h"

#include <QByteArray>
#include <QByteArrayView>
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

class CsvWriter {
public:
    explicit CsvWriter(CsvFormat format) : format_(std::move(format)) {}

    QString field(QStringView value) const;
    // Appends the UTF-8 form of field(QString::fromUtf8(utf8)) to out, without making a QString when
    // the bytes are valid UTF-8: for exports that stream hundreds of thousands of database texts.
    void appendField(QByteArray& out, QByteArrayView utf8) const;
    QString line(const QStringList& fields) const;
    // The lines joined with the format's line end, none after the last.
    QString text(const Grid& lines) const;

private:
    bool needsQuotes(QStringView value) const;
    bool needsQuotes(QByteArrayView utf8) const;

    CsvFormat format_;
};

}  // namespace virav
