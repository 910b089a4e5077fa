#include "data/repositories/calendar_repository.h"

#include "core/team/leave_type.h"
#include "data/database/app_database.h"
#include "data/repositories/account_filter.h"
#include "data/repositories/actor_scope.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace virav {
namespace {

QString calendarText(const char* text)
{
    return QCoreApplication::translate("CalendarRepository", text);
}

// Runs sqlTemplate ("... IN (%1) ...") once per batch of keys, each batch within the connection's
// limit on bound values.
void calendarKeyBatches(SqlConnection& c, const QStringList& keys, const QString& sqlTemplate,
                        const std::function<void(const ResultRow&)>& onRow)
{
    const int limit = std::max(1, std::min(sqlite3_limit(c.handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1), 1000));
    for (qsizetype first = 0; first < keys.size(); first += limit) {
        const qsizetype count = std::min<qsizetype>(limit, keys.size() - first);
        SqlParams params;
        params.reserve(size_t(count));
        for (qsizetype i = first; i < first + count; ++i)
            params.emplace_back(keys[i]);
        QStringList marks(count, QStringLiteral("?"));
        c.forEachRow(sqlTemplate.arg(marks.join(u',')), params, onRow);
    }
}

QHash<QString, QString> calendarAccountNames(SqlConnection& c, const QSet<QString>& uuids)
{
    QHash<QString, QString> names;
    calendarKeyBatches(c, QStringList(uuids.begin(), uuids.end()),
                       QStringLiteral("SELECT uuid, customer_name FROM collection_accounts WHERE uuid IN (%1)"),
                       [&names](const ResultRow& row) {
                           names.insert(row.text(u"uuid").value_or(QString()),
                                        row.text(u"customer_name").value_or(QString()));
                       });
    return names;
}

QHash<QString, QString> calendarUserNames(SqlConnection& c, const QSet<QString>& uuids)
{
    QHash<QString, QString> names;
    calendarKeyBatches(c, QStringList(uuids.begin(), uuids.end()),
                       QStringLiteral("SELECT uuid, name FROM users WHERE uuid IN (%1)"),
                       [&names](const ResultRow& row) {
                           names.insert(row.text(u"uuid").value_or(QString()), row.text(u"name").value_or(QString()));
                       });
    return names;
}

// The local date-times of the stamps of a span. A zone's offset changes only at its transitions,
// so it is looked up once per load and once per change within the span, not once per stamp:
// converting tens of thousands of stamps through the zone's rules one by one is most of the time
// a month takes to read. A stamp outside the span (leave begun before it) goes through the rules.
class CalendarLocalTimes {
public:
    CalendarLocalTimes(const QTimeZone& zone, qint64 first, qint64 last) : zone_(zone), first_(first), last_(last)
    {
        const QDateTime from = QDateTime::fromSecsSinceEpoch(first, Qt::UTC);
        offsets_.push_back({first, zone.offsetFromUtc(from)});
        for (const QTimeZone::OffsetData& change : zone.transitions(from, QDateTime::fromSecsSinceEpoch(last, Qt::UTC)))
            offsets_.push_back({change.atUtc.toSecsSinceEpoch(), change.offsetFromUtc});
    }

    // The same instant and local date and time as the zone gives it.
    QDateTime at(qint64 secs) const
    {
        if (secs < first_ || secs > last_)
            return QDateTime::fromSecsSinceEpoch(secs, zone_);
        const auto after = std::upper_bound(offsets_.begin(), offsets_.end(), secs,
                                            [](qint64 stamp, const Offset& offset) { return stamp < offset.from; });
        return QDateTime::fromSecsSinceEpoch(secs, Qt::OffsetFromUTC, std::prev(after)->seconds);
    }

    QDateTime at(const ResultRow& row, QStringView column) const { return at(row.integer(column).value_or(0)); }

private:
    struct Offset {
        qint64 from;
        int seconds;
    };

    QTimeZone zone_;
    qint64 first_;
    qint64 last_;
    std::vector<Offset> offsets_;  // by start, the first from the span's start
};

QString calendarUtf8(const RowView& row, int column)
{
    const QByteArrayView bytes = row.utf8(column);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

// The span's two bounds, then the values of the scope's condition on the records' accounts.
SqlParams scopedSpan(const SqlParams& span, const SqlCondition& inScope)
{
    SqlParams params = span;
    params.insert(params.end(), inScope.params().begin(), inScope.params().end());
    return params;
}

// The texts of one kind of account date, looked up once per load rather than per event.
void addCalendarAccountDateEvents(SqlConnection& c, const QString& sql, const SqlParams& span, const QString& type,
                                  const QString& subtitle, bool withAmount, const CalendarLocalTimes& times,
                                  std::vector<CalendarEvent>& events)
{
    c.scanRows(sql, span, [&](const RowView& row) {
        std::optional<qint64> amount;
        if (withAmount && !row.isNull(3))
            amount = row.integer(3);
        // Made in place: a temporary moved in would be one more event to take apart per row. Filled
        // field by field, as clang before 16 cannot make an aggregate from parentheses.
        CalendarEvent& event = events.emplace_back();
        event.type = type;
        event.date = times.at(row.integer(2));
        event.title = calendarUtf8(row, 1);
        event.subtitle = subtitle;
        event.accountUuid = calendarUtf8(row, 0);
        event.amountCents = amount;
    });
}

// "+deleted_at" keeps the planner on the date's own index: with statistics that show most accounts
// without a promise it would otherwise skip-scan the promise index for the follow-ups, which reads
// every account.
void addCalendarAccountDates(SqlConnection& c, const SqlParams& span, const AccountScope& scope,
                             const CalendarLocalTimes& times, std::vector<CalendarEvent>& events)
{
    const SqlCondition inScope = AccountFilter::scopeExpr(scope);
    const SqlParams params = scopedSpan(span, inScope);
    addCalendarAccountDateEvents(c,
                                 QStringLiteral("SELECT uuid, customer_name, next_follow_up FROM collection_accounts "
                                                "WHERE +deleted_at IS NULL AND next_follow_up BETWEEN ? AND ? AND (%1)")
                                     .arg(inScope.sql()),
                                 params, CalendarEventType::kFollowUp, calendarText("Follow-up"), false, times, events);
    addCalendarAccountDateEvents(
        c,
        QStringLiteral("SELECT uuid, customer_name, ptp_date, ptp_amount_cents FROM collection_accounts "
                       "WHERE +deleted_at IS NULL AND ptp_date BETWEEN ? AND ? AND (%1)")
            .arg(inScope.sql()),
        params, CalendarEventType::kPtp, calendarText("Promise to Pay"), true, times, events);
}

struct CalendarAccountRecord {
    QString accountUuid;
    QDateTime date;
    QString subtitle;
    std::optional<qint64> amountCents;
};

// Events of records that belong to an account, titled with its customer's name ("Account" when
// no account has the uuid).
void addCalendarAccountRecords(SqlConnection& c, const QString& type, const std::vector<CalendarAccountRecord>& records,
                               std::vector<CalendarEvent>& events)
{
    QSet<QString> uuids;
    for (const CalendarAccountRecord& record : records)
        uuids.insert(record.accountUuid);
    const QHash<QString, QString> names = uuids.isEmpty() ? QHash<QString, QString>() : calendarAccountNames(c, uuids);
    const QString unknown = calendarText("Account");
    for (const CalendarAccountRecord& record : records) {
        events.push_back({type, record.date, names.value(record.accountUuid, unknown), record.subtitle,
                          record.accountUuid, record.amountCents});
    }
}

void addCalendarVisits(SqlConnection& c, const SqlParams& span, const AccountScope& scope,
                       const CalendarLocalTimes& times, std::vector<CalendarEvent>& events)
{
    std::vector<CalendarAccountRecord> visits;
    const QString visit = calendarText("Field visit");
    const SqlCondition inScope = ActorScope::recordsOf(scope, QStringLiteral("account_uuid"));
    c.forEachRow(QStringLiteral("SELECT account_uuid, scheduled_date, area FROM field_visits "
                                "WHERE deleted_at IS NULL AND scheduled_date BETWEEN ? AND ? AND (%1)")
                     .arg(inScope.sql()),
                 scopedSpan(span, inScope), [&visits, &visit, &times](const ResultRow& row) {
                     const QString area = row.text(u"area").value_or(QString());
                     visits.push_back({row.text(u"account_uuid").value_or(QString()), times.at(row, u"scheduled_date"),
                                       area.isEmpty() ? visit : visit + QStringLiteral(" \u00b7 ") + area,
                                       std::nullopt});
                 });
    addCalendarAccountRecords(c, CalendarEventType::kVisit, visits, events);
}

void addCalendarArrangements(SqlConnection& c, const SqlParams& span, const AccountScope& scope,
                             const CalendarLocalTimes& times, std::vector<CalendarEvent>& events)
{
    // Only arrangements that are not deleted: a withdrawn arrangement is not due.
    std::vector<CalendarAccountRecord> arrangements;
    const QString due = calendarText("Arrangement due");
    const SqlCondition inScope = ActorScope::recordsOf(scope, QStringLiteral("account_uuid"));
    c.forEachRow(QStringLiteral("SELECT account_uuid, first_due_date, amount_cents FROM payment_arrangements "
                                "WHERE deleted_at IS NULL AND first_due_date BETWEEN ? AND ? AND (%1)")
                     .arg(inScope.sql()),
                 scopedSpan(span, inScope), [&arrangements, &due, &times](const ResultRow& row) {
                     arrangements.push_back({row.text(u"account_uuid").value_or(QString()),
                                             times.at(row, u"first_due_date"), due, row.integer(u"amount_cents")});
                 });
    addCalendarAccountRecords(c, CalendarEventType::kArrangement, arrangements, events);
}

// Whose leave the viewer sees: everyone's, to every live active user, so that the office can plan
// around who is away. Leave is staff business, not account history: the account scope plays no
// part. A viewer who names nobody, or no live active user, sees none.
SqlCondition calendarLeaveOf(SqlConnection& c, const Actor& viewer)
{
    if (!viewer.uuid)
        return SqlCondition::never();
    const auto row = c.selectFirst(
        QStringLiteral("SELECT 1 FROM users WHERE uuid = ? AND deleted_at IS NULL AND is_active = 1 LIMIT 1"),
        {*viewer.uuid});
    return row ? SqlCondition::always() : SqlCondition::never();
}

void addCalendarLeave(SqlConnection& c, const SqlParams& span, const Actor& viewer, const CalendarLocalTimes& times,
                      std::vector<CalendarEvent>& events)
{
    struct Leave {
        QString userUuid;
        QString type;
        QDateTime start;
    };
    std::vector<Leave> leaves;
    const SqlCondition whose = calendarLeaveOf(c, viewer);
    // Overlapping the span: starting no later than its end and ending no earlier than its start.
    c.forEachRow(QStringLiteral("SELECT user_uuid, type, start_date FROM leave_requests "
                                "WHERE status = 'approved' AND start_date <= ? AND end_date >= ? AND (%1)")
                     .arg(whose.sql()),
                 scopedSpan({span[1], span[0]}, whose), [&leaves, &times](const ResultRow& row) {
                     leaves.push_back({row.text(u"user_uuid").value_or(QString()),
                                       row.text(u"type").value_or(QString()), times.at(row, u"start_date")});
                 });
    if (leaves.empty())
        return;
    QSet<QString> uuids;
    for (const Leave& leave : leaves)
        uuids.insert(leave.userUuid);
    const QHash<QString, QString> names = calendarUserNames(c, uuids);
    for (const Leave& leave : leaves) {
        events.push_back({CalendarEventType::kLeave, leave.start, names.value(leave.userUuid, calendarText("Staff")),
                          calendarText("Leave") + QStringLiteral(" \u00b7 ") + leave_type::label(leave.type),
                          std::nullopt, std::nullopt});
    }
}

}  // namespace

CalendarRepository::CalendarRepository(AppDatabase& database) : database_(database)
{}

const QStringList& CalendarRepository::readTables()
{
    static const QStringList tables{QStringLiteral("collection_accounts"), QStringLiteral("field_visits"),
                                    QStringLiteral("payment_arrangements"), QStringLiteral("leave_requests"),
                                    QStringLiteral("users")};
    return tables;
}

QFuture<std::vector<CalendarEvent>> CalendarRepository::events(const QDateTime& start, const QDateTime& end,
                                                               const Actor& viewer) const
{
    return database_.run([start, end, viewer](SqlConnection& c) { return events(c, start, end, viewer); });
}

std::vector<CalendarEvent> CalendarRepository::events(SqlConnection& c, const QDateTime& start, const QDateTime& end,
                                                      const Actor& viewer)
{
    const SqlParams span{qint64(start.toSecsSinceEpoch()), qint64(end.toSecsSinceEpoch())};
    const AccountScope scope = ActorScope::of(c, viewer);
    std::vector<CalendarEvent> events;
    const CalendarLocalTimes times(QTimeZone::systemTimeZone(), start.toSecsSinceEpoch(), end.toSecsSinceEpoch());
    addCalendarAccountDates(c, span, scope, times, events);
    addCalendarVisits(c, span, scope, times, events);
    addCalendarArrangements(c, span, scope, times, events);
    addCalendarLeave(c, span, viewer, times, events);
    return events;
}

QFuture<QHash<QString, CollectionAccount>> CalendarRepository::accountsByUuids(const QSet<QString>& uuids,
                                                                               const Actor& viewer) const
{
    if (uuids.isEmpty())
        return QtFuture::makeReadyFuture(QHash<QString, CollectionAccount>());
    return database_.run([uuids, viewer](SqlConnection& c) { return accountsByUuids(c, uuids, viewer); });
}

QHash<QString, CollectionAccount> CalendarRepository::accountsByUuids(SqlConnection& c, const QSet<QString>& uuids,
                                                                      const Actor& viewer)
{
    const AccountScope scope = ActorScope::of(c, viewer);
    QHash<QString, CollectionAccount> accounts;
    calendarKeyBatches(c, QStringList(uuids.begin(), uuids.end()),
                       QStringLiteral("SELECT * FROM collection_accounts WHERE uuid IN (%1)"),
                       [&accounts, &scope](const ResultRow& row) {
                           CollectionAccount account = CollectionAccountsTable::mapRow(row);
                           if (scope.covers(account.clientId, account.assignedTo))
                               accounts.insert(account.uuid, std::move(account));
                       });
    return accounts;
}

}  // namespace virav
