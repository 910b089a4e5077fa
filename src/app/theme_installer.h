#pragma once

#include "core/theme/app_theme.h"

#include <QString>

class QApplication;

namespace virav {

// Turns the theme's values into what the toolkit uses: the style, the palette, the application
// font and the style sheet, for every window of the application.
class ThemeInstaller {
public:
    ThemeInstaller() = delete;

    static void apply(QApplication& application, const AppTheme& theme);

    // The theme's preferred family where it is installed, else the platform's sans-serif.
    static QString fontFamily(const AppTheme& theme);
};

}  // namespace virav
