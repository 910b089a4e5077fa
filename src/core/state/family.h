#pragma once

#include "core/state/async_notifier.h"
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/override.h"
#include "core/state/provider.h"
#include "core/state/provider_base.h"
#include "core/state/provider_key.h"

#include <QAnyStringView>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace virav::state {

namespace detail {
// The builder of a family member is the provider's builder with the argument appended:
// T(Ref&) becomes T(Ref&, const Arg&), unique_ptr<N>() becomes unique_ptr<N>(const Arg&).
template <class Builder, class Arg>
struct FamilyBuilder;

template <class R, class... Xs, class Arg>
struct FamilyBuilder<std::function<R(Xs...)>, Arg> {
    using Type = std::function<R(Xs..., const Arg&)>;

    static std::function<R(Xs...)> bind(Type builder, Arg argument)
    {
        return [builder = std::move(builder), argument = std::move(argument)](Xs... xs) -> R {
            return builder(std::forward<Xs>(xs)..., argument);
        };
    }
};
}  // namespace detail

// One provider of kind P per argument, each with its own state. Arguments are told apart with
// ==; a qHash(Arg, size_t) overload, found by argument-dependent lookup, makes large families fast.
//
//     inline const ProviderFamily<QString, qint64> accountNameProvider{"accountNameProvider",
//         [](Ref& ref, const qint64& id) { return ...; }};
//     container.read(accountNameProvider(42));
template <class P, class Arg>
class Family {
    using Binder = detail::FamilyBuilder<typename P::Builder, Arg>;

public:
    using Builder = typename Binder::Type;

    Family(QAnyStringView name, Builder builder, Lifetime lifetime = Lifetime::KeepAlive)
        : recipe_(std::make_shared<const Recipe>(Recipe{name.toString(), lifetime, false, std::move(builder)}))
    {}

    // Notifier families: each member's notifier is made with N(const Arg&).
    explicit Family(QAnyStringView name, Lifetime lifetime = Lifetime::KeepAlive) requires requires
    {
        P::template familyFactory<Arg>();
    } : Family(name, Builder(P::template familyFactory<Arg>()), lifetime) {}

    static Family mustBeOverridden(QAnyStringView name, Lifetime lifetime = Lifetime::KeepAlive)
    {
        return Family(std::make_shared<const Recipe>(Recipe{name.toString(), lifetime, true, Builder{}}));
    }

    P operator()(Arg argument) const
    {
        ProviderKey key(origin(), std::make_shared<const FamilyArgumentOf<Arg>>(argument));
        typename P::Builder builder;
        if (!recipe_->needsOverride)
            builder = Binder::bind(recipe_->builder, std::move(argument));
        auto definition = std::make_shared<const typename P::Definition>(recipe_->name, recipe_->lifetime,
                                                                         std::move(builder), recipe_->needsOverride);
        return P(detail::WithKey{}, std::move(definition), std::move(key));
    }

    // Replaces the builder of every member in one container.
    Override overrideWith(Builder builder) const
    {
        return Override::ofFamily(origin(), [recipe = recipe_, builder = std::move(builder)](
                                                ProviderContainer& container, const ProviderKey& key) {
            const Arg& argument = static_cast<const FamilyArgumentOf<Arg>&>(*key.argument()).value();
            const typename P::Definition substitute(recipe->name, recipe->lifetime, Binder::bind(builder, argument));
            return substitute.createElement(container, key);
        });
    }

    // What the keys of this family's members share.
    const void* origin() const { return recipe_.get(); }

private:
    struct Recipe {
        QString name;
        Lifetime lifetime;
        bool needsOverride;
        Builder builder;
    };

    explicit Family(std::shared_ptr<const Recipe> recipe) : recipe_(std::move(recipe)) {}

    std::shared_ptr<const Recipe> recipe_;
};

template <class T, class Arg>
using ProviderFamily = Family<Provider<T>, Arg>;
template <class T, class Arg>
using FutureProviderFamily = Family<FutureProvider<T>, Arg>;
template <class N, class Arg>
using NotifierProviderFamily = Family<NotifierProvider<N>, Arg>;
template <class N, class Arg>
using AsyncNotifierProviderFamily = Family<AsyncNotifierProvider<N>, Arg>;

}  // namespace virav::state
