/*
 * Turns a user, or the session's current one, into the author recorded with a change; nobody
 * signed in gives an empty actor.
 */
#include "features/common/session_actor.h"

#include "core/state/provider_container.h"
#include "features/common/session_provider.h"

namespace virav {

Actor sessionActor(const std::optional<User>& user)
{
    if (!user)
        return {};
    return {user->uuid, user->name};
}

Actor sessionActor(state::ProviderContainer& container)
{
    return sessionActor(container.read(sessionProvider));
}

}  // namespace virav
