#pragma once

#include <QMargins>
#include <QRect>

class QScreen;
class QWidget;

namespace virav {

// The part of a screen a window's content may take so that the whole window, its frame and title
// bar included, stays on the screen's available area (without the panels and docks of the
// desktop). The frame is not known before a window first shows: a title bar's height is allowed
// above and a border's width on the other sides.
QRect windowRoom(const QScreen& screen);
// What a window manager is expected to add around a window: a title bar above, a border elsewhere.
QMargins windowFrameAllowance();

// The room of the screen `widget` is on, or of the primary screen; empty when there is none.
QRect windowRoomOf(const QWidget& widget);

// Moves a shown window that has grown past its screen's available area back within it, its frame
// included, as far as its size allows: a dialog grows downwards from where it first showed, and
// would otherwise put its buttons below the screen's edge. A window that fits stays where it is.
void keepOnScreen(QWidget& window);

}  // namespace virav
