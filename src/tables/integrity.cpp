#include "tables/integrity.h"

#include <functional>

namespace virav {
namespace {

const QString kNotNullable =
    QStringLiteral("This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
const QString kMissing = QStringLiteral("This value was required, but isn't present");

QString composeMessage(const QString& rowText, const IntegrityFailures& failures)
{
    QString message = QStringLiteral("Sorry, ") + rowText + QStringLiteral(" cannot be used for that because: \n");
    for (const IntegrityFailure& failure : failures)
        message +=
            QStringLiteral("\u2022 ") + failure.field + QStringLiteral(": ") + failure.message + QLatin1Char('\n');
    return message;
}

// The values come in column order: the search starts where the last one ended, so a whole row
// is checked in one pass rather than one pass per column.
const ColumnValue* find(const ColumnValues& values, const ColumnDef& column, size_t& from)
{
    for (size_t i = from; i < values.size(); ++i) {
        if (values[i].column == &column) {
            from = i + 1;
            return &values[i];
        }
    }
    for (size_t i = 0; i < from && i < values.size(); ++i) {
        if (values[i].column == &column)
            return &values[i];
    }
    return nullptr;
}

std::optional<QString> checkPresent(const ColumnDef& column, const ColumnValue& value)
{
    if (value.isExpression())
        return std::nullopt;
    const SqlValue& plain = std::get<SqlValue>(value.value);
    if (isNull(plain))
        return column.nullable ? std::nullopt : std::optional<QString>(kNotNullable);
    const auto* text = std::get_if<QString>(&plain);
    if (!text)
        return std::nullopt;
    const auto length = text->size();  // UTF-16 code units
    if (column.minLength && length < *column.minLength)
        return QStringLiteral("Must at least be %1 characters long.").arg(*column.minLength);
    if (column.maxLength && length > *column.maxLength)
        return QStringLiteral("Must at most be %1 characters long.").arg(*column.maxLength);
    return std::nullopt;
}

// True when every value is of a column of the table, each column once, in the table's order: as
// records give them.
bool inTableOrder(const TableDef& table, const ColumnValues& values)
{
    const std::less<const ColumnDef*> before;
    const ColumnDef* const first = table.columns.data();
    const ColumnDef* const end = first + table.columns.size();
    const ColumnDef* previous = nullptr;
    for (const ColumnValue& value : values) {
        if (before(value.column, first) || !before(value.column, end) || (previous && !before(previous, value.column)))
            return false;
        previous = value.column;
    }
    return true;
}

}  // namespace

IntegrityFailures validateIntegrity(const TableDef& table, const ColumnValues& values, bool isInserting)
{
    IntegrityFailures failures;
    const auto check = [&](const ColumnDef& column, const ColumnValue* value) {
        if (value) {
            if (auto message = checkPresent(column, *value))
                failures.push_back({column.fieldName, *message});
        } else if (isInserting && column.isRequired()) {
            failures.push_back({column.fieldName, kMissing});
        }
    };
    // One pass over both: looking each column up would scan every value for each column without
    // one, which an import of many rows pays on every row.
    if (inTableOrder(table, values)) {
        size_t next = 0;
        for (const ColumnDef& column : table.columns) {
            const bool present = next < values.size() && values[next].column == &column;
            check(column, present ? &values[next++] : nullptr);
        }
        return failures;
    }
    size_t from = 0;
    for (const ColumnDef& column : table.columns)
        check(column, find(values, column, from));
    return failures;
}

InvalidDataError::InvalidDataError(const QString& rowText, const IntegrityFailures& failures)
    : DatabaseError(composeMessage(rowText, failures)),
      failures_(failures)
{}

}  // namespace virav
