#include "data/repositories/collections_bulk.h"

#include "core/collections/activity_type.h"
#include "core/collections/direction.h"
#include "core/collections/sort_rule.h"
#include "core/collections/text_trim.h"
#include "core/platform/uuid.h"
#include "data/database/activity_day_figures.h"
#include "data/database/app_database.h"
#include "data/database/bulk_write_cache.h"
#include "data/database/index_pause.h"
#include "data/repositories/account_filter.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/actor_scope.h"
#include "data/repositories/collections_actions.h"
#include "data/repositories/collections_deletion.h"
#include "data/repositories/dialer_bridge.h"
#include "data/repositories/masterlist_values.h"
#include "data/repositories/stored_actor.h"
#include "data/repositories/stored_row.h"
#include "data/xlsx_reader/csv_reader.h"
#include "data/xlsx_reader/csv_writer.h"
#include "data/xlsx_reader/date_parsing.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"

#include <QChar>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace virav {
namespace {

const QString kSystemEntity = QStringLiteral("system");
const QString kExporting = QStringLiteral("Exporting the calling list");
const QString kImportingResults = QStringLiteral("Importing dialer results");
const QString kDistributing = QStringLiteral("Distributing accounts");
const QString kClearing = QStringLiteral("Clearing all accounts");
const QString kDialerRemarks = QStringLiteral("Imported from dialer.");

// Where the named columns of a dialer-result file are: the first header cell that reads as the
// name once trimmed and lower-cased.
struct DialerColumns {
    explicit DialerColumns(const QStringList& header)
        : token(find(header, u"token")),
          disposition(find(header, u"disposition")),
          ptpAmount(find(header, u"ptp_amount")),
          ptpDate(find(header, u"ptp_date")),
          notes(find(header, u"notes"))
    {}

    std::optional<qsizetype> token;
    std::optional<qsizetype> disposition;
    std::optional<qsizetype> ptpAmount;
    std::optional<qsizetype> ptpDate;
    std::optional<qsizetype> notes;

private:
    static std::optional<qsizetype> find(const QStringList& header, QStringView name)
    {
        for (qsizetype i = 0; i < header.size(); ++i) {
            if (trimText(header[i]).toLower() == name)
                return i;
        }
        return std::nullopt;
    }
};

// A cell of a result row, trimmed; none when the file has no such column, the row is shorter or
// the cell is blank. The dialer returns the calling list with its columns added, so a cell that the
// export guarded against spreadsheet formulas (a token beginning with "-", say) is read without the
// guard, as the account holds it.
std::optional<QString> cell(const QStringList& row, const std::optional<qsizetype>& column)
{
    if (!column || *column >= row.size())
        return std::nullopt;
    QString text = trimText(CsvWriter::unguarded(trimText(row[*column])));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The call that one result row logs.
ActivityInput dialerCall(const QStringList& row, const DialerColumns& columns)
{
    ActivityInput input;
    input.type = ActivityType::kCall;
    input.direction = Direction::kOut;
    input.disposition = cell(row, columns.disposition);
    input.notes = cell(row, columns.notes).value_or(kDialerRemarks);
    // A zero or unreadable amount is no promise at all.
    if (const qint64 cents = MasterlistValues::money(cell(row, columns.ptpAmount)); cents >= 1)
        input.promisedCents = cents;
    if (const auto date = cell(row, columns.ptpDate))
        input.promisedDate = DateParsing::parseDate(*date);
    return input;
}

QString placeholders(qsizetype count)
{
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

struct DealtAccount {
    qint64 id = 0;
    QString uuid;
};

SqlValue optionalText(const std::optional<QString>& text)
{
    return text ? SqlValue(*text) : SqlValue();
}

// New random uuids for the "assign" activities, handed out in ascending order: each then goes into
// the activities' uuid index just after the one before, where random ones would each land on some
// other page of an index of millions.
class ActivityUuids {
public:
    explicit ActivityUuids(size_t count)
    {
        uuids_.reserve(count);
        for (size_t i = 0; i < count; ++i)
            uuids_.push_back(platform::newUuid());
        std::sort(uuids_.begin(), uuids_.end());
    }

    QString next() { return uuids_.at(next_++); }

private:
    std::vector<QString> uuids_;
    size_t next_ = 0;
};

// The pairs (activity uuid, account uuid) of the "assign" activities recording a hand, in its order,
// as one JSON array: a single statement then writes them all.
QString assignmentsJson(const std::vector<DealtAccount>& accounts, ActivityUuids& uuids)
{
    QJsonArray pairs;
    for (const DealtAccount& account : accounts)
        pairs.append(QJsonArray{uuids.next(), account.uuid});
    return QString::fromUtf8(QJsonDocument(pairs).toJson(QJsonDocument::Compact));
}

// Gives target's accounts to it: the account columns a chunk of ids at a time, then one "assign"
// activity per account, in the hand's order.
void assignTo(SqlConnection& c, const DistributionTarget& target, const std::vector<DealtAccount>& accounts,
              const RecordedUser& agent, const QDateTime& now, ActivityUuids& uuids)
{
    const CollectionAccountsCompanion assignment{
        .assignedTo = std::optional<QString>(target.uuid),
        .assignedName = std::optional<QString>(target.name),
        .updatedAt = now,
        .syncStatus = kSyncPending,
    };
    for (size_t start = 0; start < accounts.size(); start += CollectionsBulk::kDistributionChunk) {
        const size_t end = std::min(accounts.size(), start + CollectionsBulk::kDistributionChunk);
        SqlParams ids;
        ids.reserve(end - start);
        for (size_t i = start; i < end; ++i)
            ids.push_back(accounts[i].id);
        c.update(assignment, QStringLiteral("id IN (%1)").arg(placeholders(qsizetype(ids.size()))), ids);
    }
    // Every other column takes its default, as a single insert of the row would leave it; the
    // stamps are the distribution's, like the accounts'.
    c.execute(
        QStringLiteral("INSERT INTO collection_activities (uuid, account_uuid, agent_uuid, agent_name, type, remarks, "
                       "created_at, updated_at)"
                       " SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), ?, ?, ?, ?, ?6, ?6"
                       " FROM json_each(?5) ORDER BY key"),
        {optionalText(agent.uuid), optionalText(agent.name), ActivityType::kAssign,
         QStringLiteral("Distributed to %1.").arg(target.name), assignmentsJson(accounts, uuids),
         now.toSecsSinceEpoch()});
}

// Dealing this share of the table or more reaches the account indexes keyed on the assignee on
// most of their pages; making them anew from the dealt rows then costs less than keeping them in
// step row by row.
constexpr qint64 kIndexPauseShare = 4;

QString distributionDetails(qint64 total, const DistributionResult& result)
{
    QStringList shares;
    for (const DistributionShare& share : result)
        shares << QString::number(share.count) + QChar(0x2192) + share.name;
    return QStringLiteral("Distributed %1 account(s): %2.").arg(total).arg(shares.join(QStringLiteral(", ")));
}

// The targets in their order, a uuid given again dropped: dealing to one user under two entries
// would hand that user a double share and write two result entries for one uuid.
std::vector<DistributionTarget> distinctTargets(const std::vector<DistributionTarget>& targets)
{
    std::vector<DistributionTarget> distinct;
    QSet<QString> seen;
    for (const DistributionTarget& target : targets) {
        if (!seen.contains(target.uuid)) {
            seen.insert(target.uuid);
            distinct.push_back(target);
        }
    }
    return distinct;
}

}  // namespace

CollectionsBulk::CollectionsBulk(AppDatabase& database, platform::Clock clock)
    : database_(database),
      clock_(std::move(clock))
{}

QFuture<CallingList> CollectionsBulk::exportCallingList(const Actor& actor) const
{
    AccountsQuery callable;
    callable.callableOnly = true;
    return database_.run([callable, actor, now = clock_()](SqlConnection& c) {
        // Anyone who works accounts hands theirs to the dialer: the list keeps to the actor's scope
        // as stored, so an agent's holds the accounts assigned to them and no other.
        ActorPermissions::requireSection(c, actor, Section::Accounts, kExporting);
        const SqlCondition where = SqlCondition::allOf(
            {AccountFilter::accountsFilter(callable, now), AccountFilter::scopeExpr(ActorScope::of(c, actor))});
        SqlParams params = where.params();
        params.push_back(qint64(kCallingListLimit));
        const QString sql = QStringLiteral("SELECT * FROM collection_accounts WHERE %1 ORDER BY %2 LIMIT ?")
                                .arg(where.sql(), AccountFilter::orderBy(SortRule::kBalanceDesc));
        // The new tokens and the audit entry commit together: a failed export leaves no trace, and
        // the next one hands out fresh tokens.
        Transaction transaction(c);
        std::vector<CollectionAccount> accounts = c.selectRows<CollectionAccount>(sql, params);
        QStringList lines{DialerBridge::kHeader};
        qint64 count = 0;
        for (CollectionAccount& account : accounts) {
            if (!account.token) {
                account.token = platform::newUuid();
                // The token alone: handing out a token is not a change that synchronisation sends.
                c.update(CollectionAccountsCompanion{.token = account.token}, QStringLiteral("id = ?"), {account.id});
            }
            if (auto line = DialerBridge::callingListLine(account, *account.token, count + 1)) {
                lines << *line;
                ++count;
            }
        }
        AuditWriter::write(c, {
                                  .action = QStringLiteral("export_calling_list"),
                                  .entity = kSystemEntity,
                                  .details = QStringLiteral("Exported %1 tokenized calling records.").arg(count),
                                  .actor = actor,
                              });
        transaction.commit();
        return CallingList{count, lines.join(QLatin1Char('\n'))};
    });
}

QFuture<DialerImportResult> CollectionsBulk::importDialerResults(const QString& csv, const Actor& actor) const
{
    return database_.run([csv, actor, now = clock_()](SqlConnection& c) -> DialerImportResult {
        ActorPermissions::requireSection(c, actor, Section::Accounts, kImportingResults);
        const Grid rows = CsvReader::parseCsv(csv);
        if (rows.isEmpty())
            return {};
        const DialerColumns columns(rows.front());
        if (!columns.token)
            return {.skipped = qint64(rows.size() - 1), .noTokenColumn = true};

        // All rows and the audit entry or nothing: a failure halfway leaves no half-imported file
        // that a second attempt would log twice.
        Transaction transaction(c);
        // A token of an account outside the actor's scope counts as unknown: the file may come from
        // another user's export.
        const AccountScope scope = ActorScope::of(c, actor);
        DialerImportResult result;
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const QStringList& row = rows[i];
            const auto token = cell(row, columns.token);
            // Read inside the transaction, so a second row for the same account sees the first.
            const auto account =
                token ? c.selectRow<CollectionAccount>(
                            QStringLiteral("SELECT * FROM collection_accounts WHERE token = ? LIMIT 1"), {*token})
                      : std::nullopt;
            if (!account || !scope.covers(account->clientId, account->assignedTo)) {
                ++result.skipped;
                continue;
            }
            CollectionsActions::logActivity(c, *account, actor, dialerCall(row, columns), now);
            ++result.applied;
        }
        AuditWriter::write(
            c,
            {
                .action = QStringLiteral("import_dialer_results"),
                .entity = kSystemEntity,
                .details =
                    QStringLiteral("Imported %1 dialer results (%2 skipped).").arg(result.applied).arg(result.skipped),
                .actor = actor,
            });
        transaction.commit();
        return result;
    });
}

QFuture<DistributionResult> CollectionsBulk::distributeByFilter(const AccountsQuery& query, const Actor& actor,
                                                                const std::vector<DistributionTarget>& targets) const
{
    return database_.run([query, actor, targets = distinctTargets(targets),
                          now = clock_()](SqlConnection& c) -> DistributionResult {
        ActorPermissions::requireRight(c, actor, AccessRight::AssignAccounts, kDistributing);
        for (const DistributionTarget& target : targets)
            ActorScope::requireAssignee(c, target.uuid, kDistributing);
        const SqlCondition where = SqlCondition::allOf(
            {AccountFilter::accountsFilter(query, now), AccountFilter::scopeExpr(ActorScope::of(c, actor))});
        const QString sql = QStringLiteral("SELECT id, uuid FROM collection_accounts WHERE %1 ORDER BY %2")
                                .arg(where.sql(), AccountFilter::orderBy(SortRule::kBalanceDesc));
        const SqlParams& params = where.params();
        if (targets.empty())
            return {};
        Transaction transaction(c);
        // Every account of the portfolio may be dealt: its index pages and those of the activities
        // stay cached until the commit instead of being spilled and read again.
        const BulkWriteCache cache(c);
        // Dealt in balance order: account i goes to target i modulo the number of targets.
        std::vector<std::vector<DealtAccount>> hands(targets.size());
        size_t dealt = 0;
        c.forEachRow(sql, params, [&](const ResultRow& row) {
            hands[dealt % targets.size()].push_back(
                {row.integer(u"id").value_or(0), row.text(u"uuid").value_or(QString())});
            ++dealt;
        });
        if (dealt == 0)
            return {};

        std::optional<IndexPause> assigneeIndexes;
        if (qint64(dealt) * kIndexPauseShare >= highestRowId(c, CollectionAccountsTable::definition().sqlName))
            assigneeIndexes.emplace(IndexPause::keyedOn(c, CollectionAccountsTable::definition().sqlName,
                                                        {QStringLiteral("assigned_to"), QStringLiteral("assigned_name"),
                                                         QStringLiteral("updated_at"), QStringLiteral("sync_status")}));
        DistributionResult result;
        // Every "assign" activity falls on the actor's day: one statement adds them all to it.
        const qint64 highestActivityBefore = ActivityDayFigures::suspendInsertTrigger(c);
        ActivityUuids uuids(dealt);
        const RecordedUser agent = StoredActor::recorded(c, actor);
        for (size_t t = 0; t < targets.size(); ++t) {
            if (hands[t].empty())
                continue;
            assignTo(c, targets[t], hands[t], agent, now, uuids);
            result.push_back({targets[t].uuid, targets[t].name, qint64(hands[t].size())});
        }
        ActivityDayFigures::resumeInsertTrigger(c, highestActivityBefore);
        if (assigneeIndexes)
            assigneeIndexes->restore();
        AuditWriter::write(c, {
                                  .action = QStringLiteral("assign_distribute"),
                                  .entity = kAccountAuditEntity,
                                  .details = distributionDetails(qint64(dealt), result),
                                  .actor = actor,
                              });
        transaction.commit();
        return result;
    });
}

QFuture<qint64> CollectionsBulk::storedAccountCount() const
{
    return database_.run([](SqlConnection& c) { return CollectionsDeletion::liveAccounts(c); });
}

QFuture<qint64> CollectionsBulk::clearAllAccounts(const Actor& actor, CollectionsDeletion::Progress progress) const
{
    return database_.run([actor, now = clock_(), progress = std::move(progress)](SqlConnection& c) {
        ActorPermissions::requireSuperAdmin(c, actor, kClearing);
        // One transaction: a failure anywhere, the audit entry included, keeps every account with
        // its history.
        Transaction transaction(c);
        const qint64 count = CollectionsDeletion::deleteAll(c, now, progress);
        AuditWriter::write(c, {
                                  .action = QStringLiteral("clear"),
                                  .entity = kAccountAuditEntity,
                                  .details = QStringLiteral("Cleared all %1 collection account(s).").arg(count),
                                  .actor = actor,
                              });
        transaction.commit();
        return count;
    });
}

}  // namespace virav
