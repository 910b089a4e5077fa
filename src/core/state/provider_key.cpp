/*
 * Gives provider keys the equality and hash that let one unordered map hold plain providers and
 * family members together.
 */
#include "core/state/provider_key.h"

namespace virav::state {

ProviderKey::ProviderKey(const void* origin, std::shared_ptr<const FamilyArgument> argument)
    : origin_(origin),
      argument_(std::move(argument))
{}

bool operator==(const ProviderKey& a, const ProviderKey& b)
{
    if (a.origin_ != b.origin_)
        return false;
    // A key without an argument only equals another key without one.
    if (!a.argument_ || !b.argument_)
        return a.argument_ == b.argument_;
    return a.argument_->equals(*b.argument_);
}

std::size_t ProviderKeyHash::operator()(const ProviderKey& key) const
{
    // Argumentless keys hash by origin alone.
    const std::size_t argumentHash = key.argument() ? key.argument()->hash() : 0;
    return qHashMulti(0, key.origin(), argumentHash);
}

}  // namespace virav::state
