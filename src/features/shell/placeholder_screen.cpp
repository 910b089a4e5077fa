/*
 * Lays out a centred column for a section: its icon on a tinted disc, the title, a badge reading
 * "Scheduled for" with the given text, and a fixed note. The constructor stores the title, the
 * icon and the schedule text and builds every child at once; nothing is rebuilt afterwards.
 */
#include "features/shell/placeholder_screen.h"

#include "core/theme/app_theme.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace virav {
namespace {

// The section's icon on a light navy disc.
class IconDisc : public QWidget {
public:
    // The fixed square makes drawEllipse(rect()) draw a circle rather than an oval.
    IconDisc(LineIcon icon, QWidget* parent) : QWidget(parent), icon_(icon) { setFixedSize(88, 88); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = AppTheme::light();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The disc uses the primary colour passed through AppTheme::tint with 8, and the icon is
        // drawn in full primary on top of it.
        const QColor disc = QColor::fromRgba(AppTheme::tint(theme.primary, 8));
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(rect());
        // An inset of 24 on each side leaves a 40 by 40 icon box centred in the 88-pixel disc.
        paintLineIcon(painter, icon_, QRectF(rect()).adjusted(24, 24, -24, -24), QColor::fromRgba(theme.primary));
    }

private:
    LineIcon icon_;
};

}  // namespace

PlaceholderScreen::PlaceholderScreen(const QString& title, LineIcon icon, const QString& scheduleText, QWidget* parent)
    : QWidget(parent),
      title_(title),
      icon_(icon),
      scheduleText_(scheduleText)
{
    auto* layout = new QVBoxLayout(this);
    // With the layout aligned to the centre, the column sits in the middle both ways; each widget
    // is also centred horizontally within it.
    layout->setAlignment(Qt::AlignCenter);
    // Spacing is zero, so every gap is an explicit addLayoutGap: XLarge under the disc and Medium
    // between the other parts.
    setLayoutSpacing(*layout, Space::None);

    layout->addWidget(new IconDisc(icon, this), 0, Qt::AlignHCenter);
    addLayoutGap(*layout, Space::XLarge);

    auto* heading = styledLabel(title, TextRole::Display, this);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    addLayoutGap(*layout, Space::Medium);

    auto* pill = new QLabel(QStringLiteral("Scheduled for ") + scheduleText, this);
    pill->setObjectName(QStringLiteral("placeholderSchedule"));
    // Plain text, so a schedule text with angle brackets is shown as written instead of as markup.
    pill->setTextFormat(Qt::PlainText);
    setSurface(*pill, Surface::AccentBadge);
    layout->addWidget(pill, 0, Qt::AlignHCenter);
    addLayoutGap(*layout, Space::Medium);

    auto* note = styledLabel(QStringLiteral("The foundation is ready. This module will be built next."),
                             TextRole::Subtitle, this);
    note->setObjectName(QStringLiteral("placeholderNote"));
    layout->addWidget(note, 0, Qt::AlignHCenter);
}

}  // namespace virav
