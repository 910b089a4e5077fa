#include "support/sql_floor.h"
#include "support/event_waits.h"

#include "data/database/app_database.h"

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace virav::bench {
namespace {

// Only reads are replayed: a write would change the file under the application's measurements,
// and transaction statements carry no work of their own.
int onStatementStarted(unsigned type, void* context, void* statement, void* text)
{
    if (type != SQLITE_TRACE_STMT)
        return 0;
    const char* sql = static_cast<const char*>(text);
    // Statements of a trigger arrive as comments.
    if (sql && sql[0] == '-' && sql[1] == '-')
        return 0;
    auto* stmt = static_cast<sqlite3_stmt*>(statement);
    if (!sqlite3_stmt_readonly(stmt))
        return 0;
    char* expanded = sqlite3_expanded_sql(stmt);
    if (!expanded)
        return 0;
    QByteArray full(expanded);
    sqlite3_free(expanded);
    const QByteArray head = full.trimmed().left(6).toUpper();
    if (head.startsWith("SELECT") || head.startsWith("WITH"))
        static_cast<SqlFloor*>(context)->take(std::move(full));
    return 0;
}

}  // namespace

SqlFloor::SqlFloor(AppDatabase& database) : database_(database)
{
    runJob(database_,
           [this](SqlConnection& c) { sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, &onStatementStarted, this); });
    const QByteArray path = database_.filePath().toUtf8();
    if (sqlite3_open_v2(path.constData(), &bare_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the database file for the floor");
    // The application's page cache, so that both read the file under the same conditions.
    sqlite3_exec(bare_, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
}

SqlFloor::~SqlFloor()
{
    runJob(database_, [](SqlConnection& c) { sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr); });
    sqlite3_close(bare_);
}

void SqlFloor::take(QByteArray sql)
{
    if (!recording_)
        return;
    const std::lock_guard lock(mutex_);
    taken_.push_back(std::move(sql));
}

std::vector<QByteArray> SqlFloor::record(const std::function<void()>& action)
{
    {
        const std::lock_guard lock(mutex_);
        taken_.clear();
    }
    recording_ = true;
    action();
    // A job still queued behind the action is waited for, so none of its statements is missed.
    runJob(database_, [](SqlConnection&) {});
    recording_ = false;
    const std::lock_guard lock(mutex_);
    return std::move(taken_);
}

Stats SqlFloor::measure(const std::vector<QByteArray>& statements, int runs)
{
    auto runAll = [this, &statements] {
        for (const QByteArray& sql : statements) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(bare_, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
                throw std::runtime_error(std::string("floor statement failed: ") + sqlite3_errmsg(bare_));
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // Each row's columns are read as the application reads them.
                for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
                    if (sqlite3_column_type(stmt, i) == SQLITE_TEXT)
                        sqlite3_column_bytes(stmt, i);
                    else
                        sqlite3_column_int64(stmt, i);
                }
            }
            sqlite3_finalize(stmt);
        }
    };
    return bench::measure(runAll, runs);
}

void printRowWithFloor(const char* what, const Stats& application, const Stats& floor, double aim)
{
    const double ratio = floor.median > 0 ? application.median / floor.median : 0;
    std::printf("  %-52s %9.2f %9.2f   floor %8.2f  %5.1fx   %s\n", what, application.median, application.max,
                floor.median, ratio, application.max <= aim ? "ok" : "ABOVE AIM");
}

}  // namespace virav::bench
