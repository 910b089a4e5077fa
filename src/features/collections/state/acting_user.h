#pragma once

#include "data/repositories/audit_writer.h"

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

// The signed-in user at this moment, as the author of an account change: uuid and name, both none
// while nobody is signed in. Read when a save starts, never earlier.
Actor actingUser(state::ProviderContainer& container);

}  // namespace virav
