/*
 * Reads the signed-in user from the container at the moment of the call and turns it into an
 * Actor.
 */
#include "features/collections/state/acting_user.h"

#include "core/state/provider_container.h"
#include "features/common/session_provider.h"

namespace virav {

Actor actingUser(state::ProviderContainer& container)
{
    const std::optional<User>& user = container.read(sessionProvider);
    if (!user)
        return {};
    return {user->uuid, user->name};
}

}  // namespace virav
