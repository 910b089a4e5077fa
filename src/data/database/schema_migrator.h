#pragma once

#include "tables/schema_types.h"

namespace virav {

class AppTables;
class SqlConnection;

// Brings a freshly opened file to the current schema: creates a new file, or upgrades an older one
// step by step, and writes the version, all in one transaction; then switches foreign-key checking
// on. The steps still tolerate finding their work done (a column or table that exists), as files
// that older builds left half upgraded need.
class SchemaMigrator {
public:
    static constexpr int kSchemaVersion = 31;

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
    void createOrUpgrade(SqlConnection& connection) const;

    const AppTables& tables_;
};

}  // namespace virav
