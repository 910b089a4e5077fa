/*
 * Puts theme looks on widgets through dynamic properties that the application style sheet reads: a
 * text role, a tone, a button style or a surface. It also sizes layout gaps from the theme's
 * spacing scale. Every property setter goes through setStyledProperty, which skips a value that is
 * already set and re-polishes a widget that was already polished so its new look shows. Spacing
 * always comes from AppTheme::light().
 */
#include "features/common/theme_roles.h"

#include <QBoxLayout>
#include <QLayout>
#include <QStyle>
#include <QWidget>

namespace virav {
namespace {

// A property the style sheet reads is only looked at when the widget is polished: one that
// changes later needs the widget polished again.
void setStyledProperty(QWidget& widget, const char* name, const QVariant& value)
{
    // An unchanged value returns here, so repeated calls cost no restyle or repaint.
    if (widget.property(name) == value)
        return;
    widget.setProperty(name, value);
    // A widget that has not been polished yet reads the property when it is first polished, so
    // nothing more is needed.
    if (!widget.testAttribute(Qt::WA_WState_Polished))
        return;
    // Unpolish followed by polish makes the style match the widget's selectors again against its
    // new property value.
    widget.style()->unpolish(&widget);
    widget.style()->polish(&widget);
    widget.update();
}

}  // namespace

void setTextRole(QWidget& widget, TextRole role)
{
    setStyledProperty(widget, AppTheme::kTextRoleProperty, QString(AppTheme::textRoleName(role)));
}

void setTextTone(QWidget& widget, TextTone tone)
{
    setStyledProperty(widget, AppTheme::kTextToneProperty, QString(AppTheme::textToneName(tone)));
}

void clearTextTone(QWidget& widget)
{
    // An invalid QVariant removes the dynamic property, so textTone then reads an empty name and
    // returns nullopt.
    setStyledProperty(widget, AppTheme::kTextToneProperty, QVariant());
}

std::optional<TextTone> textTone(const QWidget& widget)
{
    const QString name = widget.property(AppTheme::kTextToneProperty).toString();
    if (name.isEmpty())
        return std::nullopt;
    // Walks the tone values from Ink to OnDarkMuted as integers and matches by name. A name
    // outside that range gives nullopt.
    for (int tone = int(TextTone::Ink); tone <= int(TextTone::OnDarkMuted); ++tone) {
        if (name == AppTheme::textToneName(TextTone(tone)))
            return TextTone(tone);
    }
    return std::nullopt;
}

void setButtonStyle(QWidget& button, const char* style)
{
    setStyledProperty(button, AppTheme::kButtonStyleProperty, QString::fromLatin1(style));
}

void setSurface(QWidget& widget, Surface surface)
{
    // A plain QWidget paints a style sheet background only with this attribute set.
    widget.setAttribute(Qt::WA_StyledBackground);
    setStyledProperty(widget, AppTheme::kSurfaceProperty, QString(AppTheme::surfaceName(surface)));
}

int space(Space gap)
{
    // Always measured on the light theme, whichever theme the widgets are drawn with.
    return AppTheme::light().space(gap);
}

void setLayoutSpacing(QLayout& layout, Space gap)
{
    layout.setSpacing(space(gap));
}

void setLayoutMargins(QLayout& layout, Space all)
{
    setLayoutMargins(layout, all, all, all, all);
}

void setLayoutMargins(QLayout& layout, Space horizontal, Space vertical)
{
    setLayoutMargins(layout, horizontal, vertical, horizontal, vertical);
}

void setLayoutMargins(QLayout& layout, Space left, Space top, Space right, Space bottom)
{
    layout.setContentsMargins(space(left), space(top), space(right), space(bottom));
}

void addLayoutGap(QBoxLayout& layout, Space gap)
{
    layout.addSpacing(space(gap));
}

}  // namespace virav
