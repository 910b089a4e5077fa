#pragma once

#include "core/state/provider.h"

namespace virav {

class AppDatabase;

// The one database of the application; the start-up registers it for every part.
inline const state::Provider<AppDatabase*> appDatabaseProvider =
    state::Provider<AppDatabase*>::mustBeOverridden("appDatabaseProvider");

}  // namespace virav
