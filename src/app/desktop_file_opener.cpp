/*
 * Turns a local path into a file URL and hands it to the desktop services.
 */
#include "app/desktop_file_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace virav {

bool DesktopFileOpener::openWithDefaultApp(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace virav
