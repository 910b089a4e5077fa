#include "features/shell/placeholder_screen.h"

#include "core/theme/app_theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace virav {
namespace {

// The section's icon on a light navy disc.
class IconDisc : public QWidget {
public:
    IconDisc(LineIcon icon, QWidget* parent) : QWidget(parent), icon_(icon) { setFixedSize(88, 88); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = AppTheme::light();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor disc = QColor::fromRgba(theme.primary);
        disc.setAlpha(20);
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(rect());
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
    const AppTheme theme = AppTheme::light();
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(0);

    layout->addWidget(new IconDisc(icon, this), 0, Qt::AlignHCenter);
    layout->addSpacing(20);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    heading->setStyleSheet(
        QStringLiteral("font-size: 28px; font-weight: bold; color: %1;").arg(AppTheme::css(theme.ink)));
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addSpacing(14);

    auto* pill = new QLabel(QStringLiteral("Scheduled for ") + scheduleText, this);
    pill->setObjectName(QStringLiteral("placeholderSchedule"));
    pill->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 13px; padding: 5px 14px;"
                       " font-size: 13px; font-weight: 600;")
            .arg(AppTheme::css((theme.secondary & 0x00FFFFFF) | 0x2E000000), AppTheme::css(0xFF8A6A22)));
    layout->addWidget(pill, 0, Qt::AlignHCenter);
    layout->addSpacing(14);

    auto* note = new QLabel(QStringLiteral("The foundation is ready. This module will be built next."), this);
    note->setObjectName(QStringLiteral("placeholderNote"));
    note->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppTheme::css(theme.mutedInk)));
    layout->addWidget(note, 0, Qt::AlignHCenter);
}

}  // namespace virav
