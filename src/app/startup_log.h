#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace virav::startup {

// The start-up log: one plain UTF-8 file that is only ever appended to, one
// "[<local ISO-8601 time>] <message>" entry per event of the start-up and per uncaught error for
// the rest of the run. A message with newlines (an error and its stack trace) is written as it is.

// What decides where the log goes, so both systems' rules can be checked on either.
struct LogEnvironment {
    std::optional<QString> localAppData;
    std::optional<QString> appData;
    QString temporaryDirectory;
    // The per-user folder for logs and other state ($XDG_STATE_HOME, else ~/.local/state); empty
    // when there is none.
    QString userStateDirectory;
    // Every user writes to the same temporary folder (Unix), unlike Windows, where it is per user.
    bool temporaryDirectoryIsShared = false;

    // This process's environment on this system.
    static LogEnvironment current();
};

// LOCALAPPDATA, else APPDATA, else the temporary directory where it belongs to the user alone
// (Windows) and the user's state folder where it is shared (Unix); then ViRAV and
// startup_error.log, joined with the native separator. Empty when there is no place for a log.
QString logPath(const LogEnvironment& environment);

// The path for this process, read afresh on every call.
QString logPath();

// Appends one entry and flushes it before returning; true when the entry is in the file. Never
// fails: when the folder cannot be made or the file cannot be written the entry is lost. On Unix
// it writes only into a folder that belongs to the user and that nobody else may write to, never
// through a symbolic link, and creates the file readable by the user alone.
bool logStartup(const QString& message) noexcept;

// The entry as written, newline included. The time is local, with milliseconds, and with the
// microseconds as three more digits when they are not zero.
QString logEntry(std::chrono::system_clock::time_point time, const QString& message);

}  // namespace virav::startup
