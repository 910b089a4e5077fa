#include "core/platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace virav::platform {

QString applicationSupportDirectory()
{
    // AppDataLocation is derived from the application name; make sure it is ours whoever started us.
    if (QCoreApplication::applicationName() != QLatin1String(kApplicationName))
        QCoreApplication::setApplicationName(QLatin1String(kApplicationName));
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(path);
    return path;
}

QString temporaryDirectory()
{
    return QDir::tempPath();
}

bool temporaryDirectoryIsShared()
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

QString userStateDirectory()
{
#ifdef Q_OS_WIN
    return {};
#else
    // A relative XDG_STATE_HOME is invalid and ignored, as the base directory rules say.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(state))
        return QDir::cleanPath(state);
    const QString home = QDir::homePath();
    if (home.isEmpty() || home == QDir::rootPath())
        return {};
    return home + QStringLiteral("/.local/state");
#endif
}

}  // namespace virav::platform
