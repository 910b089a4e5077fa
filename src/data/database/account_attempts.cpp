/*
 * Keeps two derived figures in step with collection_activities: each account's count of live
 * contact attempts (collection_accounts.attempts), and each attempt's 1-based place within its
 * account by occurred_at then uuid (attempt_no). AccountAttempts::follow handles one account
 * through two prepared statements. followAll notes many accounts in a connection-local temp table
 * and updates them with two set-based statements. followAllAfter first tries
 * AttemptsOfManyAccounts, which reads and sorts in memory, and falls back to the temp-table path
 * when that reports a time it cannot order. Every path writes only rows whose stored value
 * differs.
 */
#include "data/database/account_attempts.h"

#include "core/collections/activity_type.h"
#include "data/database/sql_connection.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

namespace virav {
namespace {

// The SQL list of the activity types that are contact attempts.
QString attemptTypes()
{
    // Each code is wrapped in single quotes and the results joined, so codes A and B give 'A',
    // 'B', ready to sit inside IN (...).
    QStringList quoted;
    for (const QString& type : ActivityType::contactAttemptCodes())
        quoted << QLatin1Char('\'') + type + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", "));
}

void bindAccountUuid(Statement& statement, std::string_view uuid)
{
    statement.bindText(1, QByteArrayView(uuid.data(), qsizetype(uuid.size())));
}

// The connection's own table of accounts to follow, left empty between uses.
void createFollowedAccounts(SqlConnection& connection)
{
    // A TEMP table belongs to this connection alone; IF NOT EXISTS lets every batch call this
    // before use, and followNoted empties it afterwards.
    connection.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS followed_attempt_accounts "
                                      "(uuid TEXT PRIMARY KEY) WITHOUT ROWID"));
}

void runThrough(Statement& statement)
{
    // Steps to the end, then resets so the prepared statement can be bound and run again.
    while (statement.step()) {
    }
    statement.reset();
}

// The attempts of every account that holds an activity above a given id, counted and numbered
// from one read of the table in its own order and one sort here. The same window over a table of
// hundreds of thousands of attempts in SQL costs several times as much: SQLite's sorter handles
// each record as a row of values. Only integer times are ordered here; a table holding any other
// is left to the statements.
class AttemptsOfManyAccounts {
public:
    explicit AttemptsOfManyAccounts(SqlConnection& connection) : connection_(connection) {}

    // False, having written nothing, when the table holds a time this does not order.
    bool follow(qint64 activityId)
    {
        // Fills followed_ and sizes counts_; with no activity above the id there is nothing to
        // redo, so it returns true without reading attempts.
        readFollowed(activityId);
        if (followed_.empty())
            return true;
        // readAttempts only reads, so returning false here leaves the tables untouched for the
        // caller's fallback.
        if (!readAttempts())
            return false;
        // Sorting by account index first keeps each account's attempts together; within an
        // account, occurred_at then uuid matches the ORDER BY of the SQL statements, so both paths
        // number alike.
        std::sort(attempts_.begin(), attempts_.end(), [this](const Attempt& a, const Attempt& b) {
            if (a.account != b.account)
                return a.account < b.account;
            if (a.occurredAt != b.occurredAt)
                return a.occurredAt < b.occurredAt;
            return uuidOf(a) < uuidOf(b);  // bytewise, as SQLite's BINARY order
        });
        // renumber must run before recount: its increments leave counts_ holding each account's
        // total, which recount writes.
        renumber();
        recount();
        return true;
    }

private:
    struct Attempt {
        std::uint32_t account = 0;  // its place among the followed accounts (counts_)
        std::uint32_t uuidLength = 0;
        // Offset of this attempt's uuid bytes in the uuids_ buffer, uuidLength long, so no string
        // is allocated per attempt.
        std::size_t uuidAt = 0;  // in uuids_
        qint64 occurredAt = 0;
        qint64 id = 0;
        // Empty when attempt_no is not an integer (for example NULL), which then always differs
        // from a computed place.
        std::optional<qint64> number;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    static std::string_view textOf(const RowView& row, int column)
    {
        // The view points into the current row and lasts only inside the scan callback; callers
        // copy it (a followed_ key, uuids_) before keeping it.
        const QByteArrayView text = row.utf8(column);
        return {text.data(), std::size_t(text.size())};
    }
    std::string_view uuidOf(const Attempt& attempt) const
    {
        return {uuids_.data() + attempt.uuidAt, attempt.uuidLength};
    }

    void readFollowed(qint64 activityId)
    {
        connection_.scanRows(QStringLiteral("SELECT DISTINCT account_uuid FROM collection_activities WHERE id > ?"),
                             {activityId}, [this](const RowView& row) {
                                 // The index passed is the map's size before insertion, so the
                                 // first account gets 0 and the next 1; a repeated uuid keeps its
                                 // first index.
                                 followed_.try_emplace(std::string(textOf(row, 0)), std::uint32_t(followed_.size()));
                             });
        counts_.assign(followed_.size(), 0);
    }

    bool readAttempts()
    {
        bool ordered = true;
        // NOT INDEXED makes this one read of the table in its stored order; rows of accounts that
        // are not followed are dropped in the callback.
        connection_.scanRows(
            QStringLiteral("SELECT account_uuid, occurred_at, uuid, id, attempt_no FROM collection_activities "
                           "NOT INDEXED WHERE deleted_at IS NULL AND type IN (%1)")
                .arg(attemptTypes()),
            {}, [this, &ordered](const RowView& row) {
                const auto account = followed_.find(textOf(row, 0));
                // Once an unordered time has been seen, the remaining rows are skipped, though the
                // scan still runs to its end.
                if (account == followed_.end() || !ordered)
                    return;
                // A followed account's attempt whose occurred_at is text, real or NULL ends the
                // fast path, since only integers are compared here.
                if (row.type(1) != RowView::Type::Integer) {
                    ordered = false;
                    return;
                }
                const std::string_view uuid = textOf(row, 2);
                Attempt attempt{.account = account->second,
                                .uuidLength = std::uint32_t(uuid.size()),
                                .uuidAt = uuids_.size(),
                                .occurredAt = row.integer(1),
                                .id = row.integer(3)};
                if (row.type(4) == RowView::Type::Integer)
                    attempt.number = row.integer(4);
                uuids_.append(uuid);
                attempts_.push_back(attempt);
            });
        return ordered;
    }

    void renumber()
    {
        std::vector<std::pair<qint64, qint64>> changed;  // id, number
        for (std::size_t i = 0; i < attempts_.size(); ++i) {
            const Attempt& attempt = attempts_[i];
            // Pre-increment gives 1 to an account's earliest attempt and 2 to the next; stored
            // numbers 1 and 3 for two attempts yield one change, (id, 2).
            const qint64 place = ++counts_[attempt.account];
            if (attempt.number != place)
                changed.emplace_back(attempt.id, place);
        }
        // In the table's order: each write lands on the page after the one before.
        std::sort(changed.begin(), changed.end());
        Statement number(connection_.handle(),
                         QStringLiteral("UPDATE collection_activities SET attempt_no = ?2 WHERE id = ?1"));
        for (const auto& [id, place] : changed) {
            number.bindInteger(1, id);
            number.bindInteger(2, place);
            runThrough(number);
        }
    }

    void recount()
    {
        std::vector<std::pair<std::string, qint64>> changed;
        // Changes are gathered during the scan and written after it, so no UPDATE runs while the
        // SELECT is still stepping over the same table.
        connection_.scanRows(QStringLiteral("SELECT uuid, attempts FROM collection_accounts WHERE deleted_at IS NULL"),
                             {}, [this, &changed](const RowView& row) {
                                 const auto account = followed_.find(textOf(row, 0));
                                 if (account == followed_.end())
                                     return;
                                 const qint64 live = counts_[account->second];
                                 // A NULL or non-integer stored count is replaced too; a followed
                                 // account with no attempts gets 0.
                                 if (row.type(1) != RowView::Type::Integer || row.integer(1) != live)
                                     changed.emplace_back(account->first, live);
                             });
        Statement count(connection_.handle(),
                        QStringLiteral("UPDATE collection_accounts SET attempts = ?2 WHERE uuid = ?1"));
        for (const auto& [uuid, live] : changed) {
            bindAccountUuid(count, uuid);
            count.bindInteger(2, live);
            runThrough(count);
        }
    }

    SqlConnection& connection_;
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> followed_;
    std::vector<qint64> counts_;  // live attempts of each followed account
    std::vector<Attempt> attempts_;
    // Every attempt's uuid back to back, addressed by uuidAt and uuidLength.
    std::string uuids_;
};

}  // namespace

// Both statements are prepared once per object. For follow_, the inner arg fills in the types,
// then the outer arg puts the count subquery at both %1 markers, including the IS NOT guard that
// skips accounts already right.
AccountAttempts::AccountAttempts(SqlConnection& connection)
    : connection_(connection),
      follow_(std::make_unique<Statement>(
          connection.handle(),
          QStringLiteral("UPDATE collection_accounts SET attempts = (%1) "
                         "WHERE uuid = ?1 AND deleted_at IS NULL AND attempts IS NOT (%1)")
              .arg(QStringLiteral("SELECT COUNT(*) FROM collection_activities WHERE account_uuid = ?1 "
                                  "AND deleted_at IS NULL AND type IN (%1)")
                       .arg(attemptTypes())))),
      number_(std::make_unique<Statement>(
          connection.handle(),
          QStringLiteral("UPDATE collection_activities SET attempt_no = r.place "
                         "FROM (SELECT id, ROW_NUMBER() OVER (ORDER BY occurred_at, uuid) AS place "
                         "FROM collection_activities WHERE account_uuid = ?1 AND deleted_at IS NULL "
                         "AND type IN (%1)) AS r "
                         "WHERE collection_activities.id = r.id AND collection_activities.attempt_no IS NOT r.place")
              .arg(attemptTypes())))
{}

AccountAttempts::~AccountAttempts() = default;

qint64 AccountAttempts::count(SqlConnection& connection, const QString& accountUuid)
{
    // A read only: the stored counts are not touched, and value_or(0) answers 0 when live reads as
    // no integer.
    return connection
        .selectFirst(QStringLiteral("SELECT COUNT(*) AS live FROM collection_activities WHERE account_uuid = ? "
                                    "AND deleted_at IS NULL AND type IN (%1)")
                         .arg(attemptTypes()),
                     {accountUuid})
        ->integer(u"live")
        .value_or(0);
}

void AccountAttempts::follow(std::string_view accountUuid)
{
    // Both statements take the account as ?1; runThrough resets each after its run, so the next
    // call can rebind it.
    bindAccountUuid(*follow_, accountUuid);
    runThrough(*follow_);
    bindAccountUuid(*number_, accountUuid);
    runThrough(*number_);
}

void AccountAttempts::followAll(const std::vector<std::string_view>& accountUuids)
{
    // Returns before creating the temp table or preparing note_.
    if (accountUuids.empty())
        return;
    createFollowedAccounts(connection_);
    // Prepared only after the table exists, because SQLite cannot prepare an INSERT into a missing
    // table; kept for later calls.
    if (!note_) {
        note_ = std::make_unique<Statement>(
            connection_.handle(), QStringLiteral("INSERT OR IGNORE INTO followed_attempt_accounts (uuid) VALUES (?1)"));
    }
    for (const std::string_view uuid : accountUuids) {
        bindAccountUuid(*note_, uuid);
        // INSERT OR IGNORE against the primary key makes duplicate uuids in the list harmless.
        runThrough(*note_);
    }
    followNoted(Reach::ByAccount);
}

void AccountAttempts::followAllAfter(qint64 activityId)
{
    // The in-memory path either does the whole job or, having written nothing, returns false so
    // the SQL path below does it.
    if (AttemptsOfManyAccounts(connection_).follow(activityId))
        return;
    createFollowedAccounts(connection_);
    // Notes the same accounts readFollowed selects: every account with an activity whose id
    // exceeds activityId.
    connection_.execute(QStringLiteral("INSERT OR IGNORE INTO followed_attempt_accounts (uuid) "
                                       "SELECT DISTINCT account_uuid FROM collection_activities WHERE id > ?"),
                        {activityId});
    // WholeTable makes the numbering scan collection_activities once, filtered by the noted set,
    // instead of joining from each noted account.
    followNoted(Reach::WholeTable);
}

void AccountAttempts::followNoted(Reach reach)
{
    // Each account's count from one grouped pass, and the numbers of all their attempts from one
    // sort: a statement for each account would read every account's records once per page.
    const QString types = attemptTypes();
    // The LEFT JOIN keeps noted accounts that have no live attempts, and COUNT(a.id) gives them 0;
    // deleted accounts are left alone.
    connection_.execute(
        QStringLiteral("UPDATE collection_accounts SET attempts = c.live FROM (SELECT f.uuid AS uuid, COUNT(a.id) AS "
                       "live FROM followed_attempt_accounts AS f LEFT JOIN collection_activities AS a "
                       "ON a.account_uuid = f.uuid AND a.deleted_at IS NULL AND a.type IN (%1) GROUP BY f.uuid) AS c "
                       "WHERE collection_accounts.uuid = c.uuid AND collection_accounts.deleted_at IS NULL "
                       "AND collection_accounts.attempts IS NOT c.live")
            .arg(types));
    // %1 takes the types and %2 a FROM clause ending in WHERE or AND, so the text after it
    // completes the condition; ORDER BY a.id hands rows to the update in table order.
    connection_.execute(
        QStringLiteral("UPDATE collection_activities SET attempt_no = r.place FROM (SELECT a.id AS id, "
                       "ROW_NUMBER() OVER (PARTITION BY a.account_uuid ORDER BY a.occurred_at, a.uuid) AS place "
                       "FROM %2 a.deleted_at IS NULL AND a.type IN (%1) ORDER BY a.id) AS r "
                       "WHERE collection_activities.id = r.id AND collection_activities.attempt_no IS NOT r.place")
            .arg(types, reach == Reach::ByAccount
                            ? QStringLiteral("followed_attempt_accounts AS f JOIN collection_activities AS a "
                                             "ON a.account_uuid = f.uuid WHERE")
                            : QStringLiteral("collection_activities AS a NOT INDEXED WHERE a.account_uuid IN "
                                             "(SELECT uuid FROM followed_attempt_accounts) AND")));
    // Empties the connection's table so the next batch starts with no accounts noted.
    connection_.execute(QStringLiteral("DELETE FROM followed_attempt_accounts"));
}

}  // namespace virav
