/*
 * Times a SQL script run by the sqlite3 shell, found on PATH, in a process of its own.
 */
#include "support/sqlite_shell.h"

#include "support/bench_timing.h"

#include <QProcess>
#include <QStandardPaths>

#include <stdexcept>

namespace virav::bench {
namespace {

const QString kShell = QStringLiteral("sqlite3");

}  // namespace

bool SqliteShell::available()
{
    return !QStandardPaths::findExecutable(kShell).isEmpty();
}

double SqliteShell::timeScript(const QString& databasePath, const QByteArray& script)
{
    if (!available())
        throw std::runtime_error("the sqlite3 shell is not installed");
    QProcess shell;
    // Output is discarded, so a large result cannot fill a pipe and stall the shell.
    shell.setStandardOutputFile(QProcess::nullDevice());
    // The time includes the shell's own start-up.
    const auto start = SteadyClock::now();
    shell.start(kShell, {QStringLiteral("-bail"), databasePath});
    if (!shell.waitForStarted())
        throw std::runtime_error("the sqlite3 shell did not start");
    shell.write(script);
    // Closing stdin ends the script, so the shell exits; the wait has no timeout.
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const double ms = millisecondsSince(start);
    if (shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        throw std::runtime_error("the sqlite3 shell failed: " + shell.readAllStandardError().trimmed().toStdString());
    return ms;
}

}  // namespace virav::bench
