#include "support/old_database_file.h"

#include "data/database/schema_migrator.h"
#include "data/database/sql_connection.h"
#include "tables/app_tables.h"

#include <stdexcept>

namespace virav::test {
namespace {

const AppTables& tables()
{
    static const AppTables instance(nullptr);
    return instance;
}

bool addedAfter(const TableDef& table, const QString& column, int version)
{
    for (const SchemaMigrator::AddedColumn& added : SchemaMigrator::addedColumns()) {
        if (added.version > version && added.table == table.sqlName && added.column == column)
            return true;
    }
    return false;
}

// The table as a file of that version holds it: without the columns that later steps add.
TableDef definitionAt(const TableDef& table, int version)
{
    TableDef def = table;
    std::erase_if(def.columns, [&](const ColumnDef& column) { return addedAfter(table, column.sqlName, version); });
    return def;
}

bool hasTable(SqlConnection& raw, const QString& table)
{
    return raw.selectFirst(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
        .has_value();
}

bool hasColumn(SqlConnection& raw, const QString& table, const QString& column)
{
    return raw.selectFirst(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"), {table, column})
        .has_value();
}

// The steps create a table in its current form; a file of an older build had the form of its time.
void takeAwayLaterColumns(SqlConnection& raw, int version)
{
    for (const TableDef* table : allTableDefinitions()) {
        if (!hasTable(raw, table->sqlName))
            continue;
        for (const ColumnDef& column : table->columns) {
            if (!addedAfter(*table, column.sqlName, version) || !hasColumn(raw, table->sqlName, column.sqlName))
                continue;
            try {
                raw.execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                                .arg(quoteIdentifier(table->sqlName), quoteIdentifier(column.sqlName)));
            } catch (const DatabaseError&) {
                // A column SQLite cannot drop (a UNIQUE one): the table is made again in the form of
                // that version, which only works while it is empty and nothing refers to it.
                if (raw.selectFirst(QStringLiteral("SELECT 1 FROM %1").arg(quoteIdentifier(table->sqlName))))
                    throw;
                raw.execute(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(table->sqlName)));
                raw.execute(definitionAt(*table, version).createTableSql());
                break;
            }
        }
    }
}

}  // namespace

void makeOldDatabaseFile(const QString& path, int version)
{
    if (version < 1 || version >= SchemaMigrator::kSchemaVersion)
        throw std::invalid_argument("an older file is of a version from 1 to the one before the current");
    SqlConnection raw(path);
    Transaction transaction(raw);
    for (const TableDef* table : allTableDefinitions()) {
        if (table->createdInStep == 1)
            raw.execute(definitionAt(*table, 1).createTableSql());
    }
    if (version > 1)
        SchemaMigrator(tables()).onUpgrade(raw, 1, version);
    takeAwayLaterColumns(raw, version);
    raw.setUserVersion(version);
    transaction.commit();
}

}  // namespace virav::test
