/*
 * Pauses the indexes of a pulled page's large tables, and the search-note and day-figure triggers
 * for the page's length.
 */
#include "data/repositories/pulled_page_pause.h"

#include "core/sync/sync_rows.h"
#include "data/database/account_search_index.h"
#include "data/database/activity_day_figures.h"
#include "data/database/index_pause.h"
#include "data/database/paused_indexes.h"
#include "data/database/sql_connection.h"
#include "data/repositories/sync_tables.h"

#include <QStringList>

#include <map>
#include <set>

namespace virav {

PulledPagePause::PulledPagePause(SqlConnection& connection, const PulledPage& page) : connection_(connection)
{
    // Row counts are summed per schema table, so a table named twice in the page counts all its
    // rows.
    std::map<const SyncTable*, qint64> rows;
    for (const PulledTable& pulled : page.tables) {
        // Only the schema's own tables: a name the hub made up never reaches SQL.
        if (const SyncTable* table = SyncTables::find(pulled.table))
            rows[table] += qint64(pulled.rows.size());
    }
    const std::set<QString> paused = PausedIndexes::tables(connection_);
    for (const auto& [table, count] : rows) {
        const QString& name = table->name();
        if (!paused.contains(name)) {
            // A table not yet paused pauses only when the page brings at least kLeastRows and at
            // least its highest row number: 5000 rows into a table whose highest id is 3000 pause
            // it, 500 rows never do; tables an earlier page paused skip this test.
            if (count < kLeastRows || count < highestRowId(connection_, name))
                continue;
            const IndexPause dropped =
                IndexPause::allBut(connection_, name, {QStringLiteral("id"), QStringLiteral("account_uuid")});
            PausedIndexes::record(connection_, name, dropped);
        }
        if (name == u"collection_accounts") {
            accountsBefore_ = AccountSearchIndex::suspendInsertNotes(connection_);
        } else if (name == u"collection_activities") {
            activitiesBefore_ = ActivityDayFigures::suspendForBulkWrite(connection_);
            // The highest activity id before the page is recorded alongside the paused indexes,
            // and it makes attemptsWait answer true.
            PausedIndexes::recordAttemptsAfter(connection_, *activitiesBefore_);
        }
    }
}

void PulledPagePause::settlePage()
{
    if (accountsBefore_)
        AccountSearchIndex::resumeInsertNotes(connection_, *accountsBefore_);
    // Reset after resuming, so a second call resumes nothing again.
    accountsBefore_.reset();
    if (activitiesBefore_)
        ActivityDayFigures::resumeAfterBulkWrite(connection_, *activitiesBefore_);
    activitiesBefore_.reset();
}

bool PulledPagePause::endPull(SqlConnection& connection)
{
    // Works from what PausedIndexes wrote down rather than from any instance, so it runs after the
    // last page's pause is gone.
    return PausedIndexes::restore(connection);
}

}  // namespace virav
