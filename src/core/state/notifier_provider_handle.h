#pragma once

#include "core/state/provider_base.h"

#include <QAnyStringView>

#include <concepts>
#include <functional>
#include <memory>

namespace virav::state {

// Makes a provider's notifier on first use; `attach` ties the new notifier to its element.
template <class N>
class LazyNotifier {
public:
    using Factory = std::function<std::unique_ptr<N>()>;

    explicit LazyNotifier(Factory factory) : factory_(std::move(factory)) {}

    template <class Attach>
    N& get(Attach attach)
    {
        if (!notifier_) {
            notifier_ = factory_();
            attach(*notifier_);
        }
        return *notifier_;
    }

private:
    Factory factory_;
    std::unique_ptr<N> notifier_;
};

// What the notifier providers, plain and asynchronous, share: the notifier type, a declaration
// by name alone (the notifier made with N's default constructor) and the factory of families.
template <class Self, class N, class Element>
class NotifierProviderHandle : public ProviderHandle<Self, Element> {
    using Base = ProviderHandle<Self, Element>;

public:
    using NotifierType = N;
    using Base::Base;

    explicit NotifierProviderHandle(QAnyStringView name, Lifetime lifetime = Lifetime::KeepAlive)
        : Base(
              name, [] { return std::make_unique<N>(); }, lifetime)
    {}

    // Members of a notifier family get their argument in N's constructor.
    template <class Arg>
    static std::function<std::unique_ptr<N>(const Arg&)> familyFactory() requires std::constructible_from<N, const Arg&>
    {
        return [](const Arg& argument) { return std::make_unique<N>(argument); };
    }
};

}  // namespace virav::state
