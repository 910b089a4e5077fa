#pragma once

#include "tables/database_error.h"
#include "tables/integrity.h"
#include "tables/result_row.h"
#include "tables/sql_value.h"

#include <QByteArrayView>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace virav {

class AppTables;
class AppDatabaseManager;

// The current row of a running statement, read in place: no value is copied until asked for, and
// a text is a view of SQLite's own bytes. Valid only inside the scan's callback.
class RowView {
public:
    explicit RowView(sqlite3_stmt* statement) : statement_(statement) {}

    enum class Type { Integer, Real, Text, Blob, Null };

    // The type the column's value is stored with; ask before reading the value, which may convert it.
    Type type(int column) const;
    bool isNull(int column) const;
    qint64 integer(int column) const;       // 0 for NULL
    QByteArrayView utf8(int column) const;  // empty for NULL

private:
    sqlite3_stmt* statement_;
};

class StatementCache;
class TableChangeTracker;

// One prepared statement for the life of the object: finalized at its end, or, when it came from
// a cache, reset and handed back for the next run of the same text.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql, StatementCache* cache = nullptr);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const SqlParams& params);
    // One parameter by position (from 1), straight from the caller's bytes: for loops that bind
    // hundreds of thousands of values and would otherwise convert each through SqlValue.
    void bindInteger(int index, qint64 value);
    void bindReal(int index, double value);
    void bindText(int index, QByteArrayView utf8);
    void bindNull(int index);
    // Runs one step; true while it yields a row.
    bool step();
    // Ready to run again: the bindings are cleared.
    void reset();
    ResultRow row();
    RowView view() const { return RowView(statement_); }

private:
    [[noreturn]] void fail() const;

    sqlite3* db_;
    StatementCache* cache_;
    QByteArray sql_;
    sqlite3_stmt* statement_ = nullptr;
    std::shared_ptr<const ResultColumns> columns_;
};

// The SQLite connection. Only the database worker thread ever holds one.
// Outside values always travel as bound parameters; table and column names in the SQL that this
// class builds come from the schema's own definitions.
class SqlConnection {
public:
    // Opens (creating when missing) the file at path.
    explicit SqlConnection(const QString& path, const AppTables* tables = nullptr);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // One statement with its parameters.
    void execute(const QString& sql, const SqlParams& params = {});
    std::vector<ResultRow> select(const QString& sql, const SqlParams& params = {});
    std::optional<ResultRow> selectFirst(const QString& sql, const SqlParams& params = {});
    void forEachRow(const QString& sql, const SqlParams& params, const std::function<void(const ResultRow&)>& onRow);
    // forEachRow without building rows: for scans of hundreds of thousands of rows that only add up.
    void scanRows(const QString& sql, const SqlParams& params, const std::function<void(const RowView&)>& onRow);

    qint64 lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;
    int userVersion();
    void setUserVersion(int version);

    // Typed writes with the integrity check first; a refused write never reaches SQLite.
    template <class Companion>
    qint64 insert(const Companion& row)
    {
        return insertValues(Companion::Table::definition(), row.toColumns(), [&row] { return row.toString(); });
    }
    // Updates the present columns of the rows selected by whereSql ("id = ?"); returns the rows changed.
    // A time given for updated_at of a synchronised table is a local change's stamp: each row gets
    // that time or, when its stored stamp is not earlier, one second past the stored one.
    template <class Companion>
    int update(const Companion& row, const QString& whereSql, const SqlParams& whereParams)
    {
        return updateValues(Companion::Table::definition(), row.toColumns(), whereSql, whereParams,
                            [&row] { return row.toString(); });
    }
    // Inserts, or overwrites the present columns of the row with the same primary key.
    template <class Companion>
    void insertOrUpdate(const Companion& row)
    {
        upsertValues(Companion::Table::definition(), row.toColumns(), [&row] { return row.toString(); });
    }
    // Reads whole rows of one table: sql selects the table's columns under their own names.
    template <class Row>
    std::vector<Row> selectRows(const QString& sql, const SqlParams& params = {})
    {
        std::vector<Row> rows;
        forEachRow(sql, params, [&rows](const ResultRow& row) { rows.push_back(Row::Table::mapRow(row)); });
        return rows;
    }
    template <class Row>
    std::optional<Row> selectRow(const QString& sql, const SqlParams& params = {})
    {
        if (auto row = selectFirst(sql, params))
            return Row::Table::mapRow(*row);
        return std::nullopt;
    }

    AppDatabaseManager managers();
    sqlite3* handle() const { return db_; }

    // The tables changed by the transactions committed since the last call.
    QSet<QString> takeCommittedChanges();

private:
    using RowText = std::function<QString()>;
    qint64 insertValues(const TableDef& table, const ColumnValues& values, const RowText& rowText);
    int updateValues(const TableDef& table, const ColumnValues& values, const QString& whereSql,
                     const SqlParams& whereParams, const RowText& rowText);
    void upsertValues(const TableDef& table, const ColumnValues& values, const RowText& rowText);

    sqlite3* db_ = nullptr;
    const AppTables* tables_;
    std::unique_ptr<StatementCache> statements_;
    std::unique_ptr<TableChangeTracker> changes_;
};

// A transaction for the life of the object: committed by commit(), rolled back otherwise.
// Nested inside another transaction it becomes a savepoint.
class Transaction {
public:
    explicit Transaction(SqlConnection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    SqlConnection& connection_;
    QString savepoint_;
    bool done_ = false;
};

}  // namespace virav
