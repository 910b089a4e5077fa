/*
 * Maps result-column names to indexes once per statement in ResultColumns, which every ResultRow
 * of that statement shares, so each row holds only its values. Named access goes through indexOf,
 * a hash lookup. ColumnReader instead asks placesOf for a vector of indexes for one table and
 * prefix, cached in ResultColumns, so reading a table from many rows resolves each column name
 * once for the whole result. Through ColumnReader a missing column reads as NULL; through
 * ResultRow::value it throws.
 */
#include "tables/result_row.h"

namespace virav {

ResultColumns::ResultColumns(QStringList names) : names_(std::move(names))
{
    // Inserting from last to first lets the earlier index overwrite a later duplicate, so a
    // repeated name maps to its first position: for names a, b, a the hash ends with a=0.
    for (int i = names_.size() - 1; i >= 0; --i)
        indexes_.insert(names_[i], i);
}

int ResultColumns::indexOf(QStringView name) const
{
    const auto it = indexes_.constFind(name.toString());
    return it == indexes_.cend() ? -1 : it.value();
}

const std::vector<int>& ResultColumns::placesOf(const TableDef& table, QStringView prefix) const
{
    // The cache is searched and grown under one lock, so concurrent const calls on columns shared
    // by several rows don't race on places_.
    const std::lock_guard lock(placesMutex_);
    for (const TablePlaces& known : places_) {
        if (known.table == &table && known.prefix == prefix)
            return known.indexes;
    }
    // With prefix "excluded" the column id is looked up as "excluded.id"; an empty prefix looks up
    // the bare name.
    const QString qualifier = prefix.isEmpty() ? QString() : prefix.toString() + QLatin1Char('.');
    std::vector<int> indexes;
    indexes.reserve(table.columns.size());
    for (const ColumnDef& column : table.columns)
        indexes.push_back(indexOf(qualifier + column.sqlName));
    return places_.emplace_back(TablePlaces{&table, prefix.toString(), std::move(indexes)}).indexes;
}

ResultRow::ResultRow(std::shared_ptr<const ResultColumns> columns, std::vector<SqlValue> values)
    : columns_(std::move(columns)),
      values_(std::move(values))
{}

const SqlValue* ResultRow::find(QStringView name) const
{
    const int index = columns_->indexOf(name);
    return index < 0 ? nullptr : &values_[index];
}

const SqlValue& ResultRow::value(QStringView name) const
{
    if (const SqlValue* found = find(name))
        return *found;
    throw DatabaseError(QStringLiteral("The result has no column %1.").arg(name));
}

std::optional<qint64> ResultRow::integer(QStringView name) const
{
    const SqlValue& found = value(name);
    if (isNull(found))
        return std::nullopt;
    // readInteger takes a column rather than a name, so a ColumnDef with only sqlName set is built
    // here.
    ColumnDef column;
    column.sqlName = name.toString();
    return readInteger(found, column);
}

std::optional<QString> ResultRow::text(QStringView name) const
{
    const SqlValue& found = value(name);
    if (isNull(found))
        return std::nullopt;
    ColumnDef column;
    column.sqlName = name.toString();
    return readText(found, column);
}

ColumnReader::ColumnReader(const ResultRow& row, const TableDef& table, QStringView prefix)
    : row_(row),
      table_(table),
      places_(row.columns().placesOf(table, prefix))
{}

const SqlValue& ColumnReader::lookup(int column) const
{
    // A function-local static outlives the call, so returning a reference to it is valid.
    static const SqlValue null;
    const int index = places_[size_t(column)];
    return index < 0 ? null : row_.at(index);  // a missing column reads as NULL
}

void ColumnReader::failNull(int column) const
{
    // The column index serves both places_ and table_.columns because placesOf built places_ in
    // the table's column order.
    throw ValueReadError(
        QStringLiteral("Null value in the NOT NULL column %1.%2.").arg(table_.sqlName, table_.columns[column].sqlName));
}

}  // namespace virav
