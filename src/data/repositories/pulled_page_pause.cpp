#include "data/repositories/pulled_page_pause.h"

#include "core/sync/sync_rows.h"
#include "data/database/account_search_index.h"
#include "data/database/activity_day_figures.h"
#include "data/database/sql_connection.h"
#include "data/repositories/sync_tables.h"

#include <QStringList>

#include <map>

namespace virav {

PulledPagePause::PulledPagePause(SqlConnection& connection, const PulledPage& page) : connection_(connection)
{
    std::map<const SyncTable*, qint64> rows;
    for (const PulledTable& pulled : page.tables) {
        // Only the schema's own tables: a name the hub made up never reaches SQL.
        if (const SyncTable* table = SyncTables::find(pulled.table))
            rows[table] += qint64(pulled.rows.size());
    }
    for (const auto& [table, count] : rows) {
        const QString& name = table->name();
        if (count < kLeastRows || count < highestRowId(connection_, name))
            continue;
        QStringList kept{QStringLiteral("id")};
        if (name == u"collection_payments")
            kept << QStringLiteral("account_uuid");
        indexes_.push_back(IndexPause::allBut(connection_, name, kept));
        if (name == u"collection_accounts") {
            accountsBefore_ = AccountSearchIndex::suspendInsertNotes(connection_);
        } else if (name == u"collection_activities") {
            // All of them, not only the insert's: an activity the page writes twice would be taken
            // out of a day it was never added to. The figures are counted anew at the end.
            ActivityDayFigures::suspendTriggers(connection_);
            activityDays_ = true;
        }
    }
}

void PulledPagePause::restore()
{
    for (IndexPause& indexes : indexes_)
        indexes.restore();
    indexes_.clear();
    if (accountsBefore_)
        AccountSearchIndex::resumeInsertNotes(connection_, *accountsBefore_);
    accountsBefore_.reset();
    if (activityDays_) {
        ActivityDayFigures::rebuild(connection_);
        ActivityDayFigures::createTriggers(connection_);
    }
    activityDays_ = false;
}

}  // namespace virav
