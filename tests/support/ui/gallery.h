#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace virav::test {

// Pictures of screens and dialogs for a person to look at, in <build>/tests/gallery/<name>.png:
// shows the widget at the size, waits until no part of it is loading or fading and its deferred
// layouts are done, and saves what it draws.
// Returns false (with a test failure recorded) when the picture could not be made.
bool saveGalleryShot(QWidget& widget, const QString& name, QSize size = {1280, 800});

// Does the layouts asked for so far, which Qt leaves to posted events: sizes and scroll ranges are
// current afterwards.
void settleLayouts();

}  // namespace virav::test
