#pragma once

#include "tables/database_error.h"
#include "tables/field_codec.h"
#include "tables/schema_types.h"
#include "tables/sql_value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace virav {

// The column names of one statement's result, shared by all of its rows.
class ResultColumns {
public:
    explicit ResultColumns(QStringList names);
    const QStringList& names() const { return names_; }
    // The index of the first result column of that name, or -1.
    int indexOf(QStringView name) const;
    // Where each column of table lies in the result (-1: not in it), under an optional prefix
    // ("excluded"): worked out once for every row of the result rather than once per row and column.
    // table is a lasting definition (a table class's definition()).
    const std::vector<int>& placesOf(const TableDef& table, QStringView prefix) const;

private:
    struct TablePlaces {
        const TableDef* table;
        QString prefix;
        std::vector<int> indexes;
    };

    QStringList names_;
    QHash<QString, int> indexes_;
    // A deque: the places handed out stay where they are while others are added.
    mutable std::deque<TablePlaces> places_;
    mutable std::mutex placesMutex_;
};

// One result row: values looked up by result-column name.
class ResultRow {
public:
    ResultRow(std::shared_ptr<const ResultColumns> columns, std::vector<SqlValue> values);

    const QStringList& columnNames() const { return columns_->names(); }
    const ResultColumns& columns() const { return *columns_; }
    int size() const { return int(values_.size()); }
    const SqlValue& at(int index) const { return values_.at(index); }
    // The value under that name, or nullptr when the result has no such column.
    const SqlValue* find(QStringView name) const;
    // The value under that name; throws when the result has no such column.
    const SqlValue& value(QStringView name) const;

    std::optional<qint64> integer(QStringView name) const;
    std::optional<QString> text(QStringView name) const;

private:
    std::shared_ptr<const ResultColumns> columns_;
    std::vector<SqlValue> values_;
};

// Reads the columns of one table from a result row, with an optional table prefix ("excluded.id").
class ColumnReader {
public:
    ColumnReader(const ResultRow& row, const TableDef& table, QStringView prefix);

    template <class T>
    T required(int column) const
    {
        const SqlValue& value = lookup(column);
        if (isNull(value))
            failNull(column);
        return readField<T>(value, table_.columns[column]);
    }

    template <class T>
    std::optional<T> optional(int column) const
    {
        const SqlValue& value = lookup(column);
        if (isNull(value))
            return std::nullopt;
        return readField<T>(value, table_.columns[column]);
    }

private:
    const SqlValue& lookup(int column) const;
    [[noreturn]] void failNull(int column) const;

    const ResultRow& row_;
    const TableDef& table_;
    const std::vector<int>& places_;
};

}  // namespace virav
