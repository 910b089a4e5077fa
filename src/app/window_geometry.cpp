#include "app/window_geometry.h"

#include "core/platform/app_paths.h"
#include "features/common/screen_room.h"

#include <QEvent>
#include <QSettings>
#include <QWidget>

#include <algorithm>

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
    fitOnScreen();
}

void WindowGeometry::fitOnScreen()
{
    // A default larger than a small screen, or a size kept from a larger screen, would put the
    // window's lower part (the sign-in button) out of reach: it is brought within the screen, its
    // title bar included, down to the window's minimum size.
    const QRect room = windowRoomOf(window_);
    if (room.isEmpty())
        return;
    if (window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QSize size = window_.size().boundedTo(room.size()).expandedTo(window_.minimumSize());
    if (size != window_.size())
        window_.resize(size);
    if (!window_.testAttribute(Qt::WA_Moved))
        return;
    // A kept position (that of the frame): moved back where the whole frame is on the screen.
    const QMargins frame = windowFrameAllowance();
    const QRect available = room.marginsAdded(frame);
    const QSize framed = size.grownBy(frame);
    QPoint at = window_.pos();
    at.setX(std::clamp(at.x(), available.left(), std::max(available.left(), available.right() + 1 - framed.width())));
    at.setY(std::clamp(at.y(), available.top(), std::max(available.top(), available.bottom() + 1 - framed.height())));
    if (at != window_.pos())
        window_.move(at);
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
