#pragma once

#include "core/finance/calendar_event.h"
#include "data/repositories/audit_writer.h"
#include "tables/collection_accounts_table.h"

#include <QFuture>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <vector>

namespace virav {

class AppDatabase;
class SqlConnection;

// What the office has scheduled over a span: follow-ups and promises to pay of live accounts,
// live field visits, live payment arrangements by their first due day, and approved leave. Reads
// only, and only what the viewer may see as stored now: the accounts of the viewer's scope
// (ActorScope) with their visits and arrangements, and everyone's approved leave. A viewer who
// names nobody, or no active user, sees nothing.
class CalendarRepository {
public:
    explicit CalendarRepository(AppDatabase& database);

    // The tables the events come from: a calendar month watching them shows a new promise, visit,
    // arrangement or leave without a restart.
    static const QStringList& readTables();

    // Both ends included. Kinds in their fixed order, each in the database's order.
    QFuture<std::vector<CalendarEvent>> events(const QDateTime& start, const QDateTime& end, const Actor& viewer) const;
    static std::vector<CalendarEvent> events(SqlConnection& connection, const QDateTime& start, const QDateTime& end,
                                             const Actor& viewer);

    // Every account of the viewer's scope with one of these uuids, deleted ones included; no query for
    // an empty set. The
    // uuids are bound in batches under SQLite's limit on bound values, so any number may be asked for.
    QFuture<QHash<QString, CollectionAccount>> accountsByUuids(const QSet<QString>& uuids, const Actor& viewer) const;
    static QHash<QString, CollectionAccount> accountsByUuids(SqlConnection& connection, const QSet<QString>& uuids,
                                                             const Actor& viewer);

private:
    AppDatabase& database_;
};

}  // namespace virav
