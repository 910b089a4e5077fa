#pragma once

#include "core/state/provider_key.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace virav::state {

class ProviderContainer;
class ProviderDefinition;
class Ref;

// The state of one provider inside one container, as a node of the dependency graph: what it
// watches, who watches it, whether it is up to date, and the cleanup of its current build.
// The typed state and the listeners live in StateElement<S>; the container drives the updates.
class ElementBase {
public:
    ElementBase(ProviderContainer& container, ProviderKey key, const ProviderDefinition& definition);
    virtual ~ElementBase();
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;

    const ProviderKey& key() const { return key_; }
    // With the argument for family members: "accountProvider(42)".
    const QString& name() const { return name_; }
    bool isAutoDispose() const { return autoDispose_; }
    Ref& ref() const { return *ref_; }

    // Runs the provider's builder and keeps the outcome, a value or an error: never throws.
    // Returns whether dependents must rebuild (the outcome differs from the previous one).
    virtual bool build() = 0;
    // The error of the last build of a synchronous provider.
    virtual std::exception_ptr buildError() const = 0;

    virtual bool hasListeners() const = 0;
    virtual void removeListener(quint64 listenerId) = 0;
    virtual bool hasPendingNotification() const = 0;
    // Calls the listeners about the changes since the last call, if the state still differs.
    virtual void deliverNotification() = 0;

    void addDisposeCallback(std::function<void()> callback);
    // Database tables whose committed changes make this state stale; recorded anew by every build.
    void watchTables(const QStringList& tables);
    bool watchesAnyOf(const QSet<QString>& tables) const;

protected:
    // Tells the container that the state changed outside a build (a notifier's setState, a
    // future that finished), so dependents rebuild and listeners hear of it.
    void announceChange();
    // Drops what belongs to the current build, such as a future still running.
    virtual void endBuild() {}

private:
    friend class ProviderContainer;

    enum class Freshness {
        Unbuilt,
        Fresh,
        MaybeStale,  // something it watches, directly or not, may have changed
        Stale,       // something it watches changed, or it was invalidated: its cleanup has run
    };

    void tearDown();
    void link(ElementBase& dependency);
    std::vector<ElementBase*> unlinkDependencies();

    ProviderContainer& container_;
    ProviderKey key_;
    QString name_;
    bool autoDispose_;
    std::unique_ptr<Ref> ref_;
    quint64 serial_ = 0;
    Freshness freshness_ = Freshness::Unbuilt;
    bool staleAfterBuild_ = false;
    std::vector<ElementBase*> dependencies_;  // in the order the last build watched them
    std::vector<ElementBase*> dependents_;
    std::vector<std::function<void()>> disposeCallbacks_;
    QStringList watchedTables_;
};

}  // namespace virav::state
