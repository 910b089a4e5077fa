/*
 * Wraps the SQLite C API in owning objects that turn each failing result code into a SqliteError
 * carrying SQLite's message. SqliteFile owns the connection, and statements and transactions
 * borrow it.
 */
#include "sqlite_statement.h"

#include <sqlite3.h>

namespace hub {
namespace {

[[noreturn]] void fail(sqlite3* db)
{
    throw SqliteError(sqlite3_errmsg(db));
}

}  // namespace

SqliteFile::SqliteFile(const QByteArray& path)
{
    if (sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // The handle can be set even when opening fails, so it is closed here; it is null only
        // when allocation failed.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw SqliteError("Cannot open " + path.toStdString() + ": " + message);
    }
    // Calls wait up to five seconds for another connection's lock before failing as busy.
    sqlite3_busy_timeout(db_, 5000);
}

SqliteFile::~SqliteFile()
{
    // The _v2 close defers freeing the connection until unfinalized statements are gone instead of
    // failing.
    sqlite3_close_v2(db_);
}

void SqliteFile::execute(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw SqliteError(text);
    }
}

SqliteStatement::SqliteStatement(const SqliteFile& file, const char* sql) : db_(file.handle())
{
    if (sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr) != SQLITE_OK)
        fail(db_);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(statement_);
}

void SqliteStatement::bind(int index, qint64 value)
{
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK)
        fail(db_);
}

void SqliteStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may die before step.
    if (sqlite3_bind_text(statement_, index, text.data(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_);
}

void SqliteStatement::bindNull(int index)
{
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK)
        fail(db_);
}

bool SqliteStatement::step()
{
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    fail(db_);
}

void SqliteStatement::reset()
{
    sqlite3_reset(statement_);
    // Clearing bindings makes the next run start with every parameter NULL.
    sqlite3_clear_bindings(statement_);
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

QByteArray SqliteStatement::text(int column) const
{
    // The text is fetched before its byte count, as SQLite requires, so the count matches the
    // converted text.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QByteArray(bytes, sqlite3_column_bytes(statement_, column));
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

SqliteTransaction::SqliteTransaction(SqliteFile& file) : file_(file)
{
    // IMMEDIATE takes the write lock now, so a competing writer fails here rather than partway
    // through.
    file_.execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction()
{
    if (!done_) {
        try {
            file_.execute("ROLLBACK");
        } catch (const SqliteError&) {
            // already rolled back by the failure that brought us here
        }
    }
}

void SqliteTransaction::commit()
{
    file_.execute("COMMIT");
    // Set only after COMMIT succeeds, so a failed commit still gets rolled back.
    done_ = true;
}

}  // namespace hub
