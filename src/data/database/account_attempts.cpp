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

void runThrough(Statement& statement)
{
    while (statement.step()) {
    }
    statement.reset();
}

}  // namespace

AccountAttempts::AccountAttempts(SqlConnection& connection)
    : follow_(std::make_unique<Statement>(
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

}  // namespace virav
