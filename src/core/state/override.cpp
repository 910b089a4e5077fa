/*
 * Two named factories fill the private constructor: ofProvider keeps the provider's full key, and
 * ofFamily sets coversFamily so the container matches by origin alone.
 */
#include "core/state/override.h"

namespace virav::state {

Override::Override(ProviderKey key, bool coversFamily, ElementFactory factory)
    : key_(std::move(key)),
      coversFamily_(coversFamily),
      factory_(std::move(factory))
{}

Override Override::ofProvider(ProviderKey key, ElementFactory factory)
{
    return Override(std::move(key), false, std::move(factory));
}

Override Override::ofFamily(const void* familyOrigin, ElementFactory factory)
{
    // The container reads only origin() from this key, since each member's key also carries its
    // argument.
    return Override(ProviderKey(familyOrigin), true, std::move(factory));
}

}  // namespace virav::state
