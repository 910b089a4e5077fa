#include "features/common/screen_room.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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

}  // namespace virav
