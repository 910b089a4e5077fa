#include "data/database/table_change_tracker.h"

#include <cstring>
#include <utility>

#include <sqlite3.h>

namespace virav {

TableChangeTracker::TableChangeTracker(sqlite3* db) : db_(db)
{
    sqlite3_update_hook(db_, &TableChangeTracker::onRowChanged, this);
    sqlite3_commit_hook(db_, &TableChangeTracker::onCommit, this);
    sqlite3_rollback_hook(db_, &TableChangeTracker::onRollback, this);
    sqlite3_set_authorizer(db_, &TableChangeTracker::authorize, this);
}

TableChangeTracker::~TableChangeTracker()
{
    sqlite3_update_hook(db_, nullptr, nullptr);
    sqlite3_commit_hook(db_, nullptr, nullptr);
    sqlite3_rollback_hook(db_, nullptr, nullptr);
    sqlite3_set_authorizer(db_, nullptr, nullptr);
}

QSet<QString> TableChangeTracker::takeCommitted()
{
    return std::exchange(committed_, {});
}

void TableChangeTracker::noteTable(const char* database, const char* table)
{
    if (lastTable_ == table)
        return;
    if (std::strcmp(database, "main") != 0)
        return;  // temporary tables are scratch space of one job
    lastTable_ = table;
    pending_.insert(QString::fromUtf8(lastTable_));
}

void TableChangeTracker::onRowChanged(void* self, int, const char* database, const char* table, long long)
{
    static_cast<TableChangeTracker*>(self)->noteTable(database, table);
}

int TableChangeTracker::onCommit(void* self)
{
    auto& tracker = *static_cast<TableChangeTracker*>(self);
    tracker.committed_.unite(tracker.pending_);
    tracker.pending_.clear();
    tracker.lastTable_.clear();
    return 0;  // let the commit go ahead
}

void TableChangeTracker::onRollback(void* self)
{
    auto& tracker = *static_cast<TableChangeTracker*>(self);
    tracker.pending_.clear();
    tracker.lastTable_.clear();
}

int TableChangeTracker::authorize(void* self, int action, const char* table, const char*, const char*, const char*)
{
    return static_cast<TableChangeTracker*>(self)->authorize(action, table);
}

int TableChangeTracker::authorize(int action, const char* table)
{
    // The delete check of a drop comes right after its drop check.
    const QByteArray dropping = std::exchange(dropping_, {});
    if (action == SQLITE_DROP_TABLE || action == SQLITE_DROP_TEMP_TABLE || action == SQLITE_DROP_VTABLE) {
        dropping_ = table;
        return SQLITE_OK;
    }
    // IGNORE on a DELETE from a stored table still deletes every row, one at a time, so the row hook
    // sees them. SQLite's own tables are left alone: dropping an index deletes from its schema table.
    const bool storedTable = table && std::strncmp(table, "sqlite_", 7) != 0;
    const bool droppedTable = !dropping.isEmpty() && dropping == table;
    return action == SQLITE_DELETE && storedTable && !droppedTable ? SQLITE_IGNORE : SQLITE_OK;
}

}  // namespace virav
