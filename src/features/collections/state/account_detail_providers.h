#pragma once

#include "core/state/family.h"
#include "data/repositories/clients_repository.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"
#include "tables/field_visits_table.h"
#include "tables/payment_arrangements_table.h"
#include "tables/skiptrace_logs_table.h"

#include <QString>

#include <optional>
#include <vector>

namespace virav {

namespace detail {
QFuture<std::optional<CollectionAccount>> buildSingleAccount(state::Ref& ref, const QString& accountUuid);
QFuture<std::vector<CollectionActivity>> buildAccountActivities(state::Ref& ref, const QString& accountUuid);
QFuture<std::vector<SkiptraceLog>> buildAccountSkiptraces(state::Ref& ref, const QString& accountUuid);
QFuture<std::vector<FieldVisit>> buildAccountVisits(state::Ref& ref, const QString& accountUuid);
QFuture<std::optional<PaymentArrangement>> buildLatestArrangement(state::Ref& ref, const QString& accountUuid);
QFuture<std::optional<std::vector<VisibleField>>> buildClientVisibleFields(state::Ref& ref, const qint64& clientId);
}  // namespace detail

// One account and its history, by account uuid. Kept until a screen invalidates the member of the
// account it changed.
inline const state::FutureProviderFamily<std::optional<CollectionAccount>, QString> singleAccountProvider{
    "singleAccountProvider", &detail::buildSingleAccount};
inline const state::FutureProviderFamily<std::vector<CollectionActivity>, QString> accountActivitiesProvider{
    "accountActivitiesProvider", &detail::buildAccountActivities};
inline const state::FutureProviderFamily<std::vector<SkiptraceLog>, QString> accountSkiptracesProvider{
    "accountSkiptracesProvider", &detail::buildAccountSkiptraces};
inline const state::FutureProviderFamily<std::vector<FieldVisit>, QString> accountVisitsProvider{
    "accountVisitsProvider", &detail::buildAccountVisits};
inline const state::FutureProviderFamily<std::optional<PaymentArrangement>, QString> latestArrangementProvider{
    "latestArrangementProvider", &detail::buildLatestArrangement};

// The raw fields to show for a client, or none while the client is unconfigured; every member
// recomputes after a write to the field configurations.
inline const state::FutureProviderFamily<std::optional<std::vector<VisibleField>>, qint64> clientVisibleFieldsProvider{
    "clientVisibleFieldsProvider", &detail::buildClientVisibleFields};

}  // namespace virav
