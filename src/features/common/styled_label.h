#pragma once

#include "core/theme/app_theme.h"

#include <QString>

class QLabel;
class QWidget;

namespace virav {

// "color: …; font-size: …; font-weight: …;": text in a colour and a text style of the theme.
QString textStyleSheet(quint32 color, AppTheme::TextStyle style);

// A label showing text in a colour and a text style of the theme.
QLabel* styledLabel(const QString& text, quint32 color, AppTheme::TextStyle style, QWidget* parent = nullptr);

}  // namespace virav
