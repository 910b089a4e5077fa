#pragma once

#include "core/state/provider_key.h"

#include <QAnyStringView>
#include <QString>

#include <memory>

namespace virav::state {

class ElementBase;
class ProviderContainer;

// Whether a provider's state lives as long as its container, or is dropped once nothing listens
// to it and no other provider watches it.
enum class Lifetime { KeepAlive, AutoDispose };

// The immutable recipe of one provider: its name, lifetime and how to make its state.
class ProviderDefinition {
public:
    ProviderDefinition(QString name, Lifetime lifetime, bool needsOverride)
        : name_(std::move(name)),
          lifetime_(lifetime),
          needsOverride_(needsOverride)
    {}
    virtual ~ProviderDefinition() = default;
    ProviderDefinition(const ProviderDefinition&) = delete;
    ProviderDefinition& operator=(const ProviderDefinition&) = delete;

    const QString& name() const { return name_; }
    Lifetime lifetime() const { return lifetime_; }
    // Declared with mustBeOverridden(): there is no builder to run.
    bool needsOverride() const { return needsOverride_; }

    virtual std::unique_ptr<ElementBase> createElement(ProviderContainer& container, const ProviderKey& key) const = 0;

private:
    QString name_;
    Lifetime lifetime_;
    bool needsOverride_;
};

// The definition of a provider whose state is kept by an Element (one per provider kind).
template <class Element>
class DefinitionOf final : public ProviderDefinition {
public:
    using Builder = typename Element::Builder;

    DefinitionOf(QString name, Lifetime lifetime, Builder builder, bool needsOverride = false)
        : ProviderDefinition(std::move(name), lifetime, needsOverride),
          builder_(std::move(builder))
    {}

    const Builder& builder() const { return builder_; }

    std::unique_ptr<ElementBase> createElement(ProviderContainer& container, const ProviderKey& key) const override
    {
        return std::make_unique<Element>(container, key, *this);
    }

private:
    Builder builder_;
};

}  // namespace virav::state
