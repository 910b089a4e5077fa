#pragma once

class QWidget;

namespace virav {

// What a screen or dialog tells of an outcome ("Synced — …", "Settings saved.", a refusal) is
// spoken when it appears, not only shown: assistive technology reads such a widget as an alert,
// named by its whole text, and learns of each new text as an alert that appears.

// Reads `widget` (a label, or a frame named by its accessible name) as an alert from now on. Call
// it when the widget is made, before assistive technology first asks for it.
void readAsAlert(QWidget& widget);

// Tells assistive technology that `widget`, read as an alert, has something new to say, so that a
// screen reader speaks it now. A hidden widget says nothing: it is spoken when it shows.
void announce(QWidget& widget);

}  // namespace virav
