/*
 * Holds the graph bookkeeping shared by every element: its display name, its links to dependencies
 * and dependents, the tables it watches and its dispose callbacks. A build records links and
 * tables through link and watchTables; unlinkDependencies clears both and hands back the old
 * dependencies, and tearDown ends the current build and runs its cleanup.
 */
#include "core/state/element.h"

#include "core/state/exception_message.h"
#include "core/state/provider_container.h"
#include "core/state/provider_definition.h"
#include "core/state/ref.h"

#include <QDebug>

#include <algorithm>

namespace virav::state {

namespace {
QString nameOf(const ProviderKey& key, const ProviderDefinition& definition)
{
    // Without a family argument the name is the definition's own; with one whose description is
    // 42, definition accountProvider becomes "accountProvider(42)".
    if (!key.argument())
        return definition.name();
    return QStringLiteral("%1(%2)").arg(definition.name(), key.argument()->describe());
}
}  // namespace

ElementBase::ElementBase(ProviderContainer& container, ProviderKey key, const ProviderDefinition& definition)
    : container_(container),
      key_(std::move(key)),
      name_(nameOf(key_, definition)),
      autoDispose_(definition.lifetime() == Lifetime::AutoDispose),
      ref_(std::make_unique<Ref>(container, *this))
{}

ElementBase::~ElementBase() = default;

void ElementBase::addDisposeCallback(std::function<void()> callback)
{
    disposeCallbacks_.push_back(std::move(callback));
}

void ElementBase::announceChange()
{
    container_.onElementChanged(*this);
}

void ElementBase::tearDown()
{
    endBuild();
    // Latest first, like destructors: a later resource may rely on an earlier one.
    const std::vector<std::function<void()>> callbacks = std::exchange(disposeCallbacks_, {});
    for (auto callback = callbacks.rbegin(); callback != callbacks.rend(); ++callback) {
        try {
            (*callback)();
        } catch (...) {
            // Cleanup runs inside container updates and destructors: a failure must not stop them.
            qWarning().noquote() << "A dispose callback of" << name_
                                 << "failed:" << exceptionMessage(std::current_exception());
        }
    }
}

void ElementBase::link(ElementBase& dependency)
{
    // Watching the same dependency twice in one build keeps one link each way, in the order of
    // first watch.
    if (std::find(dependencies_.begin(), dependencies_.end(), &dependency) != dependencies_.end())
        return;
    dependencies_.push_back(&dependency);
    dependency.dependents_.push_back(this);
}

void ElementBase::watchTables(const QStringList& tables)
{
    for (const QString& table : tables) {
        // Duplicates are skipped, so each table appears once, in the order first watched.
        if (!watchedTables_.contains(table))
            watchedTables_.append(table);
    }
}

bool ElementBase::watchesAnyOf(const QSet<QString>& tables) const
{
    return std::any_of(watchedTables_.cbegin(), watchedTables_.cend(),
                       [&tables](const QString& table) { return tables.contains(table); });
}

std::vector<ElementBase*> ElementBase::unlinkDependencies()
{
    watchedTables_.clear();
    // Each former dependency drops this element from its dependents, keeping both sides of the
    // graph in step.
    std::vector<ElementBase*> previous = std::exchange(dependencies_, {});
    for (ElementBase* dependency : previous)
        std::erase(dependency->dependents_, this);
    return previous;
}

}  // namespace virav::state
