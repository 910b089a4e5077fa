#include "features/collections/state/settings_providers.h"

#include "features/common/app_database_provider.h"
#include "features/common/async_inputs.h"
#include "tables/app_settings_table.h"

namespace virav::detail {

std::shared_ptr<const MessagingSettingsStore> buildMessagingSettingsStore(state::Ref& ref)
{
    return std::make_shared<const MessagingSettingsStore>(*ref.watch(appDatabaseProvider),
                                                          *ref.watch(secureStoreProvider));
}

std::shared_ptr<const ComplianceSettingsStore> buildComplianceSettingsStore(state::Ref& ref)
{
    return std::make_shared<const ComplianceSettingsStore>(*ref.watch(appDatabaseProvider));
}

QFuture<MessagingConfig> buildMessagingConfig(state::Ref& ref)
{
    ref.watchTables<AppSettingsTable>();
    return ref.watch(messagingSettingsStoreProvider)->messagingConfig();
}

QFuture<std::shared_ptr<MessagingService>> buildMessagingService(state::Ref& ref)
{
    return withSettled(ref, ref.watch(messagingConfigProvider), [](const MessagingConfig& config) {
        // Building a service sends nothing; it logs in and picks a port at its first message.
        return state::readyFuture(std::make_shared<MessagingService>(config));
    });
}

QFuture<ComplianceConfig> buildComplianceConfig(state::Ref& ref)
{
    ref.watchTables<AppSettingsTable>();
    return ref.watch(complianceSettingsStoreProvider)->complianceConfig();
}

}  // namespace virav::detail
