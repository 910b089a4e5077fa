#include "features/common/screen_room.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace virav {
namespace {

// What a window manager adds around a window of its own: a title bar above, a border elsewhere.
constexpr QMargins kWindowFrameAllowance{4, 40, 4, 4};

}  // namespace

QMargins windowFrameAllowance()
{
    return kWindowFrameAllowance;
}

QRect windowRoom(const QScreen& screen)
{
    return screen.availableGeometry().marginsRemoved(kWindowFrameAllowance);
}

QRect windowRoomOf(const QWidget& widget)
{
    const QScreen* screen = widget.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? windowRoom(*screen) : QRect();
}

void keepOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen || !window.isVisible())
        return;
    const QRect available = screen->availableGeometry();
    // Before the window manager has told the frame, allow for one.
    const QRect frame = window.frameGeometry() != window.geometry()
                            ? window.frameGeometry()
                            : window.geometry().marginsAdded(kWindowFrameAllowance);
    QPoint shift;
    if (frame.right() > available.right())
        shift.rx() = available.right() - frame.right();
    if (frame.bottom() > available.bottom())
        shift.ry() = available.bottom() - frame.bottom();
    // The top left corner wins: a title bar above the screen cannot be grabbed again.
    shift.rx() = std::max(shift.x(), available.left() - frame.left());
    shift.ry() = std::max(shift.y(), available.top() - frame.top());
    if (!shift.isNull())
        window.move(window.pos() + shift);
}

}  // namespace virav
