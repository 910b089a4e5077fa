#include "core/platform/app_paths.h"

#include "core/platform/private_files.h"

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
    makePrivatePath(path);
    return path;
}

QString temporaryDirectory()
{
    return QDir::tempPath();
}

}  // namespace virav::platform
