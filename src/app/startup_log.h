#pragma once

#include <QString>

#include <chrono>

namespace virav::startup {

// The start-up log: one plain UTF-8 file that is only ever appended to, one
// "[<local ISO-8601 time>] <message>" entry per event of the start-up and per uncaught error for
// the rest of the run. A message with newlines (an error and its stack trace) is written as it is.

// LOCALAPPDATA, else APPDATA, else the system temporary directory, then ViRAV and
// startup_error.log, joined with the native separator. Read afresh on every call.
QString logPath();

// Appends one entry and flushes it before returning. Never fails: when the folder cannot be made
// or the file cannot be written the entry is lost.
void logStartup(const QString& message) noexcept;

// The entry as written, newline included. The time is local, with milliseconds, and with the
// microseconds as three more digits when they are not zero.
QString logEntry(std::chrono::system_clock::time_point time, const QString& message);

}  // namespace virav::startup
