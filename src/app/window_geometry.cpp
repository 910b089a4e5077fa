#include "app/window_geometry.h"

#include "core/platform/app_paths.h"

#include <QEvent>
#include <QSettings>
#include <QWidget>

namespace virav {
namespace {

const QString kGeometryKey = QStringLiteral("window/geometry");

// An INI file on every system (no registry on Windows), under the user's configuration folder.
QSettings userSettings()
{
    const QString name = QLatin1String(platform::kApplicationName);
    return QSettings(QSettings::IniFormat, QSettings::UserScope, name, name);
}

}  // namespace

WindowGeometry::WindowGeometry(QWidget& window, QSize defaultSize) : QObject(&window), window_(window)
{
    restore(defaultSize);
    window_.installEventFilter(this);
}

void WindowGeometry::restore(QSize defaultSize)
{
    // restoreGeometry keeps the window on a screen that is still there and no smaller than its
    // minimum size, so a changed monitor layout does not lose it.
    const QByteArray stored = userSettings().value(kGeometryKey).toByteArray();
    if (stored.isEmpty() || !window_.restoreGeometry(stored))
        window_.resize(defaultSize.expandedTo(window_.minimumSize()));
}

void WindowGeometry::store() const
{
    QSettings settings = userSettings();
    settings.setValue(kGeometryKey, window_.saveGeometry());
    settings.sync();
}

bool WindowGeometry::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && event->type() == QEvent::Close)
        store();
    return QObject::eventFilter(watched, event);
}

}  // namespace virav
