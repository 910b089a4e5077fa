#pragma once

#include "core/state/override.h"
#include "core/state/provider_definition.h"
#include "core/state/provider_key.h"

#include <QAnyStringView>
#include <QString>

#include <memory>

namespace virav::state {

// A provider as the container sees it: the identity of a state and the recipe that makes it.
// Provider objects are small immutable values; copies share identity.
class ProviderBase {
public:
    const ProviderKey& key() const { return key_; }
    const ProviderDefinition& definition() const { return *definition_; }
    const QString& name() const { return definition_->name(); }

protected:
    ProviderBase(std::shared_ptr<const ProviderDefinition> definition, ProviderKey key)
        : definition_(std::move(definition)),
          key_(std::move(key))
    {}

private:
    std::shared_ptr<const ProviderDefinition> definition_;
    ProviderKey key_;
};

// A provider whose state has type S: what read, watch and listen accept.
template <class S>
class ProviderOf : public ProviderBase {
public:
    using State = S;

protected:
    using ProviderBase::ProviderBase;
};

namespace detail {
// Selects the constructor that takes an identity made elsewhere (family members).
struct WithKey {
    explicit WithKey() = default;
};
}  // namespace detail

// What every provider kind has in common: declaring one, declaring one that must be overridden,
// and overriding it. Derived is the provider kind, Element keeps its state in a container.
template <class Derived, class Element>
class ProviderHandle : public ProviderOf<typename Element::State> {
public:
    using State = typename Element::State;
    using Builder = typename Element::Builder;
    using Definition = DefinitionOf<Element>;
    using ElementType = Element;

    ProviderHandle(QAnyStringView name, Builder builder, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderHandle(std::make_shared<const Definition>(name.toString(), lifetime, std::move(builder)))
    {}

    ProviderHandle(detail::WithKey, std::shared_ptr<const Definition> definition, ProviderKey key)
        : ProviderOf<State>(std::move(definition), std::move(key))
    {}

    // A provider that has no default: every container that reads it must override it, or the read
    // throws MissingOverrideError.
    static Derived mustBeOverridden(QAnyStringView name, Lifetime lifetime = Lifetime::KeepAlive)
    {
        auto definition = std::make_shared<const Definition>(name.toString(), lifetime, Builder{}, true);
        ProviderKey key(definition.get());
        return Derived(detail::WithKey{}, std::move(definition), std::move(key));
    }

    Override overrideWith(Builder builder) const
    {
        auto substitute =
            std::make_shared<const Definition>(this->name(), this->definition().lifetime(), std::move(builder));
        return Override::ofProvider(this->key(), [substitute](ProviderContainer& container, const ProviderKey& key) {
            return substitute->createElement(container, key);
        });
    }

private:
    explicit ProviderHandle(const std::shared_ptr<const Definition>& definition)
        : ProviderOf<State>(definition, ProviderKey(definition.get()))
    {}
};

}  // namespace virav::state
