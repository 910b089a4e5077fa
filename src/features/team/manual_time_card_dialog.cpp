/*
 * Lets the user choose someone from the staff list, set a clock-in and clock-out and add an
 * optional note, then submits a manual time card through the team repository. The constructor
 * fills the combo box with each user's name and uuid and starts both rows from the clock
 * provider's current time. A row's changeRequested runs change(), which opens the day picker and
 * then the time picker before writing the result back to the row. save() checks the form and hands
 * the repository's future to FormDialog::submit.
 */
#include "features/team/manual_time_card_dialog.h"

#include "core/providers/clock_provider.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "features/common/elided_combo_box.h"
#include "features/common/pick_day.h"
#include "features/team/moment_row.h"
#include "features/team/team_providers.h"
#include "features/team/team_texts.h"
#include "features/team/time_pickers.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace virav {
namespace {

// The default span between the two rows: 8 * 3600 = 28800 seconds, so opening at 17:30 shows
// clock-in 09:30 and clock-out 17:30.
constexpr qint64 kManualShiftSeconds = 8 * 3600;
const QDate kManualEarliestDay(2020, 1, 1);
const QDate kManualLatestDay(2100, 1, 1);

}  // namespace

ManualTimeCardDialog::ManualTimeCardDialog(state::ProviderContainer& container, const std::vector<User>& staff,
                                           QWidget* parent)
    : FormDialog(parent),
      container_(container),
      staff_(new ElidedComboBox),
      clockIn_(new MomentRow(tr("Clock in"), QStringLiteral("clockIn"), team_texts::dialogTime)),
      clockOut_(new MomentRow(tr("Clock out"), QStringLiteral("clockOut"), team_texts::dialogTime)),
      note_(new QLineEdit)
{
    setObjectName(QStringLiteral("ManualTimeCardDialog"));
    setWindowTitle(tr("Manual time card"));
    setHeading(tr("Manual time card"));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setBodyWidth(kWidth);

    staff_->setObjectName(QStringLiteral("staff"));
    // Everyone of the staff list, the manager entering the card included.
    for (const User& user : staff)
        staff_->addItem(user.name, user.uuid);
    // Converted to local time so both rows start from local wall-clock times.
    const QDateTime now = container_.read(clockProvider)().toLocalTime();
    clockIn_->setValue(now.addSecs(-kManualShiftSeconds));
    clockOut_->setValue(now);
    note_->setObjectName(QStringLiteral("note"));

    addField(tr("Staff"), staff_);
    addRow(clockIn_);
    addRow(clockOut_);
    addField(tr("Note (optional)"), note_);
    addButtons(tr("Save"));
    connect(clockIn_, &MomentRow::changeRequested, this, [this] { change(*clockIn_); });
    connect(clockOut_, &MomentRow::changeRequested, this, [this] { change(*clockOut_); });
}

void ManualTimeCardDialog::change(MomentRow& row)
{
    const QDateTime current = row.value();
    // The dialog or the row can be destroyed while a picker is open, so later steps test these
    // guards first.
    QPointer<ManualTimeCardDialog> self(this);
    QPointer<MomentRow> target(&row);
    pickDay(container_, this, {current.date(), kManualEarliestDay, kManualLatestDay},
            [this, self, target, current](const QDateTime& day) {
                if (!self || !self->isVisible())
                    return;
                // The time picker starts at the row's hour and minute with no seconds. The stored
                // value takes its date from the picked day, with seconds of zero.
                handOver(container_.read(timePickersProvider)
                             ->pickTime(this, QTime(current.time().hour(), current.time().minute())))
                    .then(this, [target, day](const std::optional<QTime>& time) {
                        // An empty time result leaves the row as it was.
                        if (time && target)
                            target->setValue(QDateTime(day.date(), QTime(time->hour(), time->minute())));
                    });
            });
}

void ManualTimeCardDialog::save()
{
    // The index is -1 when nothing is selected, for example when the staff list was empty.
    if (staff_->currentIndex() < 0) {
        refuse(tr("Choose the staff member."), *staff_);
        return;
    }
    // Only a clock-out strictly before the clock-in is refused, so equal times save as a
    // zero-length card.
    if (clockOut_->value() < clockIn_->value()) {
        refuse(tr("The clock-out is before the clock-in."), clockOut_->changeButton());
        return;
    }
    const std::optional<User>& me = container_.read(sessionProvider);
    // With no one signed in, the actor is default-constructed.
    const Actor actor = me ? Actor{me->uuid, me->name} : Actor{};
    // A note of only spaces is trimmed to empty and saved as no note.
    const QString note = note_->text().trimmed();
    submit(container_.read(teamRepositoryProvider)
               ->addManualTimeCard({staff_->currentData().toString(), clockIn_->value(), clockOut_->value(),
                                    note.isEmpty() ? std::nullopt : std::optional<QString>(note)},
                                   actor));
}

}  // namespace virav
