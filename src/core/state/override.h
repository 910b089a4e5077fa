#pragma once

#include "core/state/provider_key.h"

#include <functional>
#include <memory>

namespace virav::state {

class ElementBase;
class ProviderContainer;

// Replaces one provider, or every member of a family, inside one container. Made by a provider's
// overrideWith()/overrideWithValue() and passed to the ProviderContainer constructor.
class Override {
public:
    using ElementFactory = std::function<std::unique_ptr<ElementBase>(ProviderContainer&, const ProviderKey&)>;

    static Override ofProvider(ProviderKey key, ElementFactory factory);
    static Override ofFamily(const void* familyOrigin, ElementFactory factory);

    const ProviderKey& key() const { return key_; }
    bool coversFamily() const { return coversFamily_; }
    const ElementFactory& factory() const { return factory_; }

private:
    Override(ProviderKey key, bool coversFamily, ElementFactory factory);

    ProviderKey key_;
    bool coversFamily_;
    ElementFactory factory_;
};

}  // namespace virav::state
