#pragma once

#include <QStringList>

namespace virav {

class SqlConnection;

// Takes away, while an import adds many accounts, the indexes of the accounts table that the new
// rows would reach in random order, and makes them again once the accounts are in. SQLite fills an
// index it creates from rows it has sorted, while keeping one in step puts each new row on some
// other page; with a dozen indexes the pages no longer stay in the cache. Making an index anew reads
// the whole table, so it pays once the import adds about as many accounts as the table held.
//
// Both the drop and the creation belong to the caller's transaction: a failure anywhere before its
// commit leaves the indexes exactly as they were.
class MasterlistIndexPause {
public:
    // Drops those indexes, keeping the statements that made them. Call it inside a transaction.
    explicit MasterlistIndexPause(SqlConnection& connection);
    MasterlistIndexPause(const MasterlistIndexPause&) = delete;
    MasterlistIndexPause& operator=(const MasterlistIndexPause&) = delete;

    // Creates every dropped index again, in its former order, from its own statement.
    void restore();

private:
    SqlConnection& connection_;
    QStringList statements_;
};

}  // namespace virav
