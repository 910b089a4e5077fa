/*
 * Shows three dashboard counts, each as a row of icon, label and a right-aligned value in the
 * row's tone. The constructor builds the rows once inside a titled card and keeps only their value
 * labels. showData rewrites those labels' texts through showFigure, and the getters read the same
 * texts back.
 */
#include "features/dashboard/quick_stats_card.h"

#include "core/money/money.h"
#include "features/common/line_icons.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/dashboard/dashboard_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kQuickIconSize = 20;

// Builds one row under the rows layout's parent widget and returns only its value label. The label
// starts empty until showData fills it, and it carries the row's text as its accessible name and
// the given object name.
QLabel* quickStatRow(QVBoxLayout& rows, LineIcon icon, TextTone tone, const QString& label, const QString& name)
{
    auto* row = new QWidget(rows.parentWidget());
    auto* layout = new QHBoxLayout(row);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Medium);
    auto* picture = new QLabel(row);
    picture->setPixmap(lineIcon(icon, QColor::fromRgba(AppTheme::light().toneColor(tone)), kQuickIconSize)
                           .pixmap(kQuickIconSize, kQuickIconSize));
    layout->addWidget(picture);
    // Stretch 1 gives the label all spare width, which pushes the value to the right edge.
    layout->addWidget(styledLabel(label, TextRole::Body, row), 1);
    QLabel* value = styledLabel(QString(), TextRole::BodyStrong, tone, row);
    value->setObjectName(name);
    value->setAccessibleName(label);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(value);
    rows.addWidget(row);
    return value;
}

}  // namespace

QuickStatsCard::QuickStatsCard(QWidget* parent) : QWidget(parent)
{
    const TitledCard card = titledCard(tr("Quick Stats"), QStringLiteral("quickStatsCard"), this);
    auto* outer = new QVBoxLayout(this);
    setLayoutMargins(*outer, Space::None);
    outer->addWidget(card.card);
    setLayoutSpacing(*card.content, Space::Medium);
    unreadLeads_ = quickStatRow(*card.content, LineIcon::UnreadMail, TextTone::Accent, tr("Unread Leads"),
                                QStringLiteral("unreadLeads"));
    openTasks_ =
        quickStatRow(*card.content, LineIcon::TaskList, TextTone::Info, tr("Open Tasks"), QStringLiteral("openTasks"));
    expensesMonth_ = quickStatRow(*card.content, LineIcon::Receipt, TextTone::Danger, tr("Expenses (MTD)"),
                                  QStringLiteral("expensesMonth"));
    // The stretch keeps the rows at the top when the card is given more height than they need.
    card.content->addStretch(1);
}

void QuickStatsCard::showData(const DashboardData& figures)
{
    showFigure(*unreadLeads_, QString::number(figures.unreadLeads));
    showFigure(*openTasks_, QString::number(figures.openTasks));
    // Expenses are held in cents, and Money::format turns them into the shown amount; the two
    // counts are shown as plain numbers.
    showFigure(*expensesMonth_, Money::format(figures.expensesMonthCents));
}

QString QuickStatsCard::unreadLeads() const
{
    return unreadLeads_->text();
}

QString QuickStatsCard::openTasks() const
{
    return openTasks_->text();
}

QString QuickStatsCard::expensesMonth() const
{
    return expensesMonth_->text();
}

}  // namespace virav
