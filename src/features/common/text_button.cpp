#include "features/common/text_button.h"

#include "core/theme/app_theme.h"

#include <QToolButton>

namespace virav {
namespace {

// Flat until pointed at; the keyboard focus shows as a gold tint, so it is seen without a frame.
QString buttonSheet(const AppTheme& theme)
{
    return QStringLiteral("QToolButton { border: none; border-radius: %1px; background: transparent; }"
                          " QToolButton:hover { background: %2; }"
                          " QToolButton:focus { background: %3; }")
        .arg(theme.buttonRadius)
        .arg(AppTheme::css(AppTheme::tint(theme.primary, 8)), AppTheme::css(AppTheme::tint(theme.secondary, 25)));
}

}  // namespace

QToolButton* textButton(const QString& text, std::optional<LineIcon> icon, QWidget* parent)
{
    const AppTheme theme = AppTheme::light();
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setStyleSheet(buttonSheet(theme) + QStringLiteral(" QToolButton { color: %1; %2 }"
                                                              " QToolButton:disabled { color: %3; }")
                                                   .arg(AppTheme::css(theme.primary), AppTheme::css(theme.captionBold),
                                                        AppTheme::css(theme.hintInk)));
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
    const AppTheme theme = AppTheme::light();
    auto* button = new QToolButton(parent);
    button->setIcon(lineIcon(icon, QColor::fromRgba(color), size));
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setStyleSheet(buttonSheet(theme));
    return button;
}

}  // namespace virav
