#pragma once

#include <QString>

#include <exception>

namespace virav::state {

// The text of a stored exception, for screens and logs: what() of a std::exception (the project's
// error types put their message() there too), or a generic text for anything else.
QString exceptionMessage(const std::exception_ptr& error);

}  // namespace virav::state
