/*
 * Implements DatePickers with dialogs that answer through a QFuture instead of blocking. Each pick
 * function builds its dialog and hands it to answerOf together with a function that reads the
 * choice. answerOf opens the dialog and settles a promise when it finishes. pickDate builds a
 * single-calendar dialog, and pickRange uses DateRangeDialog. Callers get the choice on OK and
 * std::nullopt on any other ending.
 */
#include "features/common/date_pickers.h"

#include "features/common/calendar_reading.h"
#include "features/common/date_range_dialog.h"
#include "features/common/month_arrows.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

namespace virav {
namespace {

// Opens the dialog window-modal without a nested event loop; its answer settles the future.
template <class T, class Read>
QFuture<std::optional<T>> answerOf(QDialog* dialog, Read read)
{
    // The promise is shared with the finished handler, which runs after this function has
    // returned; it is started here so the future reports as running until the dialog answers.
    auto promise = std::make_shared<QPromise<std::optional<T>>>();
    promise->start();
    // From here the dialog owns itself: it is deleted once closed, so callers must not keep the
    // pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is the connection's context, so the handler lives no longer than it. Only
    // Accepted calls read; Cancel, Escape or closing the window all give std::nullopt.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise, read](int result) {
        promise->addResult(result == QDialog::Accepted ? std::optional<T>(read(*dialog)) : std::nullopt);
        promise->finish();
    });
    // open() returns at once, so the future handed back is still unfinished.
    dialog->open();
    return promise->future();
}

}  // namespace

QFuture<std::optional<QDate>> CalendarDatePickers::pickDate(QWidget* parent, const QDate& initial, const QDate& minimum,
                                                            const QDate& maximum)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("DatePickerDialog"));
    dialog->setWindowTitle(QObject::tr("Choose a date"));
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setDateRange(minimum, maximum);
    // The first selection is pulled into the limits, so an initial day after maximum opens on
    // maximum. std::clamp requires minimum <= maximum.
    calendar->setSelectedDate(std::clamp(initial, minimum, maximum));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    themeMonthArrows(*calendar);
    readDaysInFull(*calendar, dialog->windowTitle());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, dialog);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Activating a day, with a double click or Enter, accepts just as OK does.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    // Focus starts on the calendar so the arrow keys move between days at once.
    calendar->setFocus();
    // read ignores the dialog it is given and asks the captured calendar, a child of that same
    // dialog.
    return answerOf<QDate>(dialog, [calendar](QDialog&) { return calendar->selectedDate(); });
}

QFuture<std::optional<DateRange>> CalendarDatePickers::pickRange(QWidget* parent, const DateRange& initial,
                                                                 const QDate& minimum, const QDate& maximum)
{
    auto* dialog = new DateRangeDialog(initial, minimum, maximum, parent);
    // The cast holds because answerOf passes back the very dialog built here.
    return answerOf<DateRange>(dialog, [](QDialog& d) { return static_cast<DateRangeDialog&>(d).range(); });
}

}  // namespace virav
