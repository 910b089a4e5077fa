/*
 * Wraps a pointer to a TableDef with the handle of the database it belongs to and an optional
 * alias, giving table objects their name and key lookups. Equality and qHash both go by
 * definition, aliased name and database, so one table under two aliases makes two distinct keys.
 */
#pragma once

#include "tables/schema_types.h"

#include <QHashFunctions>
#include <QString>

#include <vector>

namespace virav {

// What every table object knows: its definition, the database it belongs to and its alias.
// Table objects are immutable, so they are safe to read from the database worker too.
class TableInfo {
public:
    const TableDef& definition() const { return *def_; }
    const std::vector<ColumnDef>& columns() const { return def_->columns; }
    // Key column indexes become pointers into the definition's columns, valid for as long as the
    // TableDef lives.
    std::vector<const ColumnDef*> primaryKey() const { return pick(def_->primaryKey); }
    std::vector<std::vector<const ColumnDef*>> uniqueKeys() const
    {
        std::vector<std::vector<const ColumnDef*>> keys;
        for (const auto& key : def_->uniqueKeys)
            keys.push_back(pick(key));
        return keys;
    }
    const QString& entityName() const { return def_->sqlName; }
    // An empty alias falls back to the table's own name.
    const QString& aliasedName() const { return alias_.isEmpty() ? def_->sqlName : alias_; }
    const QString& alias() const { return alias_; }
    const void* database() const { return database_; }

    bool operator==(const TableInfo& other) const
    {
        // Definitions are compared by address, so two TableDefs with the same contents still
        // differ.
        return def_ == other.def_ && aliasedName() == other.aliasedName() && database_ == other.database_;
    }

protected:
    TableInfo(const TableDef& def, const void* database, QString alias)
        : def_(&def),
          database_(database),
          alias_(std::move(alias))
    {}

private:
    std::vector<const ColumnDef*> pick(const std::vector<int>& indexes) const
    {
        std::vector<const ColumnDef*> picked;
        for (int index : indexes)
            picked.push_back(&def_->columns[index]);
        return picked;
    }

    const TableDef* def_;
    const void* database_;
    QString alias_;
};

inline size_t qHash(const TableInfo& table, size_t seed = 0) noexcept
{
    // Equal objects share a definition and so an entity name, which keeps this hash in step with
    // operator==.
    return qHashMulti(seed, table.aliasedName(), table.entityName(), quintptr(table.database()));
}

}  // namespace virav
