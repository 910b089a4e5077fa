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
