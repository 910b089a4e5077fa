#pragma once

#include "core/compliance/compliance_config.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "data/repositories/compliance_settings_store.h"

#include <memory>

namespace virav {

namespace detail {
std::shared_ptr<const ComplianceSettingsStore> buildComplianceSettingsStore(state::Ref& ref);
QFuture<ComplianceConfig> buildComplianceConfig(state::Ref& ref);
}  // namespace detail

using state::Lifetime;

// The compliance settings store over the database; rebuilt only if that changes. (The gateway
// settings' providers are in features/common/messaging_providers.h.)
inline const state::Provider<std::shared_ptr<const ComplianceSettingsStore>> complianceSettingsStoreProvider{
    "complianceSettingsStoreProvider", &detail::buildComplianceSettingsStore};

// The stored compliance settings; read afresh by each screen that comes to watch them.
inline const state::FutureProvider<ComplianceConfig> complianceConfigProvider{
    "complianceConfigProvider", &detail::buildComplianceConfig, Lifetime::AutoDispose};

}  // namespace virav
