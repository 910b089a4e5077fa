/*
 * Installs and restores the application's look. apply sets Fusion, a palette mapped from the
 * theme's colours, a 14 px font and the theme's style sheet, whose arrow pictures are PNGs drawn
 * into a temporary folder. currentLook records the style name, palette, font and sheet so that
 * restore can put them back. Each ArrowImageFolder is parented to the application, so its folder
 * and files last until the application is destroyed, and earlier folders stay when another theme
 * is applied.
 */
#include "app/theme_installer.h"

#include "app/png_file.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>

namespace virav {
namespace {

// Theme colours are 32-bit ARGB integers; fromRgba takes the alpha from the top byte.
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
    // Text on a highlight or a tooltip uses the surface colour on the primary or ink ground,
    // reversing the usual ink-on-surface pairing.
    palette.setColor(QPalette::HighlightedText, color(theme.surface));
    palette.setColor(QPalette::ToolTipBase, color(theme.ink));
    palette.setColor(QPalette::ToolTipText, color(theme.surface));
    palette.setColor(QPalette::Link, color(theme.primary));
    palette.setColor(QPalette::Mid, color(theme.divider));
    // A setColor without a group sets every group, so these three lines override only the disabled
    // group, where text turns muted.
    palette.setColor(QPalette::Disabled, QPalette::Text, color(theme.mutedInk));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, color(theme.mutedInk));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, color(theme.mutedInk));
    return palette;
}

// The arrow pictures of the style sheet, in a folder of this run that goes with the application.
class ArrowImageFolder : public QObject {
public:
    ArrowImageFolder(const AppTheme& theme, QObject* application) : QObject(application)
    {
        // If the temporary folder cannot be created, no pictures are drawn and both image paths
        // keep their default values.
        if (!folder_.isValid())
            return;
        const QColor color = QColor::fromRgba(theme.primary);
        images_.down = save(QStringLiteral("arrow-down.png"), color, false);
        images_.up = save(QStringLiteral("arrow-up.png"), color, true);
    }

    const AppTheme::ArrowImages& images() const { return images_; }

private:
    QString save(const QString& name, const QColor& color, bool up)
    {
        // Drawn at twice the size, so it stays sharp on high-density screens.
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The chevron runs from x 5 to x 19 with its tip at x 12. Pointing up puts the tip at y 8
        // and the arms at y 16; pointing down swaps these.
        const qreal tip = up ? 8 : 16;
        const qreal base = up ? 16 : 8;
        painter.drawPolyline(QPolygonF({QPointF(5, base), QPointF(12, tip), QPointF(19, base)}));
        painter.end();
        const QString path = folder_.filePath(name);
        // A failed write yields an empty path instead of one to a missing file.
        return writePngFile(image, path) ? path : QString();
    }

    QTemporaryDir folder_;
    AppTheme::ArrowImages images_;
};

}  // namespace

QString ThemeInstaller::fontFamily(const AppTheme& theme)
{
    // Falls back to the system's general font when the preferred family is not installed. The
    // returned family is also what the style sheet receives.
    if (QFontDatabase::hasFamily(theme.preferredFontFamily))
        return theme.preferredFontFamily;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

ThemeInstaller::Look ThemeInstaller::currentLook(const QApplication& application)
{
    return {.styleName = QApplication::style()->name(),
            .palette = QApplication::palette(),
            .font = QApplication::font(),
            .styleSheet = application.styleSheet()};
}

void ThemeInstaller::restore(QApplication& application, const Look& look)
{
    application.setStyleSheet(look.styleSheet);
    // The style is re-created only when its name differs. If the factory does not know the
    // recorded name, the current style stays.
    if (QApplication::style()->name() != look.styleName) {
        if (QStyle* style = QStyleFactory::create(look.styleName))
            QApplication::setStyle(style);  // the application takes ownership
    }
    QApplication::setPalette(look.palette);
    QApplication::setFont(look.font);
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
    // Made again for each theme applied; the folder of an earlier one goes with the application.
    const auto* arrows = new ArrowImageFolder(theme, &application);
    // The sheet gets the resolved family, so it agrees with the application font set just above.
    application.setStyleSheet(theme.styleSheet(family, arrows->images()));
}

}  // namespace virav
