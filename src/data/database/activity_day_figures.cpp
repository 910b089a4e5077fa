#include "data/database/activity_day_figures.h"

#include "data/database/sql_connection.h"

namespace virav {
namespace {

// Whether the row (NEW or OLD) is an attempt. Spelt out rather than as an IN list: SQLite builds a
// temporary b-tree for every IN list each time a trigger runs, which made a bulk insert of
// activities some fifty times slower.
QString activityIsAttemptSql(const QString& row)
{
    return QStringLiteral("(%1.type = 'call' OR %1.type = 'sms' OR %1.type = 'field')").arg(row);
}

// The contribution of one activity row (NEW or OLD) to its day: the columns after day, agent_key
// and first_id, in table order.
QString dayContribution(const QString& row)
{
    const QString attempt = activityIsAttemptSql(row);
    return QStringLiteral("1, %2,"
                          " (%2 AND %1.connected IS 1),"
                          " (%2 AND %1.connected IS 0),"
                          " (%2 AND %1.disposition_group IS 'rpc'),"
                          " (%2 AND %1.disposition_group IS 'tpc'),"
                          " (%2 AND %1.disposition_group IS 'ptp'),"
                          " (%1.ptp_kept IS 1), (%1.ptp_kept IS 0)")
        .arg(row, attempt);
}

// Adds NEW to its day.
QString addNewToItsDay()
{
    return QStringLiteral(
               "INSERT INTO collection_activity_days (day, agent_key, first_id, activities, attempts, connected,"
               " unconnected, rpc, tpc, ptp, ptp_kept, ptp_broken)"
               " VALUES (NEW.occurred_at / 86400, COALESCE(NEW.agent_uuid, '__system__'), NEW.id, %1)"
               " ON CONFLICT (day, agent_key) DO UPDATE SET"
               " first_id = CASE WHEN first_id IS NULL THEN NULL ELSE MIN(first_id, excluded.first_id) END,"
               " activities = activities + 1, attempts = attempts + excluded.attempts,"
               " connected = connected + excluded.connected, unconnected = unconnected + excluded.unconnected,"
               " rpc = rpc + excluded.rpc, tpc = tpc + excluded.tpc, ptp = ptp + excluded.ptp,"
               " ptp_kept = ptp_kept + excluded.ptp_kept, ptp_broken = ptp_broken + excluded.ptp_broken;")
        .arg(dayContribution(QStringLiteral("NEW")));
}

// Takes OLD out of its day; a day left without activities goes. The day forgets its first
// activity when that is the one leaving; an update that keeps the activity live in the same day
// and agent leaves it known.
QString takeOldFromItsDay(bool update)
{
    const QString staysPut =
        update ? QStringLiteral(" AND NOT (NEW.deleted_at IS NULL AND NEW.occurred_at / 86400 = OLD.occurred_at / 86400"
                                " AND COALESCE(NEW.agent_uuid, '__system__') = COALESCE(OLD.agent_uuid, '__system__'))")
               : QString();
    return QStringLiteral("UPDATE collection_activity_days SET"
                          " first_id = CASE WHEN first_id = OLD.id%1 THEN NULL ELSE first_id END,"
                          " activities = activities - 1,"
                          " attempts = attempts - %2,"
                          " connected = connected - (%2 AND OLD.connected IS 1),"
                          " unconnected = unconnected - (%2 AND OLD.connected IS 0),"
                          " rpc = rpc - (%2 AND OLD.disposition_group IS 'rpc'),"
                          " tpc = tpc - (%2 AND OLD.disposition_group IS 'tpc'),"
                          " ptp = ptp - (%2 AND OLD.disposition_group IS 'ptp'),"
                          " ptp_kept = ptp_kept - (OLD.ptp_kept IS 1), ptp_broken = ptp_broken - (OLD.ptp_kept IS 0)"
                          " WHERE day = OLD.occurred_at / 86400 AND agent_key = COALESCE(OLD.agent_uuid, '__system__');"
                          " DELETE FROM collection_activity_days WHERE day = OLD.occurred_at / 86400"
                          " AND agent_key = COALESCE(OLD.agent_uuid, '__system__') AND activities <= 0;")
        .arg(staysPut, activityIsAttemptSql(QStringLiteral("OLD")));
}

constexpr const char* kTriggerNames[] = {"collection_activity_days_insert", "collection_activity_days_delete",
                                         "collection_activity_days_update_old", "collection_activity_days_update_new"};

const QString kCountedColumns =
    QStringLiteral("occurred_at, deleted_at, type, connected, disposition_group, ptp_kept, agent_uuid");

const QString kFigureColumns = QStringLiteral(
    "day, agent_key, first_id, activities, attempts, connected, unconnected, rpc, tpc, ptp, ptp_kept, ptp_broken");

// The figures of the activities matching the condition, one row per day and agent, in the order of
// kFigureColumns. Never empty of a WHERE clause, so an upsert can follow it.
QString countedDays(const QString& condition)
{
    return QStringLiteral("SELECT occurred_at / 86400, COALESCE(agent_uuid, '__system__'), MIN(id), COUNT(*),"
                          " SUM(c), SUM(c AND connected IS 1), SUM(c AND connected IS 0),"
                          " SUM(c AND disposition_group IS 'rpc'), SUM(c AND disposition_group IS 'tpc'),"
                          " SUM(c AND disposition_group IS 'ptp'), SUM(ptp_kept IS 1), SUM(ptp_kept IS 0)"
                          " FROM (SELECT *, type IN ('call', 'sms', 'field') AS c FROM collection_activities"
                          " WHERE %1) WHERE true GROUP BY 1, 2")
        .arg(condition);
}

}  // namespace

void ActivityDayFigures::createTriggers(SqlConnection& connection)
{
    connection.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS collection_activity_days_insert AFTER INSERT ON"
                                      " collection_activities WHEN NEW.deleted_at IS NULL BEGIN %1 END")
                           .arg(addNewToItsDay()));
    connection.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS collection_activity_days_delete AFTER DELETE ON"
                                      " collection_activities WHEN OLD.deleted_at IS NULL BEGIN %1 END")
                           .arg(takeOldFromItsDay(false)));
    // An update is the old row taken out and the new one added; the two run in either order.
    connection.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS collection_activity_days_update_old AFTER UPDATE OF"
                                      " %1 ON collection_activities WHEN OLD.deleted_at IS NULL BEGIN %2 END")
                           .arg(kCountedColumns, takeOldFromItsDay(true)));
    connection.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS collection_activity_days_update_new AFTER UPDATE OF"
                                      " %1 ON collection_activities WHEN NEW.deleted_at IS NULL BEGIN %2 END")
                           .arg(kCountedColumns, addNewToItsDay()));
}

void ActivityDayFigures::replaceOutdatedTriggers(SqlConnection& connection)
{
    // Files made before the triggers were spelt out still carry IN lists.
    const auto outdated = connection.selectFirst(
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = "
                       "'collection_activities' AND name LIKE 'collection_activity\\_days\\_%' ESCAPE '\\' "
                       "AND sql LIKE '%type IN (%'"));
    if (!outdated || std::get<qint64>(outdated->at(0)) == 0)
        return;
    Transaction transaction(connection);
    suspendTriggers(connection);
    createTriggers(connection);
    transaction.commit();
}

void ActivityDayFigures::suspendTriggers(SqlConnection& connection)
{
    for (const char* name : kTriggerNames)
        connection.execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(name)));
}

void ActivityDayFigures::resumeTriggersEmpty(SqlConnection& connection)
{
    connection.execute(QStringLiteral("DELETE FROM collection_activity_days"));
    createTriggers(connection);
}

void ActivityDayFigures::rebuild(SqlConnection& connection)
{
    connection.execute(QStringLiteral("DELETE FROM collection_activity_days"));
    connection.execute(QStringLiteral("INSERT INTO collection_activity_days (%1) %2")
                           .arg(kFigureColumns, countedDays(QStringLiteral("deleted_at IS NULL"))));
}

qint64 ActivityDayFigures::suspendInsertTrigger(SqlConnection& connection)
{
    connection.execute(QStringLiteral("DROP TRIGGER IF EXISTS collection_activity_days_insert"));
    const auto row = connection.selectFirst(QStringLiteral("SELECT MAX(id) AS id FROM collection_activities"));
    return row ? row->integer(u"id").value_or(0) : 0;
}

void ActivityDayFigures::resumeInsertTrigger(SqlConnection& connection, qint64 highestIdBefore)
{
    // The ids are AUTOINCREMENT: the new rows are those above every id held before. Each day takes
    // what the trigger would have added row by row: the sums, and the lowest new id where the day
    // still knows its first activity.
    connection.execute(
        QStringLiteral("INSERT INTO collection_activity_days (%1) %2"
                       " ON CONFLICT (day, agent_key) DO UPDATE SET"
                       " first_id = CASE WHEN first_id IS NULL THEN NULL ELSE MIN(first_id, excluded.first_id) END,"
                       " activities = activities + excluded.activities, attempts = attempts + excluded.attempts,"
                       " connected = connected + excluded.connected, unconnected = unconnected + excluded.unconnected,"
                       " rpc = rpc + excluded.rpc, tpc = tpc + excluded.tpc, ptp = ptp + excluded.ptp,"
                       " ptp_kept = ptp_kept + excluded.ptp_kept, ptp_broken = ptp_broken + excluded.ptp_broken")
            .arg(kFigureColumns, countedDays(QStringLiteral("id > ? AND deleted_at IS NULL"))),
        {highestIdBefore});
    createTriggers(connection);
}

qint64 ActivityDayFigures::suspendForBulkWrite(SqlConnection& connection)
{
    suspendTriggers(connection);
    const auto row = connection.selectFirst(QStringLiteral("SELECT MAX(id) AS id FROM collection_activities"));
    const qint64 highestIdBefore = row ? row->integer(u"id").value_or(0) : 0;
    // Temporary: gone with the connection, and with the transaction when it fails.
    connection.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS collection_activity_days_earlier_changed "
                                      "(changed INTEGER PRIMARY KEY)"));
    for (const QString& event : {QStringLiteral("UPDATE OF ") + kCountedColumns, QStringLiteral("DELETE")}) {
        connection.execute(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS collection_activity_days_earlier_%1"
                                          " AFTER %2 ON main.collection_activities WHEN OLD.id <= %3 BEGIN"
                                          " INSERT OR IGNORE INTO collection_activity_days_earlier_changed (changed)"
                                          " VALUES (1); END")
                               .arg(event.startsWith(u'U') ? QStringLiteral("update") : QStringLiteral("delete"), event)
                               .arg(highestIdBefore));
    }
    return highestIdBefore;
}

void ActivityDayFigures::resumeAfterBulkWrite(SqlConnection& connection, qint64 highestIdBefore)
{
    const bool earlierChanged =
        connection.selectFirst(QStringLiteral("SELECT 1 FROM collection_activity_days_earlier_changed")).has_value();
    connection.execute(QStringLiteral("DROP TRIGGER IF EXISTS temp.collection_activity_days_earlier_update"));
    connection.execute(QStringLiteral("DROP TRIGGER IF EXISTS temp.collection_activity_days_earlier_delete"));
    connection.execute(QStringLiteral("DROP TABLE IF EXISTS temp.collection_activity_days_earlier_changed"));
    if (earlierChanged) {
        rebuild(connection);
        createTriggers(connection);
    } else {
        resumeInsertTrigger(connection, highestIdBefore);
    }
}

}  // namespace virav
