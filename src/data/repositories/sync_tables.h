#pragma once

#include "data/database/schema_types.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace virav {

// A table whose rows travel between PCs: it has `uuid`, `updated_at` and `sync_status`. Its sync
// columns are all its columns but the local row number `id`, in the table's order.
struct SyncTable {
    const TableDef* definition = nullptr;
    std::vector<const ColumnDef*> columns;

    const QString& name() const { return definition->sqlName; }
};

// The syncable tables, from the schema's own metadata. That metadata is the whitelist: a table or
// column name that arrives from the hub reaches SQL only when it is found here.
class SyncTables {
public:
    // The syncable table of that name; nullptr for a name that is no table here, and for a table
    // without the three sync columns (time cards, clients, line items, the audit trail, ...).
    static const SyncTable* find(QStringView name);

    // The tables whose pending rows are pushed, in push order: users, roles, then the collections
    // tables. Tables of the list that are not syncable (clients) are left out.
    static const std::vector<const SyncTable*>& pushList();

    // Every syncable table, in schema order.
    static const std::vector<const SyncTable*>& all();
};

}  // namespace virav
