#pragma once

#include <QString>

#include <exception>

namespace virav::startup {

// The log entry of an error: "<label>: <text>", a newline and the stack trace.
QString errorEntry(const QString& label, const QString& text, const QString& stackTrace);

// The text of a caught error for the log and the error page: its type, ": " and its message
// ("virav::InvalidArgumentError: Encryption key must be at least 256 bits."), so a report tells
// what failed without a debugger.
QString errorText(const std::exception_ptr& error);

// For the rest of the run: the toolkit's critical and fatal messages go to the start-up log as
// well as to the console, and an exception that ends the process (std::terminate) is logged
// before it does. Errors raised inside event handlers are caught by GuardedApplication.
void installErrorLogging();

}  // namespace virav::startup
