#pragma once

#include <QAccessible>
#include <QWidget>

namespace virav {

// Assistive technology learns of the keyboard focus from the one control that has it. Qt reads a
// widget whose focus proxy has the focus as focused too: a text box's inner viewport, the box
// around a field and its problem line, or a dialog's button box would then be where a screen
// reader finds the focus, on a nameless object around or inside the control.

// The state with "focused" cleared unless the widget itself is the focus widget.
QAccessible::State withOwnFocusOnly(QAccessible::State state, const QWidget& widget);

// Installs, once, the reading of the containers that hand the focus on (a scroll area's viewport,
// a text box's or a preview's; a dialog's button box; a FocusBox) that claims the focus only when
// the container itself has it, and of tab bars, whose current tab is focused only while the tab
// bar has the focus. Every part of the kit that makes such a container calls it first.
void readFocusOnTheControlOnly();

// Once `widget` has the focus, tells assistive technology that the focus is on its current part
// (its reading's focus child: a tab bar's current tab, a month grid's current day). Qt tells only
// of the widget itself, which a screen reader then reads as a nameless list or table; the part is
// told right after it, as the place the arrow keys start from. Installed once per widget.
void tellFocusOnCurrentPart(QWidget& widget);

// A box around one control that hands it the focus (its focus proxy), read as a nameless filler
// that never has the focus itself.
class FocusBox : public QWidget {
    Q_OBJECT

public:
    FocusBox(QWidget* control, QWidget* parent = nullptr);
};

}  // namespace virav
