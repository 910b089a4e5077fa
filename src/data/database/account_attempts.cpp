#include "data/database/account_attempts.h"

#include "core/collections/activity_type.h"
#include "data/database/column_stamps.h"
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

void runThrough(Statement& statement)
{
    while (statement.step()) {
    }
    statement.reset();
}

}  // namespace

AccountAttempts::AccountAttempts(SqlConnection& connection)
    // A removed attempt lowers the count: its removal is among the records the count follows.
    : follow_(std::make_unique<Statement>(
          connection.handle(),
          QStringLiteral("UPDATE collection_accounts SET attempts = n.live, %1 "
                         "FROM (SELECT COUNT(*) FILTER (WHERE deleted_at IS NULL) AS live, "
                         "COALESCE(MAX(updated_at), 0) AS latest FROM collection_activities "
                         "WHERE account_uuid = ?1 AND type IN (%2)) AS n "
                         "WHERE collection_accounts.uuid = ?1 AND collection_accounts.deleted_at IS NULL "
                         "AND collection_accounts.attempts IS NOT n.live")
              .arg(ColumnStamps::assignmentSql(
                       QStringLiteral("n.latest"),
                       {{QStringLiteral("attempts"), QStringLiteral("collection_accounts.attempts IS NOT n.live")}},
                       QStringLiteral("collection_accounts")),
                   attemptTypes()))),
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

}  // namespace virav
