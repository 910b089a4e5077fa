#include "app/theme_installer.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>

namespace virav {
namespace {

QColor color(quint32 argb)
{
    return QColor::fromRgba(argb);
}

QPalette palette(const AppTheme& theme)
{
    QPalette palette;
    palette.setColor(QPalette::Window, color(theme.background));
    palette.setColor(QPalette::WindowText, color(theme.ink));
    palette.setColor(QPalette::Base, color(theme.surface));
    palette.setColor(QPalette::AlternateBase, color(theme.background));
    palette.setColor(QPalette::Text, color(theme.ink));
    palette.setColor(QPalette::PlaceholderText, color(theme.mutedInk));
    palette.setColor(QPalette::Button, color(theme.surface));
    palette.setColor(QPalette::ButtonText, color(theme.ink));
    palette.setColor(QPalette::Highlight, color(theme.primary));
    palette.setColor(QPalette::HighlightedText, color(theme.surface));
    palette.setColor(QPalette::ToolTipBase, color(theme.ink));
    palette.setColor(QPalette::ToolTipText, color(theme.surface));
    palette.setColor(QPalette::Link, color(theme.primary));
    palette.setColor(QPalette::Mid, color(theme.divider));
    palette.setColor(QPalette::Disabled, QPalette::Text, color(theme.mutedInk));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, color(theme.mutedInk));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, color(theme.mutedInk));
    return palette;
}

}  // namespace

QString ThemeInstaller::fontFamily(const AppTheme& theme)
{
    if (QFontDatabase::hasFamily(theme.preferredFontFamily))
        return theme.preferredFontFamily;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

void ThemeInstaller::apply(QApplication& application, const AppTheme& theme)
{
    // Fusion draws the same on every platform, so the style sheet meets the same base everywhere.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);  // the application takes ownership
    QApplication::setPalette(palette(theme));
    const QString family = fontFamily(theme);
    QFont font(family);
    font.setPixelSize(14);
    QApplication::setFont(font);
    application.setStyleSheet(theme.styleSheet(family));
}

}  // namespace virav
