#pragma once

#include "tables/schema_types.h"

#include <QString>

#include <atomic>
#include <vector>

namespace virav {

class AppTables;
class SqlConnection;

// Brings a freshly opened file to the current schema: creates a new file, or upgrades an older one
// step by step, and writes the version, all in one transaction; then switches foreign-key checking
// on. The steps still tolerate finding their work done (a column or table that exists), as files
// that older builds left half upgraded need.
class SchemaMigrator {
public:
    static constexpr int kSchemaVersion = 33;

    // upgrading, when given, is set while the opening changes the schema or builds an index,
    // work that grows with the data and may take minutes on a large file.
    explicit SchemaMigrator(const AppTables& tables, std::atomic<bool>* upgrading = nullptr)
        : tables_(tables),
          upgrading_(upgrading)
    {}

    // The whole opening sequence after the file is open.
    void open(SqlConnection& connection) const;

    void onCreate(SqlConnection& connection) const;
    void onUpgrade(SqlConnection& connection, int from, int to) const;
    void beforeOpen(SqlConnection& connection) const;

    // A column that an upgrade step adds to a table made by an earlier one: files of an older
    // version lack it until that step runs.
    struct AddedColumn {
        int version;
        QString table;
        QString column;
    };
    // Every column that an upgrade step adds, in the order of the steps.
    static std::vector<AddedColumn> addedColumns();

    // Adds a column, tolerating one that exists already or a table that does not.
    static void addCol(SqlConnection& connection, const TableDef& table, const ColumnDef& column);
    // Creates a table with its current definition, tolerating one that exists.
    static void createTableIfMissing(SqlConnection& connection, const TableDef& table);

private:
    void createOrUpgrade(SqlConnection& connection) const;

    const AppTables& tables_;
    std::atomic<bool>* upgrading_;
};

}  // namespace virav
