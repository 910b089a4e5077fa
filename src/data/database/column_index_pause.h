#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace virav {

class SqlConnection;

// Takes away, while one write sets a few columns on most rows of a table, the indexes keyed on
// those columns, and makes them again once the write is done. Keeping such an index in step takes
// every written row out of its place and puts it in another, in the index's order rather than the
// table's, so each row lands on some other page; SQLite makes an index anew from entries it has
// sorted, at a fraction of that cost. A unique index stays, since it decides whether a write is
// accepted at all, and so does an index keyed on none of the columns even where its WHERE clause
// names one: the pending-rows indexes are keyed on the id, which the write reaches in order.
//
// Both the drop and the creation belong to the caller's transaction: a failure anywhere before its
// commit leaves the indexes exactly as they were.
class ColumnIndexPause {
public:
    // Drops the indexes of the table keyed on any of the columns, keeping the statements that made
    // them. Call it inside a transaction.
    ColumnIndexPause(SqlConnection& connection, const QString& table, const QStringList& columns);
    ColumnIndexPause(ColumnIndexPause&&) = default;
    ColumnIndexPause(const ColumnIndexPause&) = delete;
    ColumnIndexPause& operator=(const ColumnIndexPause&) = delete;
    ColumnIndexPause& operator=(ColumnIndexPause&&) = delete;

    qsizetype size() const { return statements_.size(); }

    // Creates every dropped index again, in its former order, from its own statement, and calls
    // made after each one.
    void restore(const std::function<void()>& made = {});

private:
    SqlConnection& connection_;
    QStringList statements_;
};

}  // namespace virav
