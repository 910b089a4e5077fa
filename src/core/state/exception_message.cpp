/*
 * Rethrows a stored exception and catches it by type to get its text, checking StateError before
 * std::exception so its message() is used.
 */
#include "core/state/exception_message.h"

#include "core/state/state_error.h"

namespace virav::state {

QString exceptionMessage(const std::exception_ptr& error)
{
    // A null pointer gives an empty string and must not be rethrown.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const StateError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace virav::state
