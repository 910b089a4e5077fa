/*
 * Returns the session's user as an Actor made of its uuid and name, or a default Actor when nobody
 * is signed in.
 */
#include "features/media/media_actor.h"

#include "core/state/provider_container.h"
#include "features/common/session_provider.h"

namespace virav {

Actor mediaActor(state::ProviderContainer& container)
{
    const std::optional<User>& user = container.read(sessionProvider);
    if (!user)
        return {};
    return {user->uuid, user->name};
}

}  // namespace virav
