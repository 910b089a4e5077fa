#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace virav::test {

// Pictures of screens and dialogs for a person to look at, in <build>/tests/gallery/<name>.png:
// shows the widget at the size, lets fades and deferred layouts settle, and saves what it draws.
// Returns false (with a test failure recorded) when the picture could not be made.
bool saveGalleryShot(QWidget& widget, const QString& name, QSize size = {1280, 800});

}  // namespace virav::test
