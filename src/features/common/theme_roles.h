#pragma once

#include "core/theme/app_theme.h"

#include <optional>

class QBoxLayout;
class QLayout;
class QWidget;

namespace virav {

// How a screen takes its look from the theme: a widget gets a text role (and, where its colour
// differs, a tone) and the application style sheet does the rest; layouts take their gaps from
// the spacing scale. Set a role before or after the widget is shown: a later change restyles it.

void setTextRole(QWidget& widget, TextRole role);
void setTextTone(QWidget& widget, TextTone tone);
// Back to the role's own colour.
void clearTextTone(QWidget& widget);
// The tone the widget was given, or none while it has its role's own colour.
std::optional<TextTone> textTone(const QWidget& widget);
// A button's look by its style name (AppTheme::kOutlinedButton, kDangerButton...); it may change
// after the button is shown.
void setButtonStyle(QWidget& button, const char* style);
// The widget draws the background, outline and rounding of a surface of the theme.
void setSurface(QWidget& widget, Surface surface);

// A gap of the theme's spacing scale, in pixels.
int space(Space gap);

void setLayoutSpacing(QLayout& layout, Space gap);
void setLayoutMargins(QLayout& layout, Space all);
void setLayoutMargins(QLayout& layout, Space horizontal, Space vertical);
void setLayoutMargins(QLayout& layout, Space left, Space top, Space right, Space bottom);
// A fixed gap in a row or column.
void addLayoutGap(QBoxLayout& layout, Space gap);

}  // namespace virav
