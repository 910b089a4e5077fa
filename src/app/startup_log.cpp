#include "app/startup_log.h"

#include "core/platform/app_paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace virav::startup {
namespace {

QString baseFolder()
{
    for (const char* variable : {"LOCALAPPDATA", "APPDATA"}) {
        if (qEnvironmentVariableIsSet(variable))
            return qEnvironmentVariable(variable);
    }
    return platform::temporaryDirectory();
}

// The log may hold error details; its folder is made readable by the current user only.
bool makeFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    QDir parent = info.absoluteDir();
    if (!parent.exists() && !QDir().mkpath(parent.absolutePath()))
        return false;
    return parent.mkdir(info.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace

QString logPath()
{
    return QDir::toNativeSeparators(baseFolder() + QStringLiteral("/ViRAV/startup_error.log"));
}

QString logEntry(std::chrono::system_clock::time_point time, const QString& message)
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(time.time_since_epoch());
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    const auto micros = (sinceEpoch - wholeSeconds).count();

    const QDateTime local = QDateTime::fromSecsSinceEpoch(wholeSeconds.count());
    QString stamp = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    stamp += QStringLiteral(".%1").arg(micros / 1000, 3, 10, QLatin1Char('0'));
    if (micros % 1000 != 0)
        stamp += QStringLiteral("%1").arg(micros % 1000, 3, 10, QLatin1Char('0'));
    return QLatin1Char('[') + stamp + QStringLiteral("] ") + message + QLatin1Char('\n');
}

void logStartup(const QString& message) noexcept
{
    try {
        const QString path = logPath();
        const QString folder = QFileInfo(QDir::fromNativeSeparators(path)).absolutePath();
        if (!makeFolder(folder))
            return;
        // Unbuffered append: the whole entry goes out in one write, so entries from other threads
        // never interleave within one, and it is in the file before we return.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
        file.write(logEntry(std::chrono::system_clock::now(), message).toUtf8());
    } catch (...) {
        // The log must never stop what it reports on.
    }
}

}  // namespace virav::startup
