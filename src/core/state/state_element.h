#pragma once

#include "core/state/element.h"
#include "core/state/state_error.h"

#include <algorithm>
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace virav::state {

namespace detail {
// Types without == always count as changed.
template <class S>
bool sameValue(const S& a, const S& b)
{
    if constexpr (std::equality_comparable<S>)
        return a == b;
    else
        return false;
}
}  // namespace detail

// An element whose state has type S, with its listeners.
template <class S>
class StateElement : public ElementBase {
public:
    using State = S;
    // previous is empty on the first call of a listener registered with fireImmediately, and when
    // the provider had no state before.
    using Listener = std::function<void(const std::optional<S>& previous, const S& next)>;

    using ElementBase::ElementBase;

    // The current state, or the error of the last build rethrown.
    const S& state() const
    {
        if (error_)
            std::rethrow_exception(error_);
        if (!state_)
            throw StateError(QStringLiteral("%1 has no state yet").arg(name()));
        return *state_;
    }

    // Replaces the state outside a build (notifier methods).
    void replaceState(S next)
    {
        if (assign(std::move(next)))
            announceChange();
    }

    std::exception_ptr buildError() const override { return error_; }

    void addListener(quint64 id, Listener callback)
    {
        listeners_.push_back(std::make_shared<ListenerEntry>(ListenerEntry{id, std::move(callback)}));
    }

    void removeListener(quint64 id) override
    {
        const auto found =
            std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& entry) { return entry->id == id; });
        if (found == listeners_.end())
            return;
        (*found)->active = false;  // a notification in progress skips it
        listeners_.erase(found);
    }

    bool hasListeners() const override { return !listeners_.empty(); }

    // Calls one listener with the current state and no previous one.
    void notifyListener(quint64 id)
    {
        if (!state_ || error_)
            return;
        const auto found =
            std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& entry) { return entry->id == id; });
        if (found != listeners_.end()) {
            const std::shared_ptr<ListenerEntry> entry = *found;
            entry->callback(std::optional<S>(), *state_);
        }
    }

    bool hasPendingNotification() const override { return notificationPending_; }

    void deliverNotification() override
    {
        if (!std::exchange(notificationPending_, false))
            return;
        const std::optional<S> previous = std::exchange(pendingPrevious_, std::nullopt);
        // Changed and changed back before anyone was told: nothing to tell.
        if (!state_ || (previous && detail::sameValue(*previous, *state_)))
            return;
        // A listener may subscribe or unsubscribe others while we call them.
        const std::vector<std::shared_ptr<ListenerEntry>> snapshot = listeners_;
        for (const auto& entry : snapshot) {
            if (entry->active && state_)
                entry->callback(previous, *state_);
        }
    }

protected:
    const std::optional<S>& storedState() const { return state_; }

    // Keeps a new state. Returns whether dependents must rebuild. Listeners hear of it at the next
    // delivery, with the state they saw last as the previous one.
    bool assign(S next)
    {
        const bool recovered = std::exchange(error_, nullptr) != nullptr;
        if (state_ && detail::sameValue(*state_, next))
            return recovered;
        if (hasListeners() && !notificationPending_) {
            notificationPending_ = true;
            pendingPrevious_ = std::move(state_);
        }
        state_.emplace(std::move(next));
        return true;
    }

    // Keeps a failed build. The last state stays for comparison: listeners are not told of errors.
    bool assignError(std::exception_ptr error)
    {
        error_ = std::move(error);
        return true;
    }

private:
    struct ListenerEntry {
        quint64 id;
        Listener callback;
        bool active = true;
    };

    std::optional<S> state_;
    std::exception_ptr error_;
    std::optional<S> pendingPrevious_;
    bool notificationPending_ = false;
    std::vector<std::shared_ptr<ListenerEntry>> listeners_;
};

}  // namespace virav::state
