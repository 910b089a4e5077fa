/*
 * Makes the two kinds of flat tool button. Each is parented, raised only on hover, shown with a
 * pointing-hand cursor and focusable by tab and click. Each is tagged with a theme property that
 * names its kind.
 */
#include "features/common/text_button.h"

#include "core/theme/app_theme.h"
#include "features/common/styled_label.h"

#include <QToolButton>

namespace virav {

QToolButton* textButton(const QString& text, std::optional<LineIcon> icon, QWidget* parent)
{
    // The icon colour comes from the light theme's primary colour, whichever theme is in use.
    const AppTheme& theme = AppTheme::light();
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    // Flat until pointed at; the keyboard focus shows as a gold tint, so it is seen without a frame.
    button->setProperty(AppTheme::kFlatButtonProperty, QLatin1String(AppTheme::kFlatTextButton));
    if (icon) {
        button->setIcon(lineIcon(*icon, QColor::fromRgba(theme.primary), 18));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    return button;
}

QToolButton* iconButton(LineIcon icon, const QString& name, quint32 color, int size, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(lineIcon(icon, QColor::fromRgba(color), size));
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    // The name serves as both tooltip and accessible name, since the button shows no text.
    button->setToolTip(plainToolTip(name));
    button->setAccessibleName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setProperty(AppTheme::kFlatButtonProperty, QLatin1String(AppTheme::kFlatIconButton));
    return button;
}

}  // namespace virav
