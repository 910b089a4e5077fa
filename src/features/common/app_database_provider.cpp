/*
 * Forwards each tablesChanged signal of the database's change notifier to the container's
 * tablesChanged; Qt drops the connection when either object is destroyed.
 */
#include "features/common/app_database_provider.h"

#include "core/state/provider_container.h"
#include "data/database/app_database.h"

namespace virav {

void refreshOnDatabaseChanges(state::ProviderContainer& container, const AppDatabase& database)
{
    QObject::connect(&database.changes(), &DatabaseChanges::tablesChanged, &container,
                     &state::ProviderContainer::tablesChanged);
}

}  // namespace virav
