/*
 * Builds the column list for one page of CollectionAccount rows. Small helpers make the repeated
 * optional-text and money columns, declareColumns lists every column in Column enum order, and the
 * constructor installs them once. A cell's text, colour and weight are lambdas that read the row,
 * and through this the model's theme_ and today_, each time they are called. So setToday changes
 * what Next F/U shows once refreshColumn runs, without rebuilding the columns.
 */
#include "features/collections/workspace/accounts_table_model.h"

#include "core/collections/account_status.h"
#include "core/collections/dpd.h"
#include "core/collections/sort_rule.h"
#include "core/money/money.h"
#include "features/collections/account/account_display.h"

namespace virav {
namespace {

using AccountColumn = TableColumn<CollectionAccount>;

// A missing optional field shows as kMissingValue; a present but empty string is shown as it is.
QString accountsTableTextOrMissing(const std::optional<QString>& text)
{
    return text ? *text : kMissingValue;
}

// Zero cents counts as no value here, so a zero Plus OB or discount shows kMissingValue instead of
// an amount; accountsTableMoney below formats zero like any other amount.
QString accountsTableMoneyOrMissing(qint64 cents)
{
    return cents == 0 ? kMissingValue : Money::format(cents);
}

// A plain text column of an optional field, "—" when missing.
AccountColumn accountsTableOptionalText(const QString& heading, std::optional<QString> CollectionAccount::*field,
                                        const QString& sample)
{
    // The lambda keeps only the member pointer, so one helper serves every optional text field,
    // e.g. &CollectionAccount::accountNo for Account No.
    return {.heading = heading,
            .text = [field](const CollectionAccount& a) { return accountsTableTextOrMissing(a.*field); },
            .width = {.sample = sample}};
}

AccountColumn accountsTableMoney(const QString& heading, qint64 CollectionAccount::*field, const QString& sample,
                                 ColumnSort sort = {})
{
    // Money columns are marked numeric; sort stays empty unless the caller passes rules, and here
    // only Outstanding does.
    return {.heading = heading,
            .text = [field](const CollectionAccount& a) { return Money::format(a.*field); },
            .numeric = true,
            .sort = std::move(sort),
            .width = {.sample = sample}};
}

// Samples stand for a long value of each column: widths come from them once, not from each page.
const QString kAccountsMoneySample = QStringLiteral("\u20B1999,999.99");

}  // namespace

AccountsTableModel::AccountsTableModel(QObject* parent) : RowTableModel<CollectionAccount>(parent)
{
    // today_ is set before the columns exist, so the Next F/U lambdas have a real date from the
    // first cell they produce.
    today_ = QDate::currentDate();
    setColumns(declareColumns());
    // The column list and the Column enum must change together, because each enumerator names the
    // column at its position; a mismatch fails this check in debug builds.
    Q_ASSERT(columnCount() == ColumnCount);
}

TableColumns<CollectionAccount> AccountsTableModel::declareColumns()
{
    // Shared by Last Contact and Date of Status; it gives every cell the caption ink, whatever the
    // row holds.
    const auto slate = [this](const CollectionAccount&) { return std::optional(theme_.captionInk); };
    // Rows are keyed by uuid, and the columns follow exactly the Column enum order, so inserting a
    // column here means inserting its enumerator at the same place.
    return {
        .key = [](const CollectionAccount& a) { return a.uuid; },
        .columns = {
            {.heading = tr("Lead"),
             .text = [](const CollectionAccount& a) { return a.customerName; },
             .weight = [](const CollectionAccount&) { return std::optional(QFont::DemiBold); },
             .width = {.sample = QStringLiteral("JUAN DELA CRUZ 00")}},
            accountsTableOptionalText(tr("Account No"), &CollectionAccount::accountNo, QStringLiteral("ACC-000000")),
            accountsTableOptionalText(tr("Card No"), &CollectionAccount::cardNo, QStringLiteral("4111 **** **** 0000")),
            accountsTableOptionalText(tr("Client"), &CollectionAccount::client, QStringLiteral("Metro Savings Bank")),
            accountsTableMoney(tr("Outstanding"), &CollectionAccount::outstandingCents,
                               QStringLiteral("\u20B19,999,999.99"),
                               {.descending = SortRule::kBalanceDesc, .ascending = SortRule::kBalanceAsc}),
            accountsTableMoney(tr("Min Due"), &CollectionAccount::minDueCents, kAccountsMoneySample),
            accountsTableMoney(tr("Current Due"), &CollectionAccount::currDueCents, kAccountsMoneySample),
            accountsTableMoney(tr("Past Due"), &CollectionAccount::pastDueCents, kAccountsMoneySample),
            {.heading = tr("Aging"),
             .text = [](const CollectionAccount& a) { return QString::number(a.agingDays); },
             .numeric = true,
             .sort = {.descending = SortRule::kDpdDesc},
             .width = {.sample = QStringLiteral("9999")}},
            {.heading = tr("DPD"),
             .text = [](const CollectionAccount& a) { return Dpd::label(a.dpdBucket); },
             .color = [this](const CollectionAccount& a) { return std::optional(dpdColor(a.dpdBucket, theme_)); },
             .pill = true,
             .width = {.sample = QStringLiteral("180 DPD")}},
            {.heading = tr("Status"),
             .text = [](const CollectionAccount& a) { return AccountStatus::label(a.status); },
             .color = [this](const CollectionAccount& a) { return std::optional(statusColor(a.status, theme_)); },
             .pill = true,
             .width = {.sample = QStringLiteral("In Progress")}},
            accountsTableOptionalText(tr("Collector"), &CollectionAccount::collector, QStringLiteral("Collector")),
            accountsTableOptionalText(tr("Branch"), &CollectionAccount::branch, QStringLiteral("Branch")),
            accountsTableOptionalText(tr("Mobile"), &CollectionAccount::mobile, QStringLiteral("09171234000")),
            {.heading = tr("Assigned"),
             .text = [](const CollectionAccount& a) { return accountsTableTextOrMissing(a.assignedName); },
             .color =
                 [this](const CollectionAccount& a) {
                     // A row with an assigned name gets the normal ink; one without shows
                     // kMissingValue in the dimmer hint ink.
                     return std::optional(a.assignedName ? theme_.ink : theme_.hintInk);
                 },
             .width = {.sample = QStringLiteral("Liza Navarro")}},
            {.heading = tr("Last Contact"),
             .text = [](const CollectionAccount& a) { return shortDate(a.lastContactAt); },
             .color = slate,
             .width = {.samples = shortDateSamples()}},
            {.heading = tr("Next F/U"),
             .text = [this](const CollectionAccount& a) { return followUpLook(a.nextFollowUp, today_, theme_).text; },
             .color =
                 [this](const CollectionAccount& a) {
                     // followUpLook is called separately for text, colour and weight with the same
                     // date, today_ and theme_, so the three agree for each cell.
                     return std::optional(followUpLook(a.nextFollowUp, today_, theme_).color);
                 },
             .weight =
                 [this](const CollectionAccount& a) {
                     // Only a look marked bold sets a weight; otherwise nullopt leaves the cell
                     // without one.
                     return followUpLook(a.nextFollowUp, today_, theme_).bold ? std::optional(QFont::Bold)
                                                                              : std::nullopt;
                 },
             .sort = {.ascending = SortRule::kFollowupAsc},
             .width = {.sample = QStringLiteral("Mar 30")}},
            accountsTableOptionalText(tr("Campaign"), &CollectionAccount::campaign, QStringLiteral("Q1 Recovery")),
            accountsTableOptionalText(tr("Level"), &CollectionAccount::level, QStringLiteral("Level")),
            {.heading = tr("Plus OB"),
             .text = [](const CollectionAccount& a) { return accountsTableMoneyOrMissing(a.plusObCents); },
             .numeric = true,
             .width = {.sample = kAccountsMoneySample}},
            {.heading = tr("Discounted Amt"),
             .text = [](const CollectionAccount& a) { return accountsTableMoneyOrMissing(a.discountAmountCents); },
             .numeric = true,
             .width = {.sample = kAccountsMoneySample}},
            {.heading = tr("Date Field"),
             .text = [](const CollectionAccount& a) { return shortDate(a.fieldDate); },
             .width = {.samples = shortDateSamples()}},
            accountsTableOptionalText(tr("Status Field"), &CollectionAccount::statusField, QStringLiteral("Status")),
            {.heading = tr("Date of Status"),
             .text = [](const CollectionAccount& a) { return shortDate(a.statusDate); },
             .color = slate,
             .width = {.samples = shortDateSamples()}},
        }};
}

void AccountsTableModel::setToday(const QDate& today)
{
    // Calling with the current day returns without touching the view.
    if (today == today_)
        return;
    today_ = today;
    // Only Next F/U reads today_, so only that column is refreshed; the other 23 do not depend on
    // the date.
    refreshColumn(NextFollowUp);
}

}  // namespace virav
