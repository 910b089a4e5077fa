#include "data/repositories/seed_stamp.h"

#include "data/database/sql_connection.h"

namespace virav {

QDateTime SeedStamp::time()
{
    return QDateTime::fromSecsSinceEpoch(kSeconds);
}

void SeedStamp::settle(SqlConnection& connection, const QString& table, const QStringList& uuids)
{
    if (uuids.isEmpty())
        return;
    SqlParams params{kSeconds, kSeconds, kSeconds};
    QStringList marks;
    for (const QString& uuid : uuids) {
        params.push_back(uuid);
        marks << QStringLiteral("?");
    }
    // Written directly: a local change would stamp past the stored time, and this must go back. A
    // removed default is never settled: its removal must keep outranking the first start's copy.
    connection.execute(QStringLiteral("UPDATE %1 SET \"created_at\" = ?, \"updated_at\" = ? WHERE \"updated_at\" > ? "
                                      "AND \"created_at\" = \"updated_at\" AND \"deleted_at\" IS NULL "
                                      "AND \"uuid\" IN (%2)")
                           .arg(quoteIdentifier(table), marks.join(QStringLiteral(", "))),
                       params);
}

}  // namespace virav
