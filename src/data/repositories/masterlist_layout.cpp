/*
 * Reads a masterlist's header row once, then turns each data row into a parsed row. The
 * constructor gives every field a column by matching lower-cased, trimmed headers, and gives every
 * non-blank header a key in the raw JSON. convert trims the cells in place, drops rows without a
 * customer name, and builds the row's raw JSON from the same cells. rawJson keeps scratch vectors
 * in members between rows, so one layout serves one thread at a time.
 */
#include "data/repositories/masterlist_layout.h"

#include "core/collections/text_trim.h"

#include <QStringEncoder>

#include <algorithm>

namespace virav {
namespace {

bool isTrimmable(QChar c)
{
    // QChar::isSpace does not count U+FEFF, so it is named on its own.
    return c.isSpace() || c.unicode() == 0xFEFF;
}

// Most cells need no trimming; those keep their text instead of getting a copy.
void trimCells(QStringList& cells)
{
    for (QString& cell : cells) {
        // Only the first and last characters are checked, so a cell with inner spaces but clean
        // ends keeps its text untouched.
        if (!cell.isEmpty() && (isTrimmable(cell.front()) || isTrimmable(cell.back())))
            cell = trimText(cell);
    }
}

// Only a-z and 0-9 of a lower-cased header, so "CUSTOMER_NAME" meets the alias "customer name".
QString normalised(const QString& lowerCased)
{
    QString result;
    result.reserve(lowerCased.size());
    for (const QChar c : lowerCased) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            result += c;
    }
    return result;
}

void appendUtf8(QByteArray& out, QStringView text)
{
    if (text.isEmpty())
        return;
    // Stateless: each slice is encoded alone, and slices only end at ASCII characters, so no
    // surrogate pair is split.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype size = out.size();
    // requiredSpace is an upper bound; the buffer grows to it, then shrinks to the bytes the
    // encoder actually wrote.
    out.resize(size + encoder.requiredSpace(text.size()));
    const char* end = encoder.appendToBuffer(out.data() + size, text);
    out.truncate(end - out.constData());
}

// A JSON string literal in UTF-8: quotes, backslashes and control characters escaped, everything
// else (letters beyond ASCII included) written as it is. Runs without escapes go in one piece.
void appendJsonString(QByteArray& out, QStringView text)
{
    out += '"';
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Everything at or above 0x20 except quote and backslash extends the current plain run.
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        // The plain run before the escaped character is flushed first, then the run restarts after
        // it.
        appendUtf8(out, text.sliced(plainFrom, i - plainFrom));
        plainFrom = i + 1;
        switch (c) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += "0123456789abcdef"[c >> 4];
            out += "0123456789abcdef"[c & 0xF];
        }
    }
    appendUtf8(out, text.sliced(plainFrom));
    out += '"';
}

// The column of one field: the client's saved header first, then the aliases as written, then the
// aliases with only their letters and digits compared; -1 when nothing matches.
int resolveColumn(const MlField& field, const ColumnMap& columnMap, const QStringList& matchForms,
                  const QStringList& normalForms)
{
    // A saved header is trimmed and lower-cased like the file's headers. A blank one falls through
    // to the aliases.
    if (const auto saved = columnMap.find(field.key); saved != columnMap.end() && !isBlankText(saved->second)) {
        if (const qsizetype column = matchForms.indexOf(trimText(saved->second).toLower()); column >= 0)
            return int(column);
    }
    for (const QString& alias : field.aliases) {
        // indexOf gives the leftmost match, so of two equal headers the first column wins.
        if (const qsizetype column = matchForms.indexOf(alias.toLower()); column >= 0)
            return int(column);
    }
    for (const QString& alias : field.aliases) {
        if (const qsizetype column = normalForms.indexOf(normalised(alias.toLower())); column >= 0)
            return int(column);
    }
    return -1;
}

}  // namespace

MasterlistLayout::MasterlistLayout(const QStringList& headers, const ColumnMap& columnMap)
{
    QStringList matchForms;
    QStringList normalForms;
    for (const QString& header : headers) {
        const QString rawKey = trimText(header);
        matchForms << rawKey.toLower();
        // Built from the lower-cased form, so it stays parallel to matchForms and shares its
        // column numbers.
        normalForms << normalised(matchForms.back());
        int key = -1;
        if (!rawKey.isEmpty()) {
            const auto known = std::find(rawKeys_.begin(), rawKeys_.end(), rawKey);
            // For a new header the distance is rawKeys_.size(), which becomes its index once
            // pushed: headers "Name", "Amt", "Name" get keys 0, 1, 0.
            key = int(std::distance(rawKeys_.begin(), known));
            if (known == rawKeys_.end()) {
                rawKeys_.push_back(rawKey);
                QByteArray json;
                appendJsonString(json, rawKey);
                jsonKeys_.push_back(json + ':');
            }
        }
        // A blank header keeps -1, so its cells never reach the raw JSON.
        keyOfColumn_.push_back(key);
    }
    for (const MlField& field : MlField::all())
        columns_[size_t(field.id)] = resolveColumn(field, columnMap, matchForms, normalForms);
    // Between rows every entry is -1. rawJson sets the ones a row uses and puts each back when it
    // writes its pair.
    valueColumn_.assign(rawKeys_.size(), -1);
}

std::optional<ParsedRow> MasterlistLayout::convert(QStringList& cells)
{
    trimCells(cells);
    // Checked before conversion, so skipped rows cost no field parsing.
    if (!cell(cells, MlFieldId::customerName))
        return std::nullopt;
    ParsedRow row = MasterlistImport::convertFields([&](MlFieldId id) { return cell(cells, id); });
    if (row.customerName.isEmpty())  // nothing but control characters
        return std::nullopt;
    row.rawData = rawJson(cells);
    return row;
}

std::optional<QString> MasterlistLayout::cell(const QStringList& cells, MlFieldId id) const
{
    const int column = columns_[size_t(id)];
    if (column < 0 || column >= cells.size() || cells[column].isEmpty())
        return std::nullopt;
    return cells[column];
}

std::optional<QByteArray> MasterlistLayout::rawJson(const QStringList& cells)
{
    // Cells beyond the header row have no key and are left out.
    const qsizetype width = std::min<qsizetype>(cells.size(), qsizetype(keyOfColumn_.size()));
    order_.clear();
    for (qsizetype column = 0; column < width; ++column) {
        const int key = keyOfColumn_[size_t(column)];
        if (key < 0 || cells[column].isEmpty())
            continue;
        // With keys 0, 1, 0 and cells "A", "5", "B", key 0 enters order_ first and then takes
        // column 2: {"Name":"B","Amt":"5"}.
        if (valueColumn_[size_t(key)] < 0)
            order_.push_back(key);
        valueColumn_[size_t(key)] = int(column);
    }
    // A row whose non-empty cells all sit under blank headers has no raw data.
    if (order_.empty())
        return std::nullopt;
    QByteArray json;
    // With a previous row of 200 bytes, 364 bytes are reserved.
    json.reserve(lastJsonSize_ + lastJsonSize_ / 2 + 64);  // rows of one file are alike
    json += '{';
    for (const int key : order_) {
        if (json.size() > 1)
            json += ',';
        json += jsonKeys_[size_t(key)];
        appendJsonString(json, cells[valueColumn_[size_t(key)]]);
        valueColumn_[size_t(key)] = -1;
    }
    json += '}';
    json.squeeze();  // a parse result holds every row: no slack in each
    lastJsonSize_ = json.size();
    return json;
}

}  // namespace virav
