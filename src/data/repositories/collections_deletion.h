#pragma once

#include <QDateTime>

#include <functional>

namespace virav {

class SqlConnection;

// Removes every live collection account with its whole history: activities, payments,
// arrangements and field visits. The rows are marked deleted at the given time and pending, so the
// removal reaches every PC that synchronises, as any other deletion does; rows deleted before keep
// their own time. A removed row keeps only what its removal needs to travel (see RemovedRows): the
// debtors' details and the amounts are blanked. Skip-trace logs never leave this PC, so they go outright. Clients, their
// assignments, field configurations and column maps, the templates and the settings stay.
//
// The per-day figures and the search index are emptied in one statement each instead of row by
// row through their triggers, which are taken away for the marking; so are the indexes keyed on
// what the marking writes, made anew from the marked rows once a table is done. Everything belongs
// to the caller's transaction, so a failure before its commit leaves every row, trigger, index and
// figure as it was.
class CollectionsDeletion {
public:
    CollectionsDeletion() = delete;

    // (work done so far, work in all), after each step of the marking and each index made again.
    // Marking a row counts one, making an index counts the rows of its table.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // Call it inside a transaction. Returns the number of accounts it removed.
    static qint64 deleteAll(SqlConnection& connection, const QDateTime& now, const Progress& progress = {});
    // The accounts deleteAll would remove now.
    static qint64 liveAccounts(SqlConnection& connection);
};

}  // namespace virav
