/*
 * Builds the compliance settings store over the app database and the config read from it. The
 * config rebuilds on every committed change to the app settings table.
 */
#include "features/collections/state/settings_providers.h"

#include "features/common/app_database_provider.h"
#include "tables/app_settings_table.h"

namespace virav::detail {

std::shared_ptr<const ComplianceSettingsStore> buildComplianceSettingsStore(state::Ref& ref)
{
    return std::make_shared<const ComplianceSettingsStore>(*ref.watch(appDatabaseProvider));
}

QFuture<ComplianceConfig> buildComplianceConfig(state::Ref& ref)
{
    ref.watchTables<AppSettingsTable>();
    return ref.watch(complianceSettingsStoreProvider)->complianceConfig();
}

}  // namespace virav::detail
