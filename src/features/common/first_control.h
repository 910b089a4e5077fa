#pragma once

class QWidget;

namespace virav {

// The first control inside `area` that Tab stops at, in the order of the focus chain: shown,
// enabled and taking the focus from the keyboard. nullptr when the area holds none.
QWidget* firstControl(const QWidget& area);

}  // namespace virav
