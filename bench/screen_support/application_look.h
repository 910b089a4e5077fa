#pragma once

#include "app/theme_installer.h"
#include "core/theme/app_theme.h"

#include <QApplication>

namespace virav::bench {

// The screen benchmarks measure their screen as the user sees it: in the style, palette, font and
// style sheet the application installs at start-up, which cost time at every widget's polish.
inline void applyApplicationLook(QApplication& application)
{
    ThemeInstaller::apply(application, AppTheme::light());
}

}  // namespace virav::bench
