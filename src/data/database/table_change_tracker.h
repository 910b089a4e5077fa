#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

struct sqlite3;

namespace virav {

// Which tables the committed transactions of one connection changed. Rows written by a transaction
// that rolls back do not count; a statement outside any transaction commits on its own.
//
// Every DELETE runs row by row (SQLite's truncate shortcut would bypass the row hook), which costs a
// little on whole-table deletes and keeps "DELETE FROM t" from going unseen. A DROP TABLE is let
// through as it asks: SQLite checks it as a delete from the table too, and skips the drop without
// a word when that check is ignored. Dropping a table reports no rows.
class TableChangeTracker {
public:
    explicit TableChangeTracker(sqlite3* db);
    ~TableChangeTracker();
    TableChangeTracker(const TableChangeTracker&) = delete;
    TableChangeTracker& operator=(const TableChangeTracker&) = delete;

    // The tables changed by what committed since the last call; empties the set.
    QSet<QString> takeCommitted();

private:
    static void onRowChanged(void* self, int operation, const char* database, const char* table, long long rowId);
    static int onCommit(void* self);
    static void onRollback(void* self);
    static int authorize(void* self, int action, const char* first, const char* second, const char* database,
                         const char* trigger);
    int authorize(int action, const char* table);

    void noteTable(const char* database, const char* table);

    sqlite3* db_;
    QSet<QString> pending_;    // the open transaction's
    QSet<QString> committed_;  // not yet taken
    // Bulk writes hit the same table hundreds of thousands of times in a row: a repeat costs one
    // comparison instead of a hash and a copy.
    QByteArray lastTable_;
    // The table of the DROP TABLE being prepared, whose delete check follows its drop check.
    QByteArray dropping_;
};

}  // namespace virav
