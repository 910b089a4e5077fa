/*
 * Builds the providers declared in the header. The three repositories are created over the
 * database that appDatabaseProvider supplies, through watch, so they are built again when it
 * changes. The list builders also watch a table, so they run again when that table is written, and
 * they return the repository's pending query.
 */
#include "features/clients/clients_providers.h"

#include "core/state/provider_container.h"
#include "data/repositories/team_repository.h"
#include "features/common/app_database_provider.h"
#include "features/common/session_provider.h"
#include "tables/collection_accounts_table.h"

namespace virav {
namespace clients_detail {

std::shared_ptr<const ClientsRepository> buildClientsAdminRepository(state::Ref& ref)
{
    return std::make_shared<const ClientsRepository>(*ref.watch(appDatabaseProvider));
}

std::shared_ptr<const CollectionsRepository> buildClientsCollections(state::Ref& ref)
{
    return std::make_shared<const CollectionsRepository>(*ref.watch(appDatabaseProvider));
}

std::shared_ptr<const ComplianceSettingsStore> buildComplianceStore(state::Ref& ref)
{
    return std::make_shared<const ComplianceSettingsStore>(*ref.watch(appDatabaseProvider));
}

QFuture<std::vector<Client>> buildClientList(state::Ref& ref)
{
    // Watching ClientsTable makes any write to the clients table re-run this list.
    ref.watchTables<ClientsTable>();
    return ref.watch(clientsAdminRepositoryProvider)->list();
}

QFuture<std::map<qint64, qint64>> buildClientCardCounts(state::Ref& ref)
{
    // The counts follow the accounts table, not the clients table, so a new account refreshes the
    // numbers without reloading the list.
    ref.watchTables<CollectionAccountsTable>();
    return ref.watch(clientsAdminRepositoryProvider)->accountCounts();
}

QFuture<std::vector<User>> buildClientStaff(state::Ref& ref)
{
    ref.watchTables<UsersTable>();
    // A TeamRepository is made again on each run, over the same database.
    return TeamRepository(*ref.watch(appDatabaseProvider)).staff();
}

}  // namespace clients_detail

}  // namespace virav
