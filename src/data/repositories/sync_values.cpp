#include "data/repositories/sync_values.h"

#include "core/money/money.h"
#include "core/sync/record_key.h"
#include "data/database/sql_connection.h"

#include <optional>

namespace virav {
namespace {

// 0001-01-01T00:00:00Z: a business date (a birth date, an old due date), or the creation of a record
// on a PC whose clock was reset, may lie long before the records' own stamps, but a year before 1
// is none that a date reads.
constexpr qint64 kEarliestDate = -62135596800;

// The one date that orders the copies of a record between PCs: outside its span, a copy would win
// or lose against every other for good.
bool isOrderingStamp(const ColumnDef& column)
{
    return column.sqlName == u"updated_at";
}

bool isAmountColumn(const ColumnDef& column)
{
    return column.sqlName.endsWith(u"_cents");
}

// The text's length in UTF-16 code units, as the columns' limits count it; none unless it is
// well-formed UTF-8 without a NUL character (which would cut the text short for many readers).
std::optional<qint64> utf16Length(std::string_view text)
{
    qint64 units = 0;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead == 0)
            return std::nullopt;
        if (lead < 0x80) {
            ++units;
            ++i;
            continue;
        }
        size_t length = 0;
        char32_t point = 0;
        char32_t smallest = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1F;
            smallest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            point = lead & 0x0F;
            smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07;
            smallest = 0x10000;
        } else {
            return std::nullopt;
        }
        if (text.size() - i < length)
            return std::nullopt;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            point = (point << 6) | (next & 0x3F);
        }
        if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return std::nullopt;
        units += point >= 0x10000 ? 2 : 1;
        i += length;
    }
    return units;
}

// The forms' length limits are for what a person types here: a record that another PC (or an older
// build) let through is stored as it came rather than lost on every PC.
bool fitsText(std::string_view text, const ColumnDef& column)
{
    if (column.sqlName == u"uuid")
        return RecordKey::isValid(text);
    return utf16Length(text).has_value();
}

bool fitsInteger(qint64 value, const ColumnDef& column)
{
    if (column.kind == ColumnKind::DateTime)
        return value >= (isOrderingStamp(column) ? kEarliestStamp : kEarliestDate) && value <= kLatestStamp;
    if (isAmountColumn(column))
        return value >= -Money::kLargestCents && value <= Money::kLargestCents;
    return true;
}

}  // namespace

bool fitsColumn(const RowMember& value, const ColumnDef& column)
{
    using Kind = RowMember::Kind;
    if (value.kind == Kind::Null)
        return true;
    switch (column.kind) {
    case ColumnKind::Text:
        return value.kind == Kind::Text && fitsText(value.text, column);
    case ColumnKind::Integer:
    case ColumnKind::DateTime:
        return value.kind == Kind::Integer && fitsInteger(value.integer, column);
    case ColumnKind::Boolean:
        return value.kind == Kind::Integer && (value.integer == 0 || value.integer == 1);
    case ColumnKind::Real:
        return value.kind == Kind::Integer || value.kind == Kind::Real;
    }
    return false;
}

void bindColumnValue(Statement& statement, int index, const RowMember& value, const ColumnDef& column)
{
    using Kind = RowMember::Kind;
    if (value.kind == Kind::Null)
        statement.bindNull(index);
    else if (value.kind == Kind::Text)
        statement.bindText(index, QByteArrayView(value.text.data(), qsizetype(value.text.size())));
    else if (value.kind == Kind::Real)
        statement.bindReal(index, value.real);
    else if (column.kind == ColumnKind::Real)
        statement.bindReal(index, double(value.integer));
    else
        statement.bindInteger(index, value.integer);
}

}  // namespace virav
