#pragma once

#include "core/theme/app_theme.h"

#include <QString>

class QLabel;
class QWidget;

namespace virav {

// The one label helper. Its text is plain: names, notes and a server's error text are text, never
// markup ("<CH Name>" shows as typed). Where markup is meant, say so with setTextFormat(Qt::RichText).

// A label in a text role of the theme, optionally in another tone than the role's own.
QLabel* styledLabel(const QString& text, TextRole role, QWidget* parent = nullptr);
QLabel* styledLabel(const QString& text, TextRole role, TextTone tone, QWidget* parent = nullptr);

// Shows a figure in a label that carries its caption as its accessible name ("Unread Leads"): the
// figure ("3") is its description, so a screen reader says both, not the caption alone.
void showFigure(QLabel& figure, const QString& text);

// A tooltip that shows the text as written. Qt takes a tooltip that looks like markup for markup, so
// a client named "<Address> Holdings" would lose its first word and an "<img src=…>" would make the
// tooltip read a file; such a text is escaped into a paragraph of its own words.
QString plainToolTip(const QString& text);

// Lets the mouse select the label's text from the moment the pointer reaches it. A selectable label
// lays its text out as a whole document, so a screen of many read-only values that made each one
// selectable up front would pay that layout for every value at opening, seen or not.
void selectableOnPointer(QLabel& label);

}  // namespace virav
