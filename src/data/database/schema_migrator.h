#pragma once

#include "data/database/schema_types.h"

namespace virav {

class AppTables;
class SqlConnection;

// Brings a freshly opened file to the current schema: creates a new file, upgrades an older one
// step by step, switches foreign-key checking on and writes the version last. No transaction
// surrounds this, so every step must be harmless when it runs again after an interrupted upgrade.
class SchemaMigrator {
public:
    static constexpr int kSchemaVersion = 29;

    explicit SchemaMigrator(const AppTables& tables) : tables_(tables) {}

    // The whole opening sequence after the file is open.
    void open(SqlConnection& connection) const;

    void onCreate(SqlConnection& connection) const;
    void onUpgrade(SqlConnection& connection, int from, int to) const;
    void beforeOpen(SqlConnection& connection) const;

    // Adds a column, tolerating one that exists already or a table that does not.
    static void addCol(SqlConnection& connection, const TableDef& table, const ColumnDef& column);
    // Creates a table with its current definition, tolerating one that exists.
    static void createTableIfMissing(SqlConnection& connection, const TableDef& table);

private:
    const AppTables& tables_;
};

}  // namespace virav
