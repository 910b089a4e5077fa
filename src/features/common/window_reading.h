#pragma once

class QWidget;

namespace virav {

// Makes a top-level widget read as a window named by its title. Qt reads a bare QWidget as a
// nameless panel (a "filler"), which is how a screen reader would otherwise meet the application's
// main window. Call it from the window's constructor, before anything asks for its reading.
void readAsWindow(QWidget& window);

}  // namespace virav
