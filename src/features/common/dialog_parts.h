#pragma once

#include "core/theme/app_theme.h"

#include <QString>

class QCheckBox;
class QLabel;
class QWidget;

namespace virav {

// A wrapping paragraph of a dialog in a text role and tone, found by its object name; plain text.
QLabel* themedParagraph(const QString& objectName, const QString& text, TextRole role, TextTone tone, QWidget* parent);

// A check box of a dialog in a text style, with the theme's focus ring around it while it has the
// keyboard focus (the style's own hint only shows after a Tab). The text is shown as it stands.
QCheckBox* themedCheckBox(const QString& objectName, const QString& text, AppTheme::TextStyle style, QWidget* parent);

}  // namespace virav
