#pragma once

#include "core/theme/app_theme.h"

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace virav {

// Turns the theme's values into what the toolkit uses: the style, the palette, the application
// font and the style sheet, for every window of the application.
class ThemeInstaller {
public:
    ThemeInstaller() = delete;

    static void apply(QApplication& application, const AppTheme& theme);

    // What apply changes, as it stands: the start-up applies the theme while its steps run and
    // puts this back when it shows the error page instead, which is drawn without the theme.
    struct Look {
        QString styleName;
        QPalette palette;
        QFont font;
        QString styleSheet;
    };
    static Look currentLook(const QApplication& application);
    static void restore(QApplication& application, const Look& look);

    // The theme's preferred family where it is installed, else the platform's sans-serif.
    static QString fontFamily(const AppTheme& theme);
};

}  // namespace virav
