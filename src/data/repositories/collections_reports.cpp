#include "data/repositories/collections_reports.h"

#include "core/collections/activity_type.h"
#include "core/collections/disposition.h"
#include "data/database/activity_day_figures.h"
#include "data/database/app_database.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/actor_scope.h"
#include "tables/collection_activities_table.h"
#include "tables/field_visits_table.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace virav {
namespace {

// The keys under which records without an agent are counted; no agent uuid takes these forms.
const QString kSystemKey = QStringLiteral("__system__");
const QString kUnassignedKey = QStringLiteral("__unassigned__");

// The contact attempts of a range by outcome. The occurrence index holds every column read here,
// so the table is not touched. ?1 to ?3 are the contact-attempt types, ?4 and ?5 the range, ?6 to
// ?8 the disposition groups. A NULL flag or group counts on neither side.
const QString kContactCounts = QStringLiteral(
    "SELECT COUNT(*) AS attempts, SUM(connected = 1) AS connected, SUM(connected = 0) AS unconnected,"
    " SUM(disposition_group = ?6) AS rpc, SUM(disposition_group = ?7) AS tpc, SUM(disposition_group = ?8) AS ptp"
    " FROM collection_activities WHERE deleted_at IS NULL AND occurred_at BETWEEN ?4 AND ?5 AND type IN (?1, ?2, ?3)");

// Promises marked kept or broken, on activities of any type; ?1 and ?2 are the range.
const QString kPromiseMarks =
    QStringLiteral("SELECT SUM(ptp_kept = 1) AS kept, SUM(ptp_kept = 0) AS broken"
                   " FROM collection_activities WHERE deleted_at IS NULL AND occurred_at BETWEEN ?1 AND ?2");

// The activities of a range, for C++ to add up per agent: SQLite would sort them all to group
// them, while a tally of a few hundred agents is a hash look-up a row. The range index holds
// every column read here, the row id included. ?1 and ?2 are the range.
const QString kAgentActivities =
    QStringLiteral("SELECT agent_uuid, type, connected, disposition_group, ptp_kept, id"
                   " FROM collection_activities WHERE deleted_at IS NULL AND occurred_at BETWEEN ?1 AND ?2");

// Live payments of a range; ?1 and ?2 are the range.
const QString kPaymentsInRange =
    QStringLiteral("FROM collection_payments WHERE deleted_at IS NULL AND payment_date BETWEEN ?1 AND ?2");

struct Range {
    qint64 from;
    qint64 to;
};

// The viewer's scope over the visits, which name their account: none for a viewer who sees every
// account, whose read keeps its statement as it is.
class RecordScope {
public:
    RecordScope(SqlConnection& c, const Actor& viewer, const QString& accountUuidColumn)
    {
        const AccountScope scope = ActorScope::of(c, viewer);
        if (scope != AccountScope::unrestricted())
            condition_ = ActorScope::recordsOf(scope, accountUuidColumn);
    }

    // The condition added to a WHERE clause; its "?" placeholders number on after the statement's.
    QString where(const QString& sql) const
    {
        return condition_ ? sql + QStringLiteral(" AND (") + condition_->sql() + QLatin1Char(')') : sql;
    }

    SqlParams params(SqlParams params) const
    {
        if (condition_)
            params.insert(params.end(), condition_->params().begin(), condition_->params().end());
        return params;
    }

private:
    std::optional<SqlCondition> condition_;
};

// The office's figures are for whoever reaches their screen, over every account and agent: a
// payout or a total that left out other clients' accounts would be wrong, not narrower.
void requireReports(SqlConnection& c, const Actor& viewer)
{
    ActorPermissions::requireSection(c, viewer, Section::Reports, QStringLiteral("Reading the reports"));
}

Range secondsOf(const QDateTime& from, const QDateTime& to)
{
    return {from.toSecsSinceEpoch(), to.toSecsSinceEpoch()};
}

// A range as whole UTC days, read from collection_activity_days, and the parts before the first
// and after the last whole day, read from the activities. A range shorter than a day, or one
// starting before 1970, is read from the activities alone.
struct DaySplit {
    std::optional<std::pair<qint64, qint64>> days;
    std::vector<Range> edges;
};

DaySplit splitIntoDays(const Range& range)
{
    constexpr qint64 kDay = ActivityDayFigures::kDaySeconds;
    if (range.from < 0 || range.to < range.from)
        return {std::nullopt, {range}};
    const qint64 firstDay = (range.from + kDay - 1) / kDay;
    const qint64 lastDay = (range.to + 1) / kDay - 1;
    if (firstDay > lastDay)
        return {std::nullopt, {range}};
    DaySplit split{std::pair(firstDay, lastDay), {}};
    if (range.from < firstDay * kDay)
        split.edges.push_back({range.from, firstDay * kDay - 1});
    if ((lastDay + 1) * kDay <= range.to)
        split.edges.push_back({(lastDay + 1) * kDay, range.to});
    return split;
}

SqlParams contactParams(const Range& range)
{
    const QStringList& contact = ActivityType::contactAttemptCodes();
    return {contact.at(0), contact.at(1), contact.at(2), range.from, range.to};
}

qint64 count(const ResultRow& row, QStringView column)
{
    return row.integer(column).value_or(0);
}

// The per-agent report while it is counted: one entry per agent key, remembering the first
// activity and the first payment that met it, which decide its name and its place.
class AgentTally {
public:
    // One activity of the range, as kAgentActivities reads it.
    void addActivity(const RowView& activity)
    {
        Entry& entry = entryOf(activity.isNull(0) ? QByteArrayView(systemKey_) : activity.utf8(0));
        entry.firstActivityId = std::min(entry.firstActivityId, activity.integer(5));
        AgentReportRow& row = entry.row;
        if (!activity.isNull(4) && activity.integer(4) == 1)
            ++row.ptpKept;
        if (!isContactAttempt(activity.utf8(1)))
            return;
        ++row.attempts;
        if (!activity.isNull(2))
            ++(activity.integer(2) == 1 ? row.connected : row.unconnected);
        const QByteArrayView group = activity.utf8(3);
        if (group == groupRpc_)
            ++row.rpc;
        else if (group == groupTpc_)
            ++row.tpc;
        else if (group == groupPtp_)
            ++row.ptp;
    }

    // One row of collection_activity_days, as agentReport reads it; firstOfDay(day, key) recounts
    // a first activity that is not known.
    template <class FirstOfDay>
    void addDay(const RowView& day, FirstOfDay firstOfDay)
    {
        const QByteArrayView key = day.utf8(0);
        Entry& entry = entryOf(key);
        const qint64 firstId = day.isNull(1) ? firstOfDay(day.integer(9), key) : day.integer(1);
        if (firstId > 0)
            entry.firstActivityId = std::min(entry.firstActivityId, firstId);
        AgentReportRow& row = entry.row;
        row.attempts += day.integer(2);
        row.connected += day.integer(3);
        row.unconnected += day.integer(4);
        row.rpc += day.integer(5);
        row.tpc += day.integer(6);
        row.ptp += day.integer(7);
        row.ptpKept += day.integer(8);
    }

    void addPayments(const ResultRow& group)
    {
        Entry& entry = entryOf(group.text(u"agent_key")->toUtf8());
        entry.firstPaymentId = std::min(entry.firstPaymentId, count(group, u"first_id"));
        entry.paymentName = group.text(u"agent_name");
        entry.row.payments += count(group, u"n");
        entry.row.collectedCents += count(group, u"collected");
    }

    // Agents met in the activities by their first activity, then the others by their first
    // payment; then by attempts, highest first, keeping that order among equals. nameOf gives
    // the agent name of an activity by id.
    template <class NameOf>
    std::vector<AgentReportRow> rows(NameOf nameOf) &&
    {
        std::vector<Entry*> met;
        for (auto& [key, entry] : entries_)
            met.push_back(&entry);
        std::sort(met.begin(), met.end(), [](const Entry* a, const Entry* b) {
            return std::pair(a->firstActivityId, a->firstPaymentId) < std::pair(b->firstActivityId, b->firstPaymentId);
        });
        std::vector<AgentReportRow> result;
        for (Entry* entry : met) {
            const std::optional<QString> name =
                entry->firstActivityId != kNone ? nameOf(entry->firstActivityId) : entry->paymentName;
            entry->row.agentName = name.value_or(CollectionsReports::kSystemName);
            result.push_back(std::move(entry->row));
        }
        std::stable_sort(result.begin(), result.end(),
                         [](const AgentReportRow& a, const AgentReportRow& b) { return a.attempts > b.attempts; });
        return result;
    }

private:
    static constexpr qint64 kNone = std::numeric_limits<qint64>::max();

    struct Entry {
        qint64 firstActivityId = kNone;
        qint64 firstPaymentId = kNone;
        std::optional<QString> paymentName;
        AgentReportRow row;
    };

    Entry& entryOf(QByteArrayView agentKey)
    {
        const std::string_view key(agentKey.data(), size_t(agentKey.size()));
        if (auto found = entries_.find(key); found != entries_.end())
            return found->second;
        return entries_.emplace(std::string(key), Entry{}).first->second;
    }

    bool isContactAttempt(QByteArrayView type) const
    {
        return std::find(contactTypes_.begin(), contactTypes_.end(), type) != contactTypes_.end();
    }

    // Heterogeneous look-up, so a row's key is compared in place, never copied.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    // The codes as the rows hold them, in UTF-8.
    const QByteArray systemKey_ = kSystemKey.toUtf8();
    const QByteArrayList contactTypes_ = [] {
        QByteArrayList codes;
        for (const QString& code : ActivityType::contactAttemptCodes())
            codes << code.toUtf8();
        return codes;
    }();
    const QByteArray groupRpc_ = Disposition::kGroupRpc.toUtf8();
    const QByteArray groupTpc_ = Disposition::kGroupTpc.toUtf8();
    const QByteArray groupPtp_ = Disposition::kGroupPtp.toUtf8();

    std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>> entries_;
};

struct CommissionGroup {
    QString name;
    qint64 payments = 0;
    qint64 collectedCents = 0;
    qint64 cfCents = 0;
};

// Sums that would wrap around are refused rather than reported wrong.
qint64 checkedSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (qAddOverflow(a, b, &sum))
        throw std::overflow_error("A commission figure is too large to compute.");
    return sum;
}

CommissionRow totalOf(const std::vector<CommissionRow>& rows)
{
    CommissionRow total{.agentName = CollectionsReports::kTotalName};
    for (const CommissionRow& row : rows) {
        total.payments = checkedSum(total.payments, row.payments);
        total.collectedCents = checkedSum(total.collectedCents, row.collectedCents);
        total.cfCents = checkedSum(total.cfCents, row.cfCents);
        total.commissionCents = checkedSum(total.commissionCents, row.commissionCents);
        total.baseAllowanceCents = checkedSum(total.baseAllowanceCents, row.baseAllowanceCents);
    }
    return total;
}

}  // namespace

CollectionsReports::CollectionsReports(AppDatabase& database) : database_(database)
{}

QFuture<ReportSummary> CollectionsReports::reportSummary(const QDateTime& from, const QDateTime& to,
                                                         const Actor& viewer) const
{
    const Range range = secondsOf(from, to);
    return database_.run([range, viewer](SqlConnection& c) {
        requireReports(c, viewer);
        ReportSummary summary;
        const DaySplit split = splitIntoDays(range);
        for (const Range& edge : split.edges) {
            SqlParams contactCountParams = contactParams(edge);
            contactCountParams.insert(contactCountParams.end(),
                                      {Disposition::kGroupRpc, Disposition::kGroupTpc, Disposition::kGroupPtp});
            // Aggregates without GROUP BY always give their one row.
            const auto contacts = c.selectFirst(kContactCounts, contactCountParams);
            summary.contacts += count(*contacts, u"attempts");
            summary.connected += count(*contacts, u"connected");
            summary.unconnected += count(*contacts, u"unconnected");
            summary.rpc += count(*contacts, u"rpc");
            summary.tpc += count(*contacts, u"tpc");
            summary.ptp += count(*contacts, u"ptp");

            const auto promises = c.selectFirst(kPromiseMarks, {edge.from, edge.to});
            summary.ptpKept += count(*promises, u"kept");
            summary.ptpBroken += count(*promises, u"broken");
        }
        if (split.days) {
            const auto days = c.selectFirst(
                QStringLiteral("SELECT SUM(attempts) AS attempts, SUM(connected) AS connected,"
                               " SUM(unconnected) AS unconnected, SUM(rpc) AS rpc, SUM(tpc) AS tpc, SUM(ptp) AS ptp,"
                               " SUM(ptp_kept) AS kept, SUM(ptp_broken) AS broken"
                               " FROM collection_activity_days WHERE day BETWEEN ? AND ?"),
                {split.days->first, split.days->second});
            summary.contacts += count(*days, u"attempts");
            summary.connected += count(*days, u"connected");
            summary.unconnected += count(*days, u"unconnected");
            summary.rpc += count(*days, u"rpc");
            summary.tpc += count(*days, u"tpc");
            summary.ptp += count(*days, u"ptp");
            summary.ptpKept += count(*days, u"kept");
            summary.ptpBroken += count(*days, u"broken");
        }

        const auto payments =
            c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n, SUM(amount_cents) AS collected ") + kPaymentsInRange,
                          {range.from, range.to});
        summary.paymentsCount = count(*payments, u"n");
        summary.collectedCents = count(*payments, u"collected");
        return summary;
    });
}

QFuture<std::vector<AgentReportRow>> CollectionsReports::agentReport(const QDateTime& from, const QDateTime& to,
                                                                     const Actor& viewer) const
{
    const Range range = secondsOf(from, to);
    return database_.run([range, viewer](SqlConnection& c) {
        requireReports(c, viewer);
        AgentTally tally;
        const DaySplit split = splitIntoDays(range);
        for (const Range& edge : split.edges)
            c.scanRows(kAgentActivities, {edge.from, edge.to},
                       [&tally](const RowView& row) { tally.addActivity(row); });
        if (split.days) {
            // A day whose first activity was removed recounts it from that day's activities.
            const auto firstOfDay = [&c](qint64 day, QByteArrayView agentKey) {
                constexpr qint64 kDay = ActivityDayFigures::kDaySeconds;
                const auto row = c.selectFirst(
                    QStringLiteral("SELECT MIN(id) AS id FROM collection_activities WHERE deleted_at IS NULL"
                                   " AND occurred_at BETWEEN ? AND ? AND COALESCE(agent_uuid, '__system__') = ?"),
                    {day * kDay, day * kDay + kDay - 1, QString::fromUtf8(agentKey)});
                return row ? row->integer(u"id").value_or(0) : 0;
            };
            c.scanRows(QStringLiteral("SELECT agent_key, first_id, attempts, connected, unconnected, rpc, tpc, ptp,"
                                      " ptp_kept, day FROM collection_activity_days WHERE day BETWEEN ? AND ?"),
                       {split.days->first, split.days->second},
                       [&](const RowView& row) { tally.addDay(row, firstOfDay); });
        }
        // With MIN(id) as its only MIN or MAX, SQLite takes agent_name from the group's first row.
        c.forEachRow(QStringLiteral("SELECT COALESCE(agent_uuid, '%1') AS agent_key, MIN(id) AS first_id, agent_name,"
                                    " COUNT(*) AS n, SUM(amount_cents) AS collected %2 GROUP BY agent_key")
                         .arg(kSystemKey, kPaymentsInRange),
                     {range.from, range.to}, [&tally](const ResultRow& row) { tally.addPayments(row); });
        return std::move(tally).rows([&c](qint64 activityId) {
            const auto row = c.selectFirst(QStringLiteral("SELECT agent_name FROM collection_activities WHERE id = ?"),
                                           {activityId});
            return row ? row->text(u"agent_name") : std::nullopt;
        });
    });
}

QFuture<std::vector<CallLogEntry>> CollectionsReports::callLogs(const QDateTime& from, const QDateTime& to,
                                                                const Actor& viewer) const
{
    const Range range = secondsOf(from, to);
    const QStringList& contact = ActivityType::contactAttemptCodes();
    const SqlParams params{contact.at(0), contact.at(1), contact.at(2), range.from, range.to};
    return database_.run([params, viewer](SqlConnection& c) {
        requireReports(c, viewer);
        std::vector<CallLogEntry> entries;
        SqlParams bound = params;
        bound.push_back(qint64(kCallLogLimit));
        // Within one second the later-written activity comes first.
        c.forEachRow(
            QStringLiteral("SELECT a.*, acc.customer_name AS customer_name FROM collection_activities AS a"
                           " LEFT JOIN collection_accounts AS acc ON acc.uuid = a.account_uuid"
                           " WHERE a.deleted_at IS NULL AND a.type IN (?, ?, ?) AND a.occurred_at BETWEEN ? AND ?"
                           " ORDER BY a.occurred_at DESC, a.id DESC LIMIT ?"),
            bound, [&entries](const ResultRow& row) {
                entries.push_back(
                    {CollectionActivitiesTable::mapRow(row), row.text(u"customer_name").value_or(kNoAccountName)});
            });
        return entries;
    });
}

QFuture<std::vector<VisitEntry>> CollectionsReports::allVisits(const Actor& viewer,
                                                               const std::optional<QString>& status) const
{
    SqlParams params;
    QString where = QStringLiteral("deleted_at IS NULL");
    if (status) {
        where += QStringLiteral(" AND status = ?");
        params.push_back(*status);
    }
    return database_.run([where, params, viewer](SqlConnection& c) {
        const RecordScope scope(c, viewer, QStringLiteral("account_uuid"));
        SqlParams bound = scope.params(params);
        bound.push_back(qint64(kVisitLimit));
        // NULL sorts first in ascending order: visits recorded without a schedule lead the list. The
        // page is chosen before the join, so only its own visits look up their accounts.
        const QString sql =
            QStringLiteral("SELECT v.*, acc.customer_name AS customer_name FROM (SELECT * FROM field_visits"
                           " WHERE %1 ORDER BY scheduled_date ASC, created_at DESC, id DESC LIMIT ?) AS v"
                           " LEFT JOIN collection_accounts AS acc ON acc.uuid = v.account_uuid"
                           " ORDER BY v.scheduled_date ASC, v.created_at DESC, v.id DESC")
                .arg(scope.where(where));
        std::vector<VisitEntry> entries;
        c.forEachRow(sql, bound, [&entries](const ResultRow& row) {
            entries.push_back({row.text(u"customer_name").value_or(kNoAccountName), FieldVisitsTable::mapRow(row)});
        });
        return entries;
    });
}

QFuture<CommissionReport> CollectionsReports::commissionReport(qint64 baseAllowanceCents, const QDateTime& from,
                                                               const QDateTime& to, double agentRatePct,
                                                               const Actor& viewer) const
{
    const Range range = secondsOf(from, to);
    return database_.run([range, baseAllowanceCents, agentRatePct, viewer](SqlConnection& c) {
        ActorPermissions::requireSection(c, viewer, Section::Commission,
                                         QStringLiteral("Reading the commission report"));
        report_math::requireValidRate(agentRatePct);
        // A negative rate would charge agents for what they collected, and a negative allowance
        // would take money off every agent's payout and the total: both count as 0.
        const double ratePct = std::max(agentRatePct, 0.0);
        const qint64 allowanceCents = std::max<qint64>(baseAllowanceCents, 0);
        // Each fee is rounded before it is added, so the payments are read one by one; a range
        // holds far fewer payments than activities.
        std::vector<CommissionGroup> groups;
        std::map<QString, size_t> indexes;
        c.forEachRow(QStringLiteral("SELECT agent_uuid, agent_name, amount_cents, cf_rate_bps ") + kPaymentsInRange +
                         QStringLiteral(" ORDER BY id"),
                     {range.from, range.to}, [&](const ResultRow& row) {
                         const QString key = row.text(u"agent_uuid").value_or(kUnassignedKey);
                         const auto [at, added] = indexes.try_emplace(key, groups.size());
                         if (added)
                             groups.emplace_back();
                         CommissionGroup& group = groups[at->second];
                         const qint64 amount = count(row, u"amount_cents");
                         group.name = row.text(u"agent_name").value_or(kUnassignedName);
                         group.payments += 1;
                         group.collectedCents = checkedSum(group.collectedCents, amount);
                         group.cfCents = checkedSum(
                             group.cfCents, report_math::collectionFeeCents(amount, count(row, u"cf_rate_bps")));
                     });

        CommissionReport report;
        for (const CommissionGroup& group : groups) {
            report.rows.push_back({group.name, group.payments, group.collectedCents, group.cfCents,
                                   report_math::commissionCents(group.collectedCents, ratePct), allowanceCents});
        }
        std::stable_sort(report.rows.begin(), report.rows.end(), [](const CommissionRow& a, const CommissionRow& b) {
            return a.collectedCents > b.collectedCents;
        });
        report.total = totalOf(report.rows);
        return report;
    });
}

}  // namespace virav
