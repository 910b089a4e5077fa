#pragma once

#include <QString>

#include <stdexcept>

namespace virav::state {

// Every failure raised by the state container itself. The message is what a screen or a log shows.
class StateError : public std::runtime_error {
public:
    explicit StateError(const QString& message);

    const QString& message() const { return message_; }

private:
    QString message_;
};

// A provider declared with mustBeOverridden() was read in a container that does not override it.
class MissingOverrideError final : public StateError {
public:
    explicit MissingOverrideError(const QString& providerName);
};

// A provider watched or read itself, directly or through others, while it was being built.
class CircularDependencyError final : public StateError {
public:
    explicit CircularDependencyError(const QString& path);
};

}  // namespace virav::state
