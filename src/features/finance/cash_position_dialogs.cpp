/*
 * Provides two dialogs that add to the cash position, one for fund accounts and one for
 * liabilities, plus the amount check they share. Each save reads the trimmed text fields and
 * stops, with focus on the first blank required field, if any is empty. It then parses the amount
 * with Money::parse and refuses it if cashAmountProblem names a problem. Only after that does it
 * submit the matching cash-flow repository call with the session's actor.
 */
#include "features/finance/cash_position_dialogs.h"

#include "core/money/money.h"
#include "core/state/provider_container.h"
#include "features/common/form_fields.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/finance/cash_flow_providers.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace virav {
namespace {

// Body width shared by both dialogs.
constexpr int kCashDialogWidth = 380;

// An amount field that shows the peso sign before what is typed and starts at 0.
QWidget* cashPesoAmountField(QLineEdit* amount)
{
    amount->setObjectName(QStringLiteral("amountField"));
    // The field starts at 0, so an untouched field parses as zero instead of failing.
    amount->setText(QStringLiteral("0"));
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Tight);
    // The sign is a separate label, so the field text holds only the number that Money::parse
    // reads.
    layout->addWidget(styledLabel(QStringLiteral("\u20B1 "), TextRole::Body, box));
    layout->addWidget(amount, 1);
    return box;
}

}  // namespace

// A failed parse (nullopt) gives the enter-a-valid-amount text. A value beyond plus or minus
// kLargestFormAmountCents gives the too-large text. Any other value passes, zero and negatives
// included.
std::optional<QString> cashAmountProblem(const std::optional<qint64>& cents)
{
    if (!cents)
        return QCoreApplication::translate("virav::FormFields", "Enter a valid amount.");
    if (*cents > kLargestFormAmountCents || *cents < -kLargestFormAmountCents)
        return amountTooLargeText();
    return std::nullopt;
}

FundDialog::FundDialog(state::ProviderContainer& container, QWidget* parent)
    : FormDialog(parent),
      container_(container),
      location_(new QLineEdit),
      amount_(amountField(QString()))
{
    setObjectName(QStringLiteral("FundDialog"));
    setWindowTitle(tr("New Fund Account"));
    setHeading(tr("New Fund Account"));
    setBodyWidth(kCashDialogWidth);
    location_->setObjectName(QStringLiteral("locationField"));
    addField(tr("Location (e.g. Metro Bank Savings)"), location_);
    amount_->setAccessibleName(tr("Amount (\u20B1)"));
    addField(tr("Amount (\u20B1)"), cashPesoAmountField(amount_));
    addButtons(tr("Add"));
    location_->setFocus();
}

void FundDialog::save()
{
    const QString location = location_->text().trimmed();
    // A blank location just moves focus back to the field, with no message.
    if (location.isEmpty()) {
        location_->setFocus();
        return;
    }
    // The amount is parsed after the location check, so a blank location is reported first.
    const std::optional<qint64> cents = Money::parse(amount_->text());
    if (const std::optional<QString> problem = cashAmountProblem(cents)) {
        refuse(*problem, *amount_);
        return;
    }
    // Reached only when cents holds a value within range.
    submit(container_.read(cashFlowRepositoryProvider)->addFund(location, *cents, sessionActor(container_)));
}

LiabilityDialog::LiabilityDialog(state::ProviderContainer& container, QWidget* parent)
    : FormDialog(parent),
      container_(container),
      group_(new QLineEdit),
      label_(new QLineEdit),
      amount_(amountField(QString()))
{
    setObjectName(QStringLiteral("LiabilityDialog"));
    setWindowTitle(tr("New Liability"));
    setHeading(tr("New Liability"));
    setBodyWidth(kCashDialogWidth);
    group_->setObjectName(QStringLiteral("groupField"));
    label_->setObjectName(QStringLiteral("labelField"));
    addField(tr("Group (e.g. IT Dev Payables)"), group_);
    addField(tr("Label"), label_);
    amount_->setAccessibleName(tr("Amount (\u20B1)"));
    addField(tr("Amount (\u20B1)"), cashPesoAmountField(amount_));
    addButtons(tr("Add"));
    group_->setFocus();
}

void LiabilityDialog::save()
{
    const QString group = group_->text().trimmed();
    const QString label = label_->text().trimmed();
    // Focus goes to the first blank field, group before label.
    if (group.isEmpty() || label.isEmpty()) {
        (group.isEmpty() ? group_ : label_)->setFocus();
        return;
    }
    const std::optional<qint64> cents = Money::parse(amount_->text());
    if (const std::optional<QString> problem = cashAmountProblem(cents)) {
        refuse(*problem, *amount_);
        return;
    }
    // Same order as the fund save: names, then amount, then submit.
    submit(container_.read(cashFlowRepositoryProvider)->addLiability(group, label, *cents, sessionActor(container_)));
}

}  // namespace virav
