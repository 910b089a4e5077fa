#pragma once

#include "core/state/exception_message.h"
#include "core/state/state_error.h"

#include <QString>

#include <concepts>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace virav::state {

// The state of a value that arrives later: loading, data or error. The latest data outlives a
// reload and a failure, so a screen can keep showing its old rows next to a spinner or an error.
// The data is immutable and shared between copies: a state copied at each reload, or handed to a
// listener, costs the same for a list of fifty thousand rows as for one.
template <class T>
class AsyncValue {
public:
    // Nothing has arrived yet.
    static AsyncValue loading() { return AsyncValue(); }

    static AsyncValue data(T value) { return shared(std::make_shared<const T>(std::move(value))); }

    // Data already made elsewhere (on a worker thread), taken without a copy; a null pointer is
    // loading.
    static AsyncValue shared(std::shared_ptr<const T> value)
    {
        AsyncValue result;
        result.value_ = std::move(value);
        result.loading_ = result.value_ == nullptr;
        return result;
    }

    static AsyncValue failure(std::exception_ptr error)
    {
        AsyncValue result;
        result.error_ = std::move(error);
        result.loading_ = false;
        return result;
    }

    // This state while a new load runs: the latest data and error stay visible.
    AsyncValue reloading() const
    {
        AsyncValue result = *this;
        result.loading_ = true;
        return result;
    }

    // This state after a failed load: the latest data stays visible.
    AsyncValue failed(std::exception_ptr error) const
    {
        AsyncValue result = *this;
        result.error_ = std::move(error);
        result.loading_ = false;
        return result;
    }

    // The same state with its value passed through f: loading, error and latest data alike.
    template <class F>
    auto map(F f) const -> AsyncValue<std::invoke_result_t<F&, const T&>>
    {
        using U = std::invoke_result_t<F&, const T&>;
        AsyncValue<U> result = value_ ? AsyncValue<U>::data(f(*value_)) : AsyncValue<U>::loading();
        result.loading_ = loading_;
        result.error_ = error_;
        return result;
    }

    bool isLoading() const { return loading_; }
    bool hasValue() const { return value_ != nullptr; }
    bool hasError() const { return error_ != nullptr; }
    // Loading again with something already on screen.
    bool isReloading() const { return loading_ && (hasValue() || hasError()); }

    // The latest data. Without any, rethrows the error, or throws a StateError while loading.
    const T& value() const
    {
        if (value_)
            return *value_;
        if (error_)
            std::rethrow_exception(error_);
        throw StateError(QStringLiteral("The value is still loading"));
    }

    T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }

    // The latest data as its shared, immutable instance (null without any): for a model that keeps
    // the rows, or a worker that reads them, without copying them.
    const std::shared_ptr<const T>& sharedValue() const { return value_; }

    const std::exception_ptr& error() const { return error_; }
    QString errorMessage() const { return exceptionMessage(error_); }

    // Errors compare by identity: a new failure is always a change.
    bool operator==(const AsyncValue& other) const requires std::equality_comparable<T>
    {
        if (loading_ != other.loading_ || error_ != other.error_)
            return false;
        if (value_ == other.value_)
            return true;
        return value_ && other.value_ && *value_ == *other.value_;
    }

private:
    AsyncValue() = default;

    std::shared_ptr<const T> value_;
    std::exception_ptr error_;
    bool loading_ = true;

    template <class>
    friend class AsyncValue;
};

}  // namespace virav::state
