#pragma once

#include "core/state/provider.h"

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class AppDatabase;

// The one database of the application; the start-up registers it for every part.
inline const state::Provider<AppDatabase*> appDatabaseProvider =
    state::Provider<AppDatabase*>::mustBeOverridden("appDatabaseProvider");

// From now on, after each database job that committed a change, every state object of the
// container that watches a changed table (Ref::watchTables) rebuilds; so a screen shows fresh data
// after any write, whoever made it. Ends with the container or the database.
void refreshOnDatabaseChanges(state::ProviderContainer& container, const AppDatabase& database);

}  // namespace virav
