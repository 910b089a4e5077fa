#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace virav {

class SqlConnection;

// Takes away, for one bulk write, indexes of a table that the write would reach in random order,
// and makes them again once it is done. Keeping such an index in step puts each written row on
// some other page of it, in the index's order rather than the table's; SQLite makes an index anew
// from entries it has sorted, at a fraction of that cost. Making one anew reads the whole table, so
// it pays only where the write reaches about as many rows as the table holds.
//
// A unique index always stays, since it decides whether a write is accepted at all, and so does an
// index made by a constraint (it has no statement to make it again). Both the drop and the creation
// belong to the caller's transaction: a failure anywhere before its commit leaves the indexes
// exactly as they were.
class IndexPause {
public:
    // The indexes of the table keyed on any of the columns: those a write setting these columns on
    // most rows would keep moving. An index keyed on none of them stays even where its WHERE clause
    // names one: the pending-rows indexes are keyed on the id, which such a write reaches in order.
    static IndexPause keyedOn(SqlConnection& connection, const QString& table, const QStringList& columns);
    // The named indexes of the table; a name the file does not hold (a file of another build) is
    // simply not paused.
    static IndexPause named(SqlConnection& connection, const QString& table, const QStringList& names);
    // Every index of the table but those whose first key is one of the columns: for a write that
    // brings the table about as many rows as it holds, keeping the indexes it looks rows up by.
    static IndexPause allBut(SqlConnection& connection, const QString& table, const QStringList& leadingColumns);

    IndexPause(IndexPause&&) = default;
    IndexPause(const IndexPause&) = delete;
    IndexPause& operator=(const IndexPause&) = delete;
    IndexPause& operator=(IndexPause&&) = delete;

    qsizetype size() const { return statements_.size(); }
    // The dropped indexes' names and the statements that make them, alike in order.
    const QStringList& names() const { return names_; }
    const QStringList& statements() const { return statements_; }

    // Creates every dropped index again, in its former order, from its own statement, and calls
    // made after each one.
    void restore(const std::function<void()>& made = {});

private:
    // Drops the indexes of the table that the extra condition on m.name picks, keeping their
    // statements; the condition's parameters follow the table's.
    IndexPause(SqlConnection& connection, const QString& table, const QString& nameCondition,
               const QStringList& conditionParams);

    SqlConnection& connection_;
    QStringList names_;
    QStringList statements_;
};

// Ids only grow, so a table's highest id bounds the rows it holds: the measure against which a bulk
// write decides whether making the table's indexes anew costs less than keeping them in step.
qint64 highestRowId(SqlConnection& connection, const QString& table);

}  // namespace virav
