#pragma once

#include "data/database/sql_connection.h"

#include <QString>
#include <QStringList>

namespace virav::test {

// Every row of sqlite_master as "type|name|tbl_name|sql", in the order SQLite stored them.
QStringList sqliteMaster(SqlConnection& connection);

// The shape of each table, independent of column order and of how the schema got there: per
// table its sorted columns (name, type, NOT NULL, default, primary key) and the column lists of
// its unique indexes.
QStringList schemaShape(SqlConnection& connection);

// Every row a query selects, each as its values joined by "|" (NULL for a null).
QStringList selectedRows(SqlConnection& connection, const QString& sql);

// The user tables in creation order.
QStringList tableNames(SqlConnection& connection);

}  // namespace virav::test
