/*
 * Keeps the change stamps of a row's columns as JSON text in the table's stamp column, where the
 * "*" member is the base stamp that every unlisted column takes. read parses that text, set and
 * mergeWith adjust it, and text writes it back, with no column stored unless its stamp is above
 * the base. Two SQL functions registered on the connection apply the same rules inside statements:
 * one folds the changed columns of an UPDATE into the stamps, the other reads one column's stamp.
 * assignmentSql and stampOfSql build the SQL that calls them.
 */
#include "data/database/column_stamps.h"

#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>

namespace virav {
namespace {

constexpr std::string_view kBaseKey = "*";

std::optional<std::string_view> textArgument(sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    // An empty view stands in when SQLite hands back no pointer; the byte count is asked after the
    // text, as SQLite requires for UTF-8.
    return std::string_view(text ? text : "", size_t(sqlite3_value_bytes(value)));
}

// virav_stamp_columns(field_stamps, updated_at, stamp, 'column', changed, ...)
void stampColumns(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    // Three fixed arguments, then column and changed pairs, so the count must be odd and at least
    // three: five for one pair, while four is refused.
    if (count < 3 || count % 2 == 0) {
        sqlite3_result_error(context, "virav_stamp_columns: stamps, row stamp, stamp, then column pairs", -1);
        return;
    }
    const qint64 rowStamp = sqlite3_value_int64(arguments[1]);
    const qint64 stamp = sqlite3_value_int64(arguments[2]);
    // Read without a table, so every key the stored text holds is kept.
    ColumnStamps stamps = ColumnStamps::read(textArgument(arguments[0]), rowStamp, nullptr);
    for (int i = 3; i + 1 < count; i += 2) {
        // A changed flag of 0 leaves that column's stamp as it was.
        if (sqlite3_value_int64(arguments[i + 1]) == 0)
            continue;
        // A value worked out from records (a balance, a count) takes the stamp of the latest
        // record it follows, which may be older than an edit the column already carries.
        const std::optional<std::string_view> column = textArgument(arguments[i]);
        if (column)
            stamps.set(*column, std::max(stamp, stamps.of(*column)));
    }
    // A local edit moves the row's stamp, so what NULL would mean is no longer true: the text is
    // always written.
    const std::string text = stamps.text(-1).value_or(std::string());
    sqlite3_result_text(context, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// virav_column_stamp(field_stamps, updated_at, 'column')
void stampOf(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    // Only exactly three arguments with a non-NULL column name are accepted.
    const std::optional<std::string_view> column = count == 3 ? textArgument(arguments[2]) : std::nullopt;
    if (!column) {
        sqlite3_result_error(context, "virav_column_stamp: stamps, row stamp, column", -1);
        return;
    }
    const ColumnStamps stamps =
        ColumnStamps::read(textArgument(arguments[0]), sqlite3_value_int64(arguments[1]), nullptr);
    // A column with no entry reports the base, which is updated_at when the text is NULL or
    // unreadable.
    sqlite3_result_int64(context, stamps.of(*column));
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// An empty row gives the bare quoted column; "NEW" gives NEW."updated_at".
QString qualified(const QString& row, const QString& column)
{
    return row.isEmpty() ? quoted(column) : row + QLatin1Char('.') + quoted(column);
}

}  // namespace

bool ColumnStamps::keptBy(const TableDef& table)
{
    return table.hasColumn(QString::fromLatin1(kColumn));
}

bool ColumnStamps::stamps(const ColumnDef& column)
{
    // These columns change with the whole row and never carry a stamp of their own.
    static const QStringList kRowWide{
        QStringLiteral("id"),         QStringLiteral("uuid"),       QStringLiteral("created_at"),
        QStringLiteral("updated_at"), QStringLiteral("deleted_at"), QStringLiteral("sync_status"),
        QString::fromLatin1(kColumn),
    };
    return !kRowWide.contains(column.sqlName);
}

ColumnStamps ColumnStamps::read(std::optional<std::string_view> text, qint64 rowStamp, const TableDef* table)
{
    ColumnStamps whole;
    whole.base_ = rowStamp;
    // NULL text means no column stamps, with the row stamp as the base.
    if (!text)
        return whole;
    // Without exceptions, malformed text parses to a discarded value, which is not an object, so
    // it falls back to the row stamp as well.
    const nlohmann::json object = nlohmann::json::parse(text->begin(), text->end(), nullptr, false);
    if (!object.is_object())
        return whole;
    ColumnStamps read;
    for (const auto& [key, value] : object.items()) {
        // A single non-integer member throws away everything read so far and falls back to the row
        // stamp.
        if (!value.is_number_integer())
            return whole;
        if (key == kBaseKey) {
            read.base_ = value.get<qint64>();
            continue;
        }
        // A pulled text may name anything; only the table's own stamped columns count.
        const ColumnDef* column = table ? table->column(QString::fromStdString(key)) : nullptr;
        // With no table every key is kept; with one, only a column the table has and that takes
        // stamps.
        if (!table || (column && stamps(*column)))
            read.columns_[key] = value.get<qint64>();
    }
    // Removes the column stamps that are no newer than the base the text gave.
    read.dropCovered();
    return read;
}

qint64 ColumnStamps::of(std::string_view column) const
{
    const auto found = columns_.find(column);
    return found == columns_.end() ? base_ : found->second;
}

void ColumnStamps::set(std::string_view column, qint64 stamp)
{
    // A stamp at or below the base is the base's own, so the entry is erased, keeping every stored
    // column above the base.
    if (stamp <= base_) {
        columns_.erase(std::string(column));
        return;
    }
    columns_.insert_or_assign(std::string(column), stamp);
}

void ColumnStamps::mergeWith(const ColumnStamps& other)
{
    std::map<std::string, qint64, std::less<>> merged;
    // For each column named on either side, the larger stamp wins, and a missing entry counts as
    // that side's base: with this base 10 and a at 20 against other base 30, a becomes 30, the
    // base becomes 30, and dropCovered then removes a.
    const auto keep = [&merged, this, &other](const std::string& column) {
        merged[column] = std::max(of(column), other.of(column));
    };
    for (const auto& [column, stamp] : columns_)
        keep(column);
    for (const auto& [column, stamp] : other.columns_)
        keep(column);
    base_ = std::max(base_, other.base_);
    columns_ = std::move(merged);
    dropCovered();
}

std::optional<std::string> ColumnStamps::text(qint64 rowStamp) const
{
    // No value means nothing beyond the row stamp, which lets a caller store NULL.
    if (columns_.empty() && base_ == rowStamp)
        return std::nullopt;
    // Written by hand: the members in name order, "*" first, whatever the JSON library keeps.
    std::string text = "{\"*\":";
    text += std::to_string(base_);
    for (const auto& [column, stamp] : columns_) {
        text += ',';
        // The JSON dump quotes and escapes the column name.
        text += nlohmann::json(column).dump();
        text += ':';
        text += std::to_string(stamp);
    }
    text += '}';
    return text;
}

void ColumnStamps::dropCovered()
{
    std::erase_if(columns_, [this](const auto& entry) { return entry.second <= base_; });
}

void ColumnStamps::registerFunction(sqlite3* db)
{
    // Any argument count is registered here, and stampColumns checks the count itself.
    sqlite3_create_function_v2(db, kFunction, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, stampColumns, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, kStampOfFunction, 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, stampOf, nullptr,
                               nullptr, nullptr);
}

QString ColumnStamps::assignmentSql(const QString& stampSql, std::initializer_list<Write> writes, const QString& row)
{
    return assignmentSql(stampSql, std::vector<Write>(writes), row);
}

QString ColumnStamps::assignmentSql(const QString& stampSql, const std::vector<Write>& writes, const QString& row)
{
    // Builds the assignment of the stamp column to the stamping function called with the stamp
    // column, updated_at, the new stamp, then one quoted column name and its changed expression
    // per write.
    QString sql = QStringLiteral("%1 = %2(%3, %4")
                      .arg(quoted(QString::fromLatin1(kColumn)), QString::fromLatin1(kFunction),
                           qualified(row, QString::fromLatin1(kColumn)), qualified(row, QStringLiteral("updated_at")));
    sql += QStringLiteral(", ") + stampSql;
    for (const Write& write : writes)
        sql += QStringLiteral(", '%1', %2").arg(write.column, write.changedSql);
    return sql + QLatin1Char(')');
}

QString ColumnStamps::stampOfSql(const QString& column, const QString& row)
{
    // Builds the call of the three-argument function for one column, reading the stamps from the
    // given row or from the bare columns when row is empty.
    return QStringLiteral("%1(%2, %3, '%4')")
        .arg(QString::fromLatin1(kStampOfFunction), qualified(row, QString::fromLatin1(kColumn)),
             qualified(row, QStringLiteral("updated_at")), column);
}

}  // namespace virav
