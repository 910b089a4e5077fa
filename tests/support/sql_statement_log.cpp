/*
 * Hooks SQLite's statement trace on the database's connection for as long as the object lives. The
 * constructor installs onStatement with this as context, each traced statement appends its SQL
 * under the mutex, and the destructor removes the hook. The queries copy or scan the list under
 * the same lock, because the trace callback runs on whichever thread executes the statement.
 */
#include "support/sql_statement_log.h"

#include <sqlite3.h>

namespace virav::test {

SqlStatementLog::SqlStatementLog(AppDatabase& database) : database_(database)
{
    database_.runAndWait(
        [this](SqlConnection& c) { sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, &onStatement, this); });
}

SqlStatementLog::~SqlStatementLog()
{
    // The hook must be gone before the object is, because the callback holds a raw pointer to it.
    database_.runAndWait([](SqlConnection& c) { sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr); });
}

int SqlStatementLog::onStatement(unsigned, void* self, void* statement, void*)
{
    auto* log = static_cast<SqlStatementLog*>(self);
    // sqlite3_sql gives the text as prepared, with placeholders and not bound values.
    const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    std::lock_guard lock(log->mutex_);
    log->statements_ << sql;
    return 0;
}

int SqlStatementLog::count(QStringView fragment) const
{
    std::lock_guard lock(mutex_);
    int matches = 0;
    for (const QString& sql : statements_)
        matches += sql.contains(fragment) ? 1 : 0;
    return matches;
}

QStringList SqlStatementLog::statements() const
{
    std::lock_guard lock(mutex_);
    return statements_;
}

qsizetype SqlStatementLog::indexOf(QStringView fragment) const
{
    std::lock_guard lock(mutex_);
    for (qsizetype i = 0; i < statements_.size(); ++i) {
        if (statements_.at(i).contains(fragment))
            return i;
    }
    return -1;
}

void SqlStatementLog::clear()
{
    std::lock_guard lock(mutex_);
    statements_.clear();
}

}  // namespace virav::test
