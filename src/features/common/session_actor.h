#pragma once

#include "data/repositories/audit_writer.h"
#include "tables/users_table.h"

#include <optional>

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

// The user as the author of a change: uuid and name, both none for nobody.
Actor sessionActor(const std::optional<User>& user);

// The signed-in user at this moment as the author of a change; none while nobody is signed in.
// Read it when the change starts, never earlier: the session may change in between.
Actor sessionActor(state::ProviderContainer& container);

}  // namespace virav
