#pragma once

#include "core/state/provider_base.h"
#include "core/state/state_element.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace virav::state {

class ElementBase;
class ProviderContainer;

// What a provider's builder (and a notifier) uses to reach the rest of the state. Belongs to one
// provider's state in one container and lives as long as that state.
class Ref {
public:
    Ref(ProviderContainer& container, ElementBase& element);
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // Reads a provider and rebuilds this one when it changes. The dependencies are recorded anew on
    // every build: one no longer watched no longer triggers rebuilds.
    template <class S>
    const S& watch(const ProviderOf<S>& provider)
    {
        return static_cast<StateElement<S>&>(watchElement(provider)).state();
    }

    // Reads a provider without depending on it.
    template <class S>
    const S& read(const ProviderOf<S>& provider)
    {
        return static_cast<StateElement<S>&>(readElement(provider)).state();
    }

    // The notifier of a (async) notifier provider, for calling its methods.
    template <class P>
    typename P::NotifierType& notifier(const P& provider)
    {
        return static_cast<typename P::ElementType&>(readElement(provider)).notifier();
    }

    // Rebuilds this provider after a committed write to any of these database tables, as the
    // database reports through ProviderContainer::tablesChanged. Recorded anew on every build.
    // Tables are named by their generated classes (ref.watchTables<ClientsTable, UsersTable>()), so
    // a misspelt table fails to compile instead of never refreshing.
    template <class... Tables>
    requires(sizeof...(Tables) > 0) void watchTables() { watchTableNames({QString::fromLatin1(Tables::kSqlName)...}); }
    // Tells the container that these tables changed (the bridge from the database calls it).
    void tablesChanged(const QSet<QString>& tables);

    // Runs before the next rebuild and when the state is disposed; the latest registered first.
    void onDispose(std::function<void()> callback);
    void invalidateSelf();
    void invalidate(const ProviderBase& provider);

private:
    void watchTableNames(const QStringList& tables);
    ElementBase& watchElement(const ProviderBase& provider);
    ElementBase& readElement(const ProviderBase& provider);

    ProviderContainer& container_;
    ElementBase& element_;
};

}  // namespace virav::state
