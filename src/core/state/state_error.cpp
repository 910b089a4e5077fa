/*
 * Builds the container's error messages; the base keeps the QString alongside the std::string that
 * what() returns.
 */
#include "core/state/state_error.h"

namespace virav::state {

StateError::StateError(const QString& message) : std::runtime_error(message.toStdString()), message_(message)
{}

MissingOverrideError::MissingOverrideError(const QString& providerName)
    : StateError(QStringLiteral("%1 must be overridden").arg(providerName))
{}

CircularDependencyError::CircularDependencyError(const QString& path)
    : StateError(QStringLiteral("Circular dependency between providers: %1").arg(path))
{}

}  // namespace virav::state
