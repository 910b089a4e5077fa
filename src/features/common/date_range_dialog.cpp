/*
 * Builds a range chooser from two calendars under "From" and "To", with a summary line and OK and
 * Cancel. The two selectionChanged handlers keep the start no later than the end by moving the
 * other calendar, and each change refreshes the summary through showRange. range() reads both
 * selections; answerOf calls it once the dialog is accepted.
 */
#include "features/common/date_range_dialog.h"

#include "features/common/calendar_reading.h"
#include "features/common/month_arrows.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace virav {
namespace {

// Makes a calendar limited to [minimum, maximum] with no grid lines and no week numbers, its month
// arrows themed; the caller places it and gives it an accessible name.
QCalendarWidget* calendar(const QString& name, const QDate& selected, const QDate& minimum, const QDate& maximum,
                          QWidget* parent)
{
    auto* widget = new QCalendarWidget(parent);
    widget->setObjectName(name);
    widget->setDateRange(minimum, maximum);
    widget->setSelectedDate(selected);
    widget->setGridVisible(false);
    widget->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    themeMonthArrows(*widget);
    return widget;
}

}  // namespace

DateRangeDialog::DateRangeDialog(const DateRange& initial, const QDate& minimum, const QDate& maximum, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DateRangeDialog"));
    setWindowTitle(tr("Choose dates"));
    // The end is clamped first and the start is then clamped to [minimum, end], so the opening
    // pair is in order and within limits. With limits Jan 1 to Jan 31, Jan 20 to Feb 10 becomes
    // Jan 20 to Jan 31, and Feb 5 to Feb 10 becomes Jan 31 to Jan 31. minimum must not be after
    // maximum.
    const QDate end = std::clamp(initial.end, minimum, maximum);
    const QDate start = std::clamp(initial.start, minimum, end);
    start_ = calendar(QStringLiteral("startCalendar"), start, minimum, maximum, this);
    end_ = calendar(QStringLiteral("endCalendar"), end, minimum, maximum, this);
    start_->setAccessibleName(tr("First day"));
    end_->setAccessibleName(tr("Last day"));
    readDaysInFull(*start_, start_->accessibleName());
    readDaysInFull(*end_, end_->accessibleName());
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("rangeSummary"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("From"), this), 0, 0);
    grid->addWidget(new QLabel(tr("To"), this), 0, 1);
    grid->addWidget(start_, 1, 0);
    grid->addWidget(end_, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(summary_);
    layout->addWidget(buttons);

    // When the start passes the end, the end follows it. Setting end_ fires its own handler, which
    // then finds nothing to correct, so the two handlers do not keep calling each other.
    connect(start_, &QCalendarWidget::selectionChanged, this, [this] {
        if (start_->selectedDate() > end_->selectedDate())
            end_->setSelectedDate(start_->selectedDate());
        showRange();
    });
    // The mirror case: an end moved before the start takes the start along, and the start's
    // handler then finds the pair already ordered.
    connect(end_, &QCalendarWidget::selectionChanged, this, [this] {
        if (end_->selectedDate() < start_->selectedDate())
            start_->setSelectedDate(end_->selectedDate());
        showRange();
    });
    // The calendars take Enter for themselves (it "activates" the day), so the default button never
    // sees it: Enter on the first day goes on to the last, and Enter on the last day is OK.
    connect(start_, &QCalendarWidget::activated, end_, qOverload<>(&QWidget::setFocus));
    connect(end_, &QCalendarWidget::activated, this, &QDialog::accept);
    // The summary is filled once here, before any selection changes.
    showRange();
    start_->setFocus();
}

DateRange DateRangeDialog::range() const
{
    // Always in order, since every selection change restores start <= end.
    return {start_->selectedDate(), end_->selectedDate()};
}

void DateRangeDialog::showRange()
{
    // Fixed English month names, like the rest of the app's dates, joined by an en dash: "Mar 1,
    // 2026 – Mar 9, 2026".
    const QLocale english(QLocale::English);
    const QString format = QStringLiteral("MMM d, yyyy");
    summary_->setText(
        QStringLiteral("%1 \u2013 %2")
            .arg(english.toString(start_->selectedDate(), format), english.toString(end_->selectedDate(), format)));
}

}  // namespace virav
