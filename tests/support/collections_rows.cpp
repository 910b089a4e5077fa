#include "support/collections_rows.h"

#include "core/platform/uuid.h"
#include "data/database/tables/collection_accounts_table.h"
#include "data/database/tables/collection_activities_table.h"

namespace virav::test {

CollectionAccountsCompanion accountRow(const QString& customerName)
{
    return CollectionAccountsCompanion::insert(platform::newUuid(), customerName);
}

CollectionActivitiesCompanion activityRow(const QString& accountUuid, const QString& type)
{
    auto row = CollectionActivitiesCompanion::insert(platform::newUuid(), accountUuid);
    row.type = type;
    return row;
}

QStringList customerNames(const std::vector<CollectionAccount>& accounts)
{
    QStringList names;
    for (const CollectionAccount& account : accounts)
        names << account.customerName;
    return names;
}

}  // namespace virav::test
