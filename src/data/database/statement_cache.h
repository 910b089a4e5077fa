#pragma once

#include <QHash>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace virav {

// Prepared statements of one connection kept for reuse, keyed by their SQL text. Bulk work runs
// the same few INSERT and UPDATE texts thousands of times; preparing each once saves most of a
// row's cost. A statement in use (a nested read of the same text) is never handed out twice: the
// second user gets a statement of its own. The cache finalizes everything it holds when it dies,
// which must happen before the connection closes.
class StatementCache {
public:
    explicit StatementCache(sqlite3* db) : db_(db) {}
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // A prepared statement for sql, marked in use; nullptr with the SQLite code in code on failure.
    // owned tells whether the caller must finalize it (not cached) or give it back.
    sqlite3_stmt* acquire(const QByteArray& sql, int& code, const char** tail, bool& owned);
    // Resets a statement from acquire() and makes it available again.
    void release(const QByteArray& sql, sqlite3_stmt* statement);

private:
    // Texts with formatted values (IN lists of varying length, PRAGMA values) would fill the cache
    // without ever being reused; past this many entries the idle ones are dropped.
    static constexpr int kCapacity = 256;

    struct Entry {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    void dropIdle();

    sqlite3* db_;
    QHash<QByteArray, Entry> entries_;
};

}  // namespace virav
