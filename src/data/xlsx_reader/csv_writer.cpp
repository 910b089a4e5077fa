#include "data/xlsx_reader/csv_writer.h"

namespace virav {

bool CsvWriter::needsQuotes(QStringView value) const
{
    for (const QChar c : value) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return format_.quoteEdgeSpaces && !value.isEmpty() && (value.front() == u' ' || value.back() == u' ');
}

// The characters that decide quoting are ASCII, and in UTF-8 an ASCII byte is never part of a
// longer sequence, so the bytes decide as the characters would.
bool CsvWriter::needsQuotes(QByteArrayView utf8) const
{
    for (const char c : utf8) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return format_.quoteEdgeSpaces && !utf8.isEmpty() && (utf8.front() == ' ' || utf8.back() == ' ');
}

void CsvWriter::appendField(QByteArray& out, QByteArrayView utf8) const
{
    // Invalid bytes become replacement characters on the way through QString, and a leading
    // byte-order mark is dropped; only then is the detour taken, so that both paths write the same.
    if (utf8.startsWith("\xEF\xBB\xBF") || !utf8.isValidUtf8()) {
        out.append(field(QString::fromUtf8(utf8)).toUtf8());
        return;
    }
    if (!needsQuotes(utf8)) {
        out.append(utf8);
        return;
    }
    out.append('"');
    qsizetype start = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '"')
            continue;
        out.append(utf8.sliced(start, i + 1 - start));
        out.append('"');
        start = i + 1;
    }
    out.append(utf8.sliced(start));
    out.append('"');
}

QString CsvWriter::field(QStringView value) const
{
    if (!needsQuotes(value))
        return value.toString();
    QString quoted;
    quoted.reserve(value.size() + 2);
    quoted.append(u'"');
    for (const QChar c : value) {
        if (c == u'"')
            quoted.append(u'"');
        quoted.append(c);
    }
    quoted.append(u'"');
    return quoted;
}

QString CsvWriter::line(const QStringList& fields) const
{
    QString result;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            result.append(u',');
        result.append(field(fields[i]));
    }
    return result;
}

QString CsvWriter::text(const Grid& lines) const
{
    QString result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            result.append(format_.lineEnd);
        result.append(line(lines[i]));
    }
    return result;
}

}  // namespace virav
