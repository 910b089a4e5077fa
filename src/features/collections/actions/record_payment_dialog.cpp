/*
 * Builds the Record Payment form for one account and hands the payment to the repository. The
 * constructor sets the payment date to the clock's current moment and lays out, in order, a
 * balance box, a checked amount field, a method and date row, and remarks. It then connects the
 * date field's pick request to pickDate, which replaces the date only when a day is chosen and
 * keeps the field in step. save runs every field check first and reads the parsed cents only after
 * they all pass, so it relies on the amount check to refuse any text Money::parse cannot read.
 */
#include "features/collections/actions/record_payment_dialog.h"

#include "core/collections/dpd.h"
#include "core/collections/pay_method.h"
#include "core/collections/text_trim.h"
#include "core/money/money.h"
#include "core/providers/clock_provider.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/common/date_field.h"
#include "features/common/elided_combo_box.h"
#include "features/common/field_checks.h"
#include "features/common/form_fields.h"
#include "features/common/pick_day.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace virav {
namespace {

// The fixed content width this form passes to the base dialog.
constexpr int kPaymentContentWidth = 440;

// The balance with the bucket and the assignee, in a box tinted navy.
QFrame* balanceBox(const CollectionAccount& account, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("balanceBox"));
    setSurface(*box, Surface::TintedBox);
    auto* outstanding = styledLabel(QStringLiteral("Outstanding: ") + Money::format(account.outstandingCents),
                                    TextRole::BodyStrong, box);
    outstanding->setObjectName(QStringLiteral("outstanding"));
    // The bucket label and the assignee are joined by a spaced middle dot. An account with no
    // assignee shows "Unassigned".
    auto* where = styledLabel(Dpd::label(account.dpdBucket) + QStringLiteral("  \u00B7  ") +
                                  account.assignedName.value_or(QStringLiteral("Unassigned")),
                              TextRole::Caption, TextTone::Hint, box);
    where->setObjectName(QStringLiteral("bucketAndAssignee"));
    // There is a margin of 12 on every side, and the stretch pushes the bucket and assignee to the
    // right edge, away from the amount.
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(outstanding);
    layout->addStretch();
    layout->addWidget(where);
    return box;
}

}  // namespace

// date_ starts as the clock's current moment, so a payment saved without picking a day carries the
// time the dialog opened.
RecordPaymentDialog::RecordPaymentDialog(state::ProviderContainer& container, const CollectionAccount& account,
                                         QWidget* parent)
    : AccountActionDialog(container, account, tr("Record Payment"), kPaymentContentWidth, parent),
      date_(container.read(clockProvider)()),
      checks_(new FieldChecks(this)),
      amount_(amountField(tr("e.g. 5000"))),
      method_(new ElidedComboBox),
      dateField_(new DateField(QString(), false)),
      remarks_(textArea(2))
{
    setObjectName(QStringLiteral("RecordPaymentDialog"));
    amount_->setObjectName(QStringLiteral("amount"));
    method_->setObjectName(QStringLiteral("method"));
    // Each method code becomes one entry that shows its label and carries the code as item data,
    // which save reads back.
    for (const QString& code : PayMethod::codes())
        method_->addItem(PayMethod::label(code), code);
    dateField_->setObjectName(QStringLiteral("paymentDate"));
    // The field shows the same moment that save will submit.
    dateField_->setDate(date_);
    remarks_->setObjectName(QStringLiteral("remarks"));

    // Index 0 puts the balance box above every field the body receives afterwards.
    body().insertWidget(0, balanceBox(account, this));
    // The check closure turns any amount problem into a warning under the field. No problem means
    // the field passes.
    addField(tr("Amount collected (\u20B1)"),
             checks_->add(amount_, QStringLiteral("amountProblem"), [this]() -> std::optional<FieldChecks::Problem> {
                 if (const auto problem = positiveAmountProblem(Money::parse(amount_->text())))
                     return FieldChecks::Problem{*problem, TextTone::Warning};
                 return std::nullopt;
             }));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(labelled(tr("Method"), method_), 1);
    row->addWidget(labelled(tr("Date"), dateField_), 1);
    addRow(row);
    addField(tr("Remarks (optional)"), remarks_);
    addActions(tr("Cancel"), tr("Save Payment"));
    // A pick request from the date field opens the day picker.
    connect(dateField_, &DateField::pickRequested, this, &RecordPaymentDialog::pickDate);
    amount_->setFocus();
}

// The picker opens on the current payment day as a local date. It allows days from January 1 two
// years back up to today: if today is in year Y, the earliest day is January 1 of Y − 2.
void RecordPaymentDialog::pickDate()
{
    const QDate today = container().read(clockProvider)().toLocalTime().date();
    pickDay(container(), this, {date_.toLocalTime().date(), QDate(today.year() - 2, 1, 1), today},
            [this](const QDateTime& day) {
                // Only this callback writes date_ and the field, so dismissing the picker leaves
                // both untouched.
                date_ = day;
                dateField_->setDate(date_);
            });
}

void RecordPaymentDialog::save()
{
    // If any check fails, nothing is submitted.
    if (!checks_->passAll())
        return;
    const std::optional<qint64> cents = Money::parse(amount_->text());
    const QString method = method_->currentData().toString();
    // A method with empty item data is recorded as cash. The remarks go through givenText, and the
    // repository's answer goes to submit.
    submit(container()
               .read(collectionsRepositoryProvider)
               ->payments()
               .recordPayment(account(), actor(), *cents, date_, method.isEmpty() ? PayMethod::kCash : method,
                              givenText(remarks_->toPlainText())));
}

}  // namespace virav
