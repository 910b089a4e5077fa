#pragma once

#include "data/repositories/audit_writer.h"

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

// The signed-in user as the author of a media change, read when the action starts; none while
// nobody is signed in.
Actor mediaActor(state::ProviderContainer& container);

}  // namespace virav
