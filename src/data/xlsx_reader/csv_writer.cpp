#include "data/xlsx_reader/csv_writer.h"

namespace virav {
namespace {

constexpr char kGuard = '\'';

// A UTF-16 unit or a UTF-8 byte as a number, so that both paths test their characters alike: every
// character tested below is ASCII, and in UTF-8 an ASCII byte is never part of a longer sequence.
char16_t unit(QChar c)
{
    return c.unicode();
}

char16_t unit(char c)
{
    return char16_t(uchar(c));
}

// The characters with which a spreadsheet begins a formula, or that it skips before looking for one.
bool startsFormula(char16_t c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// An optional sign, digits with optional thousands commas, and optional decimals: the forms in
// which this application writes its figures. Nothing else reaches a spreadsheet unguarded.
template <class Text>
bool readsAsNumber(const Text& text)
{
    qsizetype i = 0;
    const qsizetype size = text.size();
    if (i < size && (unit(text[i]) == u'-' || unit(text[i]) == u'+'))
        ++i;
    if (i == size || !isDigit(unit(text[i])))
        return false;
    while (i < size && (isDigit(unit(text[i])) || unit(text[i]) == u','))
        ++i;
    if (i < size && unit(text[i]) == u'.') {
        ++i;
        if (i == size)
            return false;
        while (i < size && isDigit(unit(text[i])))
            ++i;
    }
    return i == size;
}

template <class Text>
bool readsAsPhoneNumbers(const Text& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = unit(text[i]);
        if (!isDigit(c) && c != u'+' && c != u'-' && c != u';' && c != u' ' && c != u'(' && c != u')')
            return false;
    }
    return true;
}

// How many guards the text begins with.
template <class Text>
qsizetype leadingGuards(const Text& text)
{
    qsizetype count = 0;
    while (count < text.size() && unit(text[count]) == u'\'')
        ++count;
    return count;
}

// A text that begins with a formula character, after any apostrophes, is written with one more
// apostrophe in front: so a text that already began with the guard also reads back as it was.
template <class Text>
bool needsGuard(const Text& value, CsvKind kind)
{
    const qsizetype guards = leadingGuards(value);
    if (guards == value.size() || !startsFormula(unit(value[guards])))
        return false;
    if (guards > 0)
        return true;
    switch (kind) {
    case CsvKind::Number:
        return !readsAsNumber(value);
    case CsvKind::PhoneNumbers:
        return !readsAsPhoneNumbers(value);
    case CsvKind::Text:
        break;
    }
    return true;
}

}  // namespace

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

// The guard goes in front of the value and inside the quotes. It never changes whether the value
// needs quotes: a guarded value begins with a character that is neither a space nor one that
// quoting looks for.
void CsvWriter::appendField(QByteArray& out, QByteArrayView utf8, CsvKind kind) const
{
    // Invalid bytes become replacement characters on the way through QString, and a leading
    // byte-order mark is dropped; only then is the detour taken, so that both paths write the same.
    if (utf8.startsWith("\xEF\xBB\xBF") || !utf8.isValidUtf8()) {
        out.append(field(QString::fromUtf8(utf8), kind).toUtf8());
        return;
    }
    const bool guard = needsGuard(utf8, kind);
    if (!needsQuotes(utf8)) {
        if (guard)
            out.append(kGuard);
        out.append(utf8);
        return;
    }
    out.append('"');
    if (guard)
        out.append(kGuard);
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

QString CsvWriter::field(QStringView value, CsvKind kind) const
{
    const bool guard = needsGuard(value, kind);
    const bool quote = needsQuotes(value);
    if (!guard && !quote)
        return value.toString();
    QString written;
    written.reserve(value.size() + 3);
    if (quote)
        written.append(u'"');
    if (guard)
        written.append(QLatin1Char(kGuard));
    for (const QChar c : value) {
        if (c == u'"')
            written.append(u'"');
        written.append(c);
    }
    if (quote)
        written.append(u'"');
    return written;
}

QString CsvWriter::line(const QStringList& fields, const CsvKinds& kinds) const
{
    QString result;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            result.append(u',');
        result.append(field(fields[i], kinds.value(i, CsvKind::Text)));
    }
    return result;
}

QString CsvWriter::text(const Grid& lines, const CsvKinds& kinds) const
{
    QString result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            result.append(format_.lineEnd);
        result.append(line(lines[i], kinds));
    }
    return result;
}

QString CsvWriter::unguarded(QStringView cell)
{
    const qsizetype guards = leadingGuards(cell);
    if (guards > 0 && guards < cell.size() && startsFormula(cell[guards].unicode()))
        return cell.sliced(1).toString();
    return cell.toString();
}

}  // namespace virav
