/*
 * Turns an account into an ordered list of header pills and shows them as icon pills in a flow
 * layout with 8-pixel spacing that wraps when narrow. pillsFor depends only on the account and the
 * given time: balance, aging and assignee always appear, then promise, follow-up and endorsement
 * when the account has them. setAccount compares the new list with the one shown and rebuilds the
 * widgets only when they differ.
 */
#include "features/collections/account/header_strip.h"

#include "core/collections/dpd.h"
#include "core/collections/team.h"
#include "core/money/money.h"
#include "core/theme/app_theme.h"
#include "features/collections/account/account_display.h"
#include "features/common/flow_layout.h"
#include "features/common/icon_pill.h"

namespace virav {

HeaderStrip::HeaderStrip(QWidget* parent) : QWidget(parent), layout_(new FlowLayout(this, 8, 8))
{
    setObjectName(QStringLiteral("HeaderStrip"));
    layout_->setContentsMargins(0, 0, 0, 0);
}

std::vector<HeaderPill> HeaderStrip::pillsFor(const CollectionAccount& account, const QDateTime& now)
{
    const AppTheme theme = AppTheme::light();
    // The aging text is the day count, a middle dot and the bucket label, e.g. 45 days gives "45d
    // · " followed by the label; with no assignee the pill reads "Unassigned" in the hint color.
    std::vector<HeaderPill> pills{
        {QStringLiteral("balance"), LineIcon::Wallet, Money::format(account.outstandingCents), theme.primary},
        {QStringLiteral("aging"), LineIcon::Timer,
         QStringLiteral("%1d \u00B7 %2").arg(account.agingDays).arg(Dpd::label(account.dpdBucket)),
         dpdColor(account.dpdBucket, theme)},
        {QStringLiteral("assignee"), LineIcon::Person, account.assignedName.value_or(QStringLiteral("Unassigned")),
         account.assignedName ? theme.success : theme.hintInk},
    };
    // A promise date without an amount adds no pill; with both the text reads "PTP <amount> ·
    // <date>".
    if (account.ptpAmountCents) {
        QString text = QStringLiteral("PTP ") + Money::format(*account.ptpAmountCents);
        if (account.ptpDate)
            text += QStringLiteral(" \u00B7 ") + shortDate(account.ptpDate);
        pills.push_back({QStringLiteral("ptp"), LineIcon::Handshake, text, theme.secondary});
    }
    if (account.nextFollowUp) {
        pills.push_back({QStringLiteral("followUp"), LineIcon::Calendar,
                         QStringLiteral("F/U ") + shortDate(account.nextFollowUp),
                         *account.nextFollowUp < now ? theme.danger : theme.warning});
    }
    // An endorsement to the kTele team adds no pill.
    if (account.endorsedTeam && *account.endorsedTeam != Team::kTele) {
        pills.push_back(
            {QStringLiteral("endorsement"), LineIcon::ForwardToInbox, Team::label(*account.endorsedTeam), theme.teal});
    }
    return pills;
}

void HeaderStrip::setAccount(const CollectionAccount& account, const QDateTime& now)
{
    std::vector<HeaderPill> pills = pillsFor(account, now);
    // The defaulted comparison covers name, icon, text and color, so identical pills keep the
    // existing widgets.
    if (pills == pills_)
        return;
    pills_ = std::move(pills);
    layout_->clear();
    for (const HeaderPill& pill : pills_) {
        auto* widget = new IconPill(pill.icon, pill.text, pill.color, this);
        // Object names are the pill name plus "Pill", e.g. "balancePill".
        widget->setObjectName(pill.name + QStringLiteral("Pill"));
        layout_->addWidget(widget);
    }
}

}  // namespace virav
