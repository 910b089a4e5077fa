#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace virav::bench {

// The floor of a bulk write: the same rows written by the sqlite3 shell alone, from a script, with
// nothing of the application around it.
class SqliteShell {
public:
    // Whether the sqlite3 shell is installed.
    static bool available();
    // Runs the script on the file, stopping at its first failing statement, and gives the
    // milliseconds from the shell's start to its exit. Throws std::runtime_error when the shell is
    // missing or a statement fails.
    static double timeScript(const QString& databasePath, const QByteArray& script);
};

}  // namespace virav::bench
