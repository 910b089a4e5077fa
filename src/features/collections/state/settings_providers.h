#pragma once

#include "core/compliance/compliance_config.h"
#include "core/messaging/messaging_config.h"
#include "core/messaging/messaging_service.h"
#include "core/providers/secure_store_provider.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "data/repositories/compliance_settings_store.h"
#include "data/repositories/messaging_settings_store.h"

#include <memory>

namespace virav {

namespace detail {
std::shared_ptr<const MessagingSettingsStore> buildMessagingSettingsStore(state::Ref& ref);
std::shared_ptr<const ComplianceSettingsStore> buildComplianceSettingsStore(state::Ref& ref);
QFuture<MessagingConfig> buildMessagingConfig(state::Ref& ref);
QFuture<std::shared_ptr<MessagingService>> buildMessagingService(state::Ref& ref);
QFuture<ComplianceConfig> buildComplianceConfig(state::Ref& ref);
}  // namespace detail

using state::Lifetime;

// The settings stores over the database (and the secure store); rebuilt only if those change.
inline const state::Provider<std::shared_ptr<const MessagingSettingsStore>> messagingSettingsStoreProvider{
    "messagingSettingsStoreProvider", &detail::buildMessagingSettingsStore};
inline const state::Provider<std::shared_ptr<const ComplianceSettingsStore>> complianceSettingsStoreProvider{
    "complianceSettingsStoreProvider", &detail::buildComplianceSettingsStore};

// The stored gateway and SMTP settings with their passwords. Kept: a screen that saves them
// invalidates it.
inline const state::FutureProvider<MessagingConfig> messagingConfigProvider{"messagingConfigProvider",
                                                                            &detail::buildMessagingConfig};
// The gateway client of the stored settings. A new one follows every new configuration, so a
// save also drops the Yeastar login token and starts the T200 ports from the first again.
inline const state::FutureProvider<std::shared_ptr<MessagingService>> messagingServiceProvider{
    "messagingServiceProvider", &detail::buildMessagingService};
// The stored compliance settings; read afresh by each screen that comes to watch them.
inline const state::FutureProvider<ComplianceConfig> complianceConfigProvider{
    "complianceConfigProvider", &detail::buildComplianceConfig, Lifetime::AutoDispose};

}  // namespace virav
