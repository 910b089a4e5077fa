/*
 * Wraps one SQLite connection for the rest of the data layer. Every call of SqlConnection prepares
 * its text through a Statement: taken from the StatementCache when the cache keeps it, otherwise
 * prepared and finalized by the Statement itself. The statement is then bound, stepped to the end
 * and handed back. The typed writes check integrity first, then build INSERT, UPDATE or upsert SQL
 * from the table's column definitions, binding every plain value as a parameter. On synchronised
 * tables, UPDATE adds the stamp rules from ColumnStamps. Transaction brackets such calls with
 * BEGIN IMMEDIATE, or with a savepoint when one is already open.
 */
#include "data/database/sql_connection.h"

#include "data/database/column_stamps.h"
#include "data/database/sqlite_library.h"
#include "data/database/statement_cache.h"
#include "data/database/table_change_tracker.h"

#include "data/database/app_database_manager.h"
#include "tables/app_tables.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

namespace virav {
namespace {

// With a handle, the connection's own message and extended code are used; without one, only the
// code can be described.
[[noreturn]] void throwSqlite(sqlite3* db, int code)
{
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    throw DatabaseError(message, db ? sqlite3_extended_errcode(db) : code);
}

// Maps the stored type to a SqlValue. A BLOB comes back as a QString built from its bytes read as
// UTF-8. NULL gives the empty SqlValue. The text pointer is fetched before the byte count, so the
// count matches that text.
SqlValue readColumn(sqlite3_stmt* statement, int index)
{
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, index);
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, index));
    }
    default:
        return {};
    }
}

// The SQL for one column value: "?" with the value bound, or the expression's own text.
QString valueSql(const ColumnValue& value, SqlParams& params)
{
    // An expression adds no parameter, so params grows only for values that get a "?", keeping
    // placeholders and parameters in the same order.
    if (value.isExpression())
        return std::get<SqlExpression>(value.value).sql;
    params.push_back(std::get<SqlValue>(value.value));
    return QStringLiteral("?");
}

// A time given for updated_at of a synchronised row: every local change stamps its rows through
// here, so that each lands later than the copy it replaces (see laterStampSql). An expression is
// written as its caller built it; the pull writes the sender's stamps by its own statements.
bool stampsLocalChange(const TableDef& table, const ColumnValue& value)
{
    // For example, a row setting updated_at to a bound time on a synchronised table qualifies; a
    // NULL, an expression or an unsynchronised table does not.
    return !value.isExpression() && !value.isNullValue() && value.column->sqlName == u"updated_at" &&
           table.isSynchronised();
}

// The assignment that gives a local edit's stamp to each column it changes (see ColumnStamps).
// Every expression of an UPDATE reads the row as it was, so the stamp is the one written to
// updated_at and "changed" compares with the stored value.
QString columnStampsSql(const ColumnValues& values, const ColumnValue& stamp, SqlParams& params)
{
    // The parameters go in the order the SQL names them: the stamp first.
    const QString stampSql = laterStampSql(valueSql(stamp, params));
    // Each stamped column yields "col IS NOT (value)". IS NOT counts NULL to NULL as unchanged and
    // NULL to 5 as changed. Its value is bound after the stamp.
    std::vector<ColumnStamps::Write> writes;
    for (const ColumnValue& value : values) {
        if (!ColumnStamps::stamps(*value.column))
            continue;
        const QString column = quoteIdentifier(value.column->sqlName);
        writes.push_back(
            {value.column->sqlName, QStringLiteral("%1 IS NOT (%2)").arg(column, valueSql(value, params))});
    }
    return ColumnStamps::assignmentSql(stampSql, writes);
}

}  // namespace

// ---------------------------------------------------------------- Statement

Statement::Statement(sqlite3* db, const QString& sql, StatementCache* cache)
    : db_(db),
      cache_(cache),
      sql_(sql.toUtf8())
{
    const char* tail = nullptr;
    int code = SQLITE_OK;
    // Starts true, so without a cache the destructor finalizes the statement.
    bool owned = true;
    if (cache_)
        statement_ = cache_->acquire(sql_, code, &tail, owned);
    else
        code = sqlite3_prepare_v2(db_, sql_.constData(), int(sql_.size()), &statement_, &tail);
    // An owned statement means the cache holds no copy of it; clearing cache_ makes the destructor
    // finalize it rather than release it.
    if (owned)
        cache_ = nullptr;  // not kept: finalized like any other
    // On failure statement_ may be null, which sqlite3_finalize accepts.
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement_);
        throwSqlite(db_, code);
    }
    // Text holding only whitespace or comments prepares to a null statement with SQLITE_OK.
    if (!statement_)
        throw DatabaseError(QStringLiteral("Empty SQL statement."));
    // tail points past the first statement, including its semicolon. "SELECT 1; " passes; "SELECT
    // 1; SELECT 2" throws.
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(statement_);
        throw DatabaseError(QStringLiteral("Only one SQL statement can run at a time."));
    }
}

// A cached statement goes back under its text for the next Statement with the same SQL.
Statement::~Statement()
{
    if (cache_)
        cache_->release(sql_, statement_);
    else
        sqlite3_finalize(statement_);
}

void Statement::bind(const SqlParams& params)
{
    // The count is checked before anything is bound. For example, "id = ?" with two values throws.
    if (int(params.size()) != sqlite3_bind_parameter_count(statement_))
        throw DatabaseError(QStringLiteral("The statement takes %1 parameters, %2 given.")
                                .arg(sqlite3_bind_parameter_count(statement_))
                                .arg(params.size()));
    for (int i = 0; i < int(params.size()); ++i) {
        const SqlValue& param = params[i];
        int code = SQLITE_OK;
        if (const auto* integer = std::get_if<qint64>(&param)) {
            code = sqlite3_bind_int64(statement_, i + 1, *integer);
        } else if (const auto* real = std::get_if<double>(&param)) {
            code = sqlite3_bind_double(statement_, i + 1, *real);
        } else if (const auto* text = std::get_if<QString>(&param)) {
            // utf8 dies at the end of this block; SQLITE_TRANSIENT makes SQLite copy the bytes
            // first.
            const QByteArray utf8 = text->toUtf8();
            code = sqlite3_bind_text(statement_, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else {
            // Every other alternative of SqlValue, the empty one, binds NULL.
            code = sqlite3_bind_null(statement_, i + 1);
        }
        if (code != SQLITE_OK)
            throwSqlite(db_, code);
    }
}

// fail() reads the connection's latest error code and message.
void Statement::bindInteger(int index, qint64 value)
{
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK)
        fail();
}

void Statement::bindReal(int index, double value)
{
    if (sqlite3_bind_double(statement_, index, value) != SQLITE_OK)
        fail();
}

void Statement::bindText(int index, QByteArrayView utf8)
{
    // A null pointer would bind NULL; an empty text must stay a text.
    const char* bytes = utf8.data() ? utf8.data() : "";
    // With SQLITE_TRANSIENT, SQLite keeps its own copy, so the caller's buffer may change once
    // this returns.
    if (sqlite3_bind_text64(statement_, index, bytes, sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK)
        fail();
}

void Statement::bindNull(int index)
{
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK)
        fail();
}

// Resetting and then clearing means the next run starts with every parameter NULL until bound
// again.
void Statement::reset()
{
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

// After false, the statement must be reset before it can run again.
bool Statement::step()
{
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // fail() never returns, so the function needs no value here.
    fail();
}

void Statement::fail() const
{
    throwSqlite(db_, sqlite3_errcode(db_));
}

// Column names are read once per Statement and shared by every row it yields; only the values are
// copied per row.
ResultRow Statement::row()
{
    const int count = sqlite3_column_count(statement_);
    if (!columns_) {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QString::fromUtf8(sqlite3_column_name(statement_, i));
        columns_ = std::make_shared<const ResultColumns>(names);
    }
    std::vector<SqlValue> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.push_back(readColumn(statement_, i));
    return ResultRow(columns_, std::move(values));
}

// ---------------------------------------------------------------- RowView

RowView::Type RowView::type(int column) const
{
    // Reading a value may convert it (text read as integer), so callers ask the type first.
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_TEXT:
        return Type::Text;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Null;
    }
}

bool RowView::isNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

qint64 RowView::integer(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

QByteArrayView RowView::utf8(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The view stays valid only until the next step or reset of the statement.
    return text ? QByteArrayView(text, sqlite3_column_bytes(statement_, column)) : QByteArrayView();
}

// ---------------------------------------------------------------- SqlConnection

SqlConnection::SqlConnection(const QString& path, const AppTables* tables) : tables_(tables)
{
    prepareSqliteLibrary();
    const QByteArray utf8 = path.toUtf8();
    // SQLITE_OPEN_CREATE makes a missing file; an existing one opens as it is.
    const int code = sqlite3_open_v2(utf8.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        // A failed open can still leave a handle, which must be closed; the message is read before
        // closing.
        const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError(QStringLiteral("Cannot open the database %1: %2").arg(path, message), code);
    }
    // SQLite falls back to reading a file it may not write, and says so only at the first write.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        sqlite3_close(db_);
        db_ = nullptr;
        const QFileInfo file(path);
        throw DatabaseError(
            QStringLiteral("The database file %1 cannot be written to. Check the permissions of the "
                           "file and of its folder %2.")
                .arg(QDir::toNativeSeparators(file.absoluteFilePath()), QDir::toNativeSeparators(file.absolutePath())),
            SQLITE_READONLY);
    }
    // Extended codes let DatabaseError tell SQLITE_CONSTRAINT_UNIQUE from other constraint
    // failures.
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to 5000 ms for another connection's lock before a statement fails with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
    // Bulk work (imports, distribution) touches the account indexes all over; with the default
    // 2 MiB page cache each transaction keeps re-reading and spilling the same pages.
    sqlite3_exec(db_, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    // The negative cache_size above counts KiB: -65536 is 64 MiB. The stamp function is registered
    // before any statement that calls it can be prepared.
    ColumnStamps::registerFunction(db_);
    statements_ = std::make_unique<StatementCache>(db_);
    changes_ = std::make_unique<TableChangeTracker>(db_);
}

SqlConnection::~SqlConnection()
{
    // Cache and tracker both use db_, so they go first; sqlite3_close_v2 still defers closing
    // while any statement stays unfinalized.
    changes_.reset();
    statements_.reset();  // its statements go before the connection
    sqlite3_close_v2(db_);
}

// Steps to SQLITE_DONE, discarding any rows, so a statement with RETURNING still runs in full.
void SqlConnection::execute(const QString& sql, const SqlParams& params)
{
    Statement statement(db_, sql, statements_.get());
    statement.bind(params);
    while (statement.step()) {
    }
}

std::vector<ResultRow> SqlConnection::select(const QString& sql, const SqlParams& params)
{
    std::vector<ResultRow> rows;
    forEachRow(sql, params, [&rows](const ResultRow& row) { rows.push_back(row); });
    return rows;
}

// Only the first row is read; the statement is reset or finalized as the Statement ends.
std::optional<ResultRow> SqlConnection::selectFirst(const QString& sql, const SqlParams& params)
{
    Statement statement(db_, sql, statements_.get());
    statement.bind(params);
    if (statement.step())
        return statement.row();
    return std::nullopt;
}

void SqlConnection::forEachRow(const QString& sql, const SqlParams& params,
                               const std::function<void(const ResultRow&)>& onRow)
{
    Statement statement(db_, sql, statements_.get());
    statement.bind(params);
    while (statement.step())
        onRow(statement.row());
}

// The RowView handed to onRow must not be kept past the callback: the next step replaces its
// values.
void SqlConnection::scanRows(const QString& sql, const SqlParams& params,
                             const std::function<void(const RowView&)>& onRow)
{
    Statement statement(db_, sql, statements_.get());
    statement.bind(params);
    while (statement.step())
        onRow(statement.view());
}

// The rowid of the latest successful INSERT on this connection, whichever call made it.
qint64 SqlConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(db_);
}

int SqlConnection::changes() const
{
    return sqlite3_changes(db_);
}

bool SqlConnection::inTransaction() const
{
    // Autocommit off means a BEGIN or SAVEPOINT is open.
    return sqlite3_get_autocommit(db_) == 0;
}

int SqlConnection::userVersion()
{
    const auto row = selectFirst(QStringLiteral("PRAGMA user_version"));
    return row ? int(row->integer(row->columnNames().front()).value_or(0)) : 0;
}

void SqlConnection::setUserVersion(int version)
{
    // PRAGMA takes no bound parameters; the value is an integer formatted here.
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

QSet<QString> SqlConnection::takeCommittedChanges()
{
    return changes_->takeCommitted();
}

AppDatabaseManager SqlConnection::managers()
{
    // Connections opened without table objects cannot build managers.
    if (!tables_)
        throw DatabaseError(QStringLiteral("This connection has no table objects."));
    return AppDatabaseManager(*this, *tables_);
}

qint64 SqlConnection::insertValues(const TableDef& table, const ColumnValues& values, const RowText& rowText)
{
    // rowText runs only on failure, so the row is turned into text only for the error.
    if (auto failures = validateIntegrity(table, values, true); !failures.empty())
        throw InvalidDataError(rowText(), failures);
    // "INSERT INTO t () VALUES ()" is not valid SQL, so an empty row uses DEFAULT VALUES.
    if (values.empty()) {
        execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table.sqlName)));
        return lastInsertRowId();
    }
    QStringList names;
    QStringList sqlValues;
    SqlParams params;
    for (const ColumnValue& value : values) {
        names << quoteIdentifier(value.column->sqlName);
        sqlValues << valueSql(value, params);
    }
    execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoteIdentifier(table.sqlName), names.join(QStringLiteral(", ")),
                     sqlValues.join(QStringLiteral(", "))),
            params);
    return lastInsertRowId();
}

int SqlConnection::updateValues(const TableDef& table, const ColumnValues& values, const QString& whereSql,
                                const SqlParams& whereParams, const RowText& rowText)
{
    if (auto failures = validateIntegrity(table, values, false); !failures.empty())
        throw InvalidDataError(rowText(), failures);
    // An empty update still passes validation but sends no SQL and reports 0 rows.
    if (values.empty())
        return 0;
    QStringList assignments;
    SqlParams params;
    const ColumnValue* localStamp = nullptr;
    for (const ColumnValue& value : values) {
        QString sql = valueSql(value, params);
        // For example, with values {name, updated_at = T} on a synchronised table, updated_at's
        // "?" is wrapped by laterStampSql, and localStamp points at that value.
        if (stampsLocalChange(table, value)) {
            sql = laterStampSql(sql);
            localStamp = &value;
        }
        assignments << quoteIdentifier(value.column->sqlName) + QStringLiteral(" = ") + sql;
    }
    // The column stamps come last in SET, so their parameters follow those of every assignment
    // before them.
    if (localStamp && ColumnStamps::keptBy(table))
        assignments << columnStampsSql(values, *localStamp, params);
    // WHERE follows SET in the text, so its parameters go after all of SET's.
    params.insert(params.end(), whereParams.begin(), whereParams.end());
    QString sql =
        QStringLiteral("UPDATE %1 SET %2").arg(quoteIdentifier(table.sqlName), assignments.join(QStringLiteral(", ")));
    // An empty whereSql updates every row of the table.
    if (!whereSql.isEmpty())
        sql += QStringLiteral(" WHERE ") + whereSql;
    execute(sql, params);
    return changes();
}

void SqlConnection::upsertValues(const TableDef& table, const ColumnValues& values, const RowText& rowText)
{
    if (auto failures = validateIntegrity(table, values, true); !failures.empty())
        throw InvalidDataError(rowText(), failures);
    QStringList names;
    QStringList sqlValues;
    QStringList assignments;
    SqlParams params;
    // Compares addresses: a value's column must be the table definition's own ColumnDef object to
    // count as a key.
    auto isKey = [&table](const ColumnDef* column) {
        for (int index : table.primaryKey) {
            if (&table.columns[index] == column)
                return true;
        }
        return false;
    };
    for (const ColumnValue& value : values) {
        const QString name = quoteIdentifier(value.column->sqlName);
        names << name;
        sqlValues << valueSql(value, params);
        // excluded.name is the value this INSERT proposed; key columns stay out of SET because
        // they matched.
        if (!isKey(value.column))
            assignments << name + QStringLiteral(" = excluded.") + name;
    }
    QStringList keyNames;
    for (int index : table.primaryKey)
        keyNames << quoteIdentifier(table.columns[index].sqlName);
    // A row holding only key columns, e.g. key (a, b) with values a and b, has nothing to
    // overwrite, so a duplicate is ignored.
    const QString onConflict = assignments.isEmpty()
                                   ? QStringLiteral("DO NOTHING")
                                   : QStringLiteral("DO UPDATE SET ") + assignments.join(QStringLiteral(", "));
    execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) %5")
                .arg(quoteIdentifier(table.sqlName), names.join(QStringLiteral(", ")),
                     sqlValues.join(QStringLiteral(", ")), keyNames.join(QStringLiteral(", ")), onConflict),
            params);
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(SqlConnection& connection) : connection_(connection)
{
    // Open transaction: this one becomes a savepoint inside it.
    if (connection_.inTransaction()) {
        // SQLite resolves a repeated savepoint name to the innermost one.
        savepoint_ = QStringLiteral("nested_transaction");
        connection_.execute(QStringLiteral("SAVEPOINT ") + savepoint_);
    } else {
        // IMMEDIATE takes the write lock at BEGIN, so waiting on another writer happens there,
        // under the busy timeout, not at a later write.
        connection_.execute(QStringLiteral("BEGIN IMMEDIATE"));
    }
}

Transaction::~Transaction()
{
    // After commit() there is nothing to undo.
    if (done_)
        return;
    try {
        if (savepoint_.isEmpty()) {
            connection_.execute(QStringLiteral("ROLLBACK"));
        } else {
            // ROLLBACK TO undoes the savepoint's work but leaves it open; RELEASE then removes it,
            // and the outer transaction continues.
            connection_.execute(QStringLiteral("ROLLBACK TO ") + savepoint_);
            connection_.execute(QStringLiteral("RELEASE ") + savepoint_);
        }
    } catch (const DatabaseError&) {
        // SQLite may already have rolled back after the failure that brought us here.
    }
}

void Transaction::commit()
{
    // Should COMMIT or RELEASE throw, done_ stays false and the destructor rolls back.
    connection_.execute(savepoint_.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + savepoint_);
    done_ = true;
}

}  // namespace virav
