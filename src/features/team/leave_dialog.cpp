/*
 * Builds the "File leave" form and files a request through the team repository. Both day rows
 * start at the local time when the dialog opens. change() opens a day picker limited to the years
 * from 2020 to 2100 and keeps "To" from falling behind "From". save() refuses a reversed range;
 * otherwise it hands the repository's future to submit, with the signed-in user as the actor.
 */
#include "features/team/leave_dialog.h"

#include "core/providers/clock_provider.h"
#include "core/state/provider_container.h"
#include "core/team/leave_type.h"
#include "features/common/date_texts.h"
#include "features/common/elided_combo_box.h"
#include "features/common/form_fields.h"
#include "features/common/pick_day.h"
#include "features/team/moment_row.h"
#include "features/team/team_providers.h"

#include <QComboBox>
#include <QLayout>
#include <QPlainTextEdit>
#include <QToolButton>

namespace virav {
namespace {

const QDate kLeaveEarliestDay(2020, 1, 1);
const QDate kLeaveLatestDay(2100, 1, 1);
constexpr int kReasonLines = 2;

QString leaveDayText(const QDateTime& when)
{
    return shortDate(when);
}

}  // namespace

LeaveDialog::LeaveDialog(state::ProviderContainer& container, const QString& userUuid, QWidget* parent)
    : FormDialog(parent),
      container_(container),
      userUuid_(userUuid),
      type_(new ElidedComboBox),
      from_(new MomentRow(tr("From"), QStringLiteral("from"), leaveDayText)),
      to_(new MomentRow(tr("To"), QStringLiteral("to"), leaveDayText)),
      reason_(textArea(kReasonLines))
{
    setObjectName(QStringLiteral("LeaveDialog"));
    setWindowTitle(tr("File leave"));
    setHeading(tr("File leave"));
    // The dialog takes its layout's size hint as its fixed size, so it cannot be resized and grows
    // only as its contents require.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setBodyWidth(kWidth);

    type_->setObjectName(QStringLiteral("type"));
    // Each item shows the label and keeps the code as its data; save() files the code.
    for (const QString& code : leave_type::codes())
        type_->addItem(leave_type::label(code), code);
    // The clock provider's function is called and its result converted to local time, so both rows
    // show this PC's day.
    const QDateTime now = container_.read(clockProvider)().toLocalTime();
    from_->setValue(now);
    to_->setValue(now);
    reason_->setObjectName(QStringLiteral("reason"));

    addField(tr("Type"), type_);
    addRow(from_);
    addRow(to_);
    addField(tr("Reason (optional)"), reason_);
    addButtons(tr("Submit"), QStringLiteral("submitButton"));
    connect(from_, &MomentRow::changeRequested, this, [this] { change(*from_); });
    connect(to_, &MomentRow::changeRequested, this, [this] { change(*to_); });
}

void LeaveDialog::change(MomentRow& row)
{
    // The lambda captures which row was asked about rather than a reference to it, and the picker
    // starts on that row's current day.
    const bool isFrom = &row == from_;
    pickDay(container_, this, {row.value().date(), kLeaveEarliestDay, kLeaveLatestDay},
            [this, isFrom](const QDateTime& day) {
                if (!isFrom) {
                    to_->setValue(day);
                    return;
                }
                from_->setValue(day);
                // Moving "From" past "To" drags "To" along: with "To" on 3 March, picking 5 March
                // for "From" sets both rows to 5 March. Picking a "To" earlier than "From" is let
                // through here and refused in save().
                if (to_->value().date() < day.date())
                    to_->setValue(day);
            });
}

void LeaveDialog::save()
{
    // Leave is taken by the day: a "From" kept at the time the dialog opened and a "To" picked for
    // the same day (its midnight) are one day of leave.
    if (to_->value().date() < from_->value().date()) {
        // The refusal points at the "To" row's change button, where the user fixes it.
        refuse(tr("The leave ends before it starts."), to_->changeButton());
        return;
    }
    const std::optional<User>& me = container_.read(sessionProvider);
    // With no one signed in, the actor is a default-constructed Actor.
    const Actor actor = me ? Actor{me->uuid, me->name} : Actor{};
    // A reason that is empty or only whitespace is filed as no reason at all.
    const QString reason = reason_->toPlainText().trimmed();
    submit(container_.read(teamRepositoryProvider)
               ->fileLeave({userUuid_, type_->currentData().toString(), from_->value(), to_->value(),
                            reason.isEmpty() ? std::nullopt : std::optional<QString>(reason)},
                           actor));
}

}  // namespace virav
