/*
 * Keeps one connection's prepared statements for reuse. acquire() hands back an idle cached
 * statement, or prepares a new one and caches it when its text is new and whole. release() resets
 * a statement and marks its entry idle. A statement whose entry was evicted while it was out is
 * finalized on release instead.
 */
#include "data/database/statement_cache.h"

#include <sqlite3.h>

namespace virav {

StatementCache::~StatementCache()
{
    for (const Entry& entry : std::as_const(entries_))
        sqlite3_finalize(entry.statement);
}

sqlite3_stmt* StatementCache::acquire(const QByteArray& sql, int& code, const char** tail, bool& owned)
{
    if (auto it = entries_.find(sql); it != entries_.end() && !it->inUse) {
        it->inUse = true;
        owned = false;
        code = SQLITE_OK;
        *tail = nullptr;
        return it->statement;
    }
    // False when the text is cached but in use: the second user gets an uncached, caller-owned
    // statement.
    const bool cacheIt = !entries_.contains(sql);
    sqlite3_stmt* statement = nullptr;
    code = sqlite3_prepare_v3(db_, sql.constData(), int(sql.size()), cacheIt ? SQLITE_PREPARE_PERSISTENT : 0,
                              &statement, tail);
    owned = true;
    if (code != SQLITE_OK || !statement || !cacheIt)
        return statement;
    // Only a single whole statement is worth keeping; the caller refuses anything else.
    if (*tail && QByteArray(*tail).trimmed().size() > 0)
        return statement;
    // Eviction spares entries in use, so the cache may still exceed kCapacity.
    if (entries_.size() >= kCapacity)
        dropIdle();
    entries_.insert(sql, Entry{statement, true});
    owned = false;
    return statement;
}

void StatementCache::release(const QByteArray& sql, sqlite3_stmt* statement)
{
    // Reset first, so the next acquire starts with no pending step or bound values.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (auto it = entries_.find(sql); it != entries_.end() && it->statement == statement)
        it->inUse = false;
    else
        sqlite3_finalize(statement);  // dropped from the cache while in use
}

void StatementCache::dropIdle()
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->inUse) {
            ++it;
            continue;
        }
        sqlite3_finalize(it->statement);
        it = entries_.erase(it);
    }
}

}  // namespace virav
