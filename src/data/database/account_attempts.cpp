#include "data/database/account_attempts.h"

#include "core/collections/activity_type.h"
#include "data/database/sql_connection.h"

#include <QStringList>

namespace virav {
namespace {

// The SQL list of the activity types that are contact attempts.
QString attemptTypes()
{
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
    connection.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS followed_attempt_accounts "
                                      "(uuid TEXT PRIMARY KEY) WITHOUT ROWID"));
}

void runThrough(Statement& statement)
{
    while (statement.step()) {
    }
    statement.reset();
}

}  // namespace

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
    bindAccountUuid(*follow_, accountUuid);
    runThrough(*follow_);
    bindAccountUuid(*number_, accountUuid);
    runThrough(*number_);
}

void AccountAttempts::followAll(const std::vector<std::string_view>& accountUuids)
{
    if (accountUuids.empty())
        return;
    createFollowedAccounts(connection_);
    if (!note_) {
        note_ = std::make_unique<Statement>(
            connection_.handle(), QStringLiteral("INSERT OR IGNORE INTO followed_attempt_accounts (uuid) VALUES (?1)"));
    }
    for (const std::string_view uuid : accountUuids) {
        bindAccountUuid(*note_, uuid);
        runThrough(*note_);
    }
    followNoted(Reach::ByAccount);
}

void AccountAttempts::followAllAfter(qint64 activityId)
{
    createFollowedAccounts(connection_);
    connection_.execute(QStringLiteral("INSERT OR IGNORE INTO followed_attempt_accounts (uuid) "
                                       "SELECT DISTINCT account_uuid FROM collection_activities WHERE id > ?"),
                        {activityId});
    followNoted(Reach::WholeTable);
}

void AccountAttempts::followNoted(Reach reach)
{
    // Each account's count from one grouped pass, and the numbers of all their attempts from one
    // sort: a statement for each account would read every account's records once per page.
    const QString types = attemptTypes();
    connection_.execute(
        QStringLiteral("UPDATE collection_accounts SET attempts = c.live FROM (SELECT f.uuid AS uuid, COUNT(a.id) AS "
                       "live FROM followed_attempt_accounts AS f LEFT JOIN collection_activities AS a "
                       "ON a.account_uuid = f.uuid AND a.deleted_at IS NULL AND a.type IN (%1) GROUP BY f.uuid) AS c "
                       "WHERE collection_accounts.uuid = c.uuid AND collection_accounts.deleted_at IS NULL "
                       "AND collection_accounts.attempts IS NOT c.live")
            .arg(types));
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
    connection_.execute(QStringLiteral("DELETE FROM followed_attempt_accounts"));
}

}  // namespace virav
