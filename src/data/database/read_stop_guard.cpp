/*
 * Lets a running SQLite read be cut short: the guard installs a progress handler that looks at the
 * ReadStop every kStepsBetweenLooks steps, and its destructor removes it, so later statements on
 * the connection run uninterrupted.
 */
#include "data/database/read_stop_guard.h"

#include "data/database/sql_connection.h"
#include "tables/database_error.h"

#include <sqlite3.h>

namespace virav {
namespace {

int readStopRequested(void* stop)
{
    // Non-zero makes SQLite end the running statement with SQLITE_INTERRUPT.
    return static_cast<const ReadStop*>(stop)->requested() ? 1 : 0;
}

}  // namespace

void ReadStopGuard::giveUpIfRequested(const ReadStop& stop)
{
    if (stop.requested())
        throw DatabaseError(QStringLiteral("The read was no longer wanted."), SQLITE_INTERRUPT);
}

ReadStopGuard::ReadStopGuard(SqlConnection& connection, ReadStop stop) : connection_(connection), stop_(std::move(stop))
{
    giveUpIfRequested(stop_);
    // The handler gets a pointer to the guard's own stop_, which is one reason the guard cannot be
    // copied.
    sqlite3_progress_handler(connection_.handle(), kStepsBetweenLooks, readStopRequested, &stop_);
}

ReadStopGuard::~ReadStopGuard()
{
    sqlite3_progress_handler(connection_.handle(), 0, nullptr, nullptr);
}

}  // namespace virav
