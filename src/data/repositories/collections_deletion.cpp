#include "data/repositories/collections_deletion.h"

#include "data/database/account_search_index.h"
#include "data/database/activity_day_figures.h"
#include "data/database/index_pause.h"
#include "data/database/removed_rows.h"
#include "data/database/sql_connection.h"
#include "tables/app_tables.h"
#include "tables/schema_types.h"

#include <QStringList>

#include <stdexcept>
#include <vector>

namespace virav {
namespace {

// Rows marked per statement: small enough that progress moves every fraction of a second on a
// portfolio of millions of activities, large enough that the statements cost nothing extra.
constexpr qint64 kIdsPerStep = 100000;

// The synchronised history of an account, children before the accounts themselves, so that a
// failure part-way never leaves history pointing at a removed account.
const QStringList& markedTables()
{
    static const QStringList tables{
        QStringLiteral("field_visits"),        QStringLiteral("payment_arrangements"),
        QStringLiteral("collection_payments"), QStringLiteral("collection_activities"),
        QStringLiteral("collection_accounts"),
    };
    return tables;
}

const TableDef& definitionOf(const QString& table)
{
    for (const TableDef* definition : allTableDefinitions()) {
        if (definition->sqlName == table)
            return *definition;
    }
    throw std::logic_error("the removal names an unknown table: " + table.toStdString());
}

// What the marking writes on every row it reaches: the removal, and the blanks of what a removed
// row no longer keeps.
QStringList markedColumns(const QString& table)
{
    return QStringList{QStringLiteral("deleted_at"), QStringLiteral("updated_at"), QStringLiteral("sync_status")} +
           RemovedRows::blankedColumns(definitionOf(table));
}

struct IdSpan {
    qint64 first = 0;
    qint64 last = -1;
    qint64 size() const { return last - first + 1; }
};

// Read from the ends of each table's b-tree, where counting the live rows would read all of them.
IdSpan idSpanOf(SqlConnection& connection, const QString& table)
{
    const auto row = connection.selectFirst(QStringLiteral("SELECT MIN(id) AS first, MAX(id) AS last FROM ") + table);
    IdSpan span;
    if (row && row->integer(u"first")) {
        span.first = *row->integer(u"first");
        span.last = row->integer(u"last").value_or(span.first);
    }
    return span;
}

QString markStatement(const QString& table)
{
    // The debtor's details and the amounts do not travel with the removal, nor stay here (a removed
    // account also gives up its dialer token, so a result file of an older calling list cannot log
    // calls on it). Stamped past each row's own stamp, like every local change: a row written while
    // a clock ran ahead would otherwise outrank its removal on the other PCs and stay alive there.
    return QStringLiteral("UPDATE %1 SET deleted_at = ?1, updated_at = %2, sync_status = 'pending', %3"
                          " WHERE id BETWEEN ?2 AND ?3 AND deleted_at IS NULL")
        .arg(table, laterStampSql(QStringLiteral("?1")), RemovedRows::blankingSql(definitionOf(table)));
}

// One table's share of the removal: its rows, and the indexes made again once they are marked.
struct TableRemoval {
    QString table;
    IdSpan span;
    IndexPause indexes;

    // Marking a row counts one; making an index anew counts the rows it reads.
    qint64 work() const { return span.size() * (1 + indexes.size()); }
};

}  // namespace

qint64 CollectionsDeletion::liveAccounts(SqlConnection& connection)
{
    const auto row = connection.selectFirst(
        QStringLiteral("SELECT COUNT(*) AS n FROM collection_accounts WHERE deleted_at IS NULL"));
    return row ? row->integer(u"n").value_or(0) : 0;
}

qint64 CollectionsDeletion::deleteAll(SqlConnection& connection, const QDateTime& now, const Progress& progress)
{
    const qint64 removed = liveAccounts(connection);
    // Every live activity leaves, so the day figures become empty; their triggers would take each
    // activity out of its day one by one.
    ActivityDayFigures::suspendTriggers(connection);
    // Blanking the searched fields would note every account for the search index, which is made
    // anew, empty, at the end.
    AccountSearchIndex::suspendUpdateNotes(connection);
    std::vector<TableRemoval> removals;
    removals.reserve(size_t(markedTables().size()));
    qint64 total = 0;
    for (const QString& table : markedTables()) {
        removals.push_back(
            {table, idSpanOf(connection, table), IndexPause::keyedOn(connection, table, markedColumns(table))});
        total += removals.back().work();
    }
    qint64 done = 0;
    if (progress)
        progress(done, total);
    const auto advance = [&](qint64 work) {
        done += work;
        if (progress && work > 0)
            progress(done, total);
    };

    const qint64 time = now.toSecsSinceEpoch();
    for (TableRemoval& removal : removals) {
        const QString sql = markStatement(removal.table);
        const IdSpan& span = removal.span;
        for (qint64 first = span.first; first <= span.last; first += kIdsPerStep) {
            const qint64 last = std::min(span.last, first + kIdsPerStep - 1);
            connection.execute(sql, {time, first, last});
            advance(last - first + 1);
        }
        removal.indexes.restore([&] { advance(span.size()); });
    }
    ActivityDayFigures::resumeTriggersEmpty(connection);
    connection.execute(QStringLiteral("DELETE FROM skiptrace_logs"));
    // A search only ever looks among live accounts, and none is left.
    AccountSearchIndex::forgetAllAccounts(connection);
    return removed;
}

}  // namespace virav
