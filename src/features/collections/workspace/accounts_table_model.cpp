#include "features/collections/workspace/accounts_table_model.h"

#include "core/collections/account_status.h"
#include "core/collections/dpd.h"
#include "core/money/money.h"
#include "features/collections/account/account_display.h"

#include <QColor>
#include <QFont>
#include <QLocale>

namespace virav {
namespace {

QString orMissing(const std::optional<QString>& text)
{
    return text ? *text : kMissingValue;
}

QString moneyOrMissing(qint64 cents)
{
    return cents == 0 ? kMissingValue : Money::format(cents);
}

const char* const kHeadings[] = {
    "Lead",     "Account No", "Card No", "Client",    "Outstanding",    "Min Due",    "Current Due",  "Past Due",
    "Aging",    "DPD",        "Status",  "Collector", "Branch",         "Mobile",     "Assigned",     "Last Contact",
    "Next F/U", "Campaign",   "Level",   "Plus OB",   "Discounted Amt", "Date Field", "Status Field", "Date of Status",
};
static_assert(std::size(kHeadings) == AccountsTableModel::ColumnCount);

}  // namespace

AccountsTableModel::AccountsTableModel(QObject* parent) : RowTableModel<CollectionAccount>(parent)
{
    today_ = QDate::currentDate();
}

void AccountsTableModel::setToday(const QDate& today)
{
    if (today == today_)
        return;
    today_ = today;
    if (!rows().empty())
        emit dataChanged(index(0, NextFollowUp), index(rowCount() - 1, NextFollowUp));
}

int AccountsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool AccountsTableModel::isNumeric(int column)
{
    switch (column) {
    case Outstanding:
    case MinDue:
    case CurrentDue:
    case PastDue:
    case Aging:
    case PlusOb:
    case DiscountedAmount:
        return true;
    default:
        return false;
    }
}

QString AccountsTableModel::text(const CollectionAccount& a, int column) const
{
    switch (column) {
    case Lead:
        return a.customerName;
    case AccountNo:
        return orMissing(a.accountNo);
    case CardNo:
        return orMissing(a.cardNo);
    case Client:
        return orMissing(a.client);
    case Outstanding:
        return Money::format(a.outstandingCents);
    case MinDue:
        return Money::format(a.minDueCents);
    case CurrentDue:
        return Money::format(a.currDueCents);
    case PastDue:
        return Money::format(a.pastDueCents);
    case Aging:
        return QString::number(a.agingDays);
    case DpdBucket:
        return Dpd::label(a.dpdBucket);
    case Status:
        return AccountStatus::label(a.status);
    case Collector:
        return orMissing(a.collector);
    case Branch:
        return orMissing(a.branch);
    case Mobile:
        return orMissing(a.mobile);
    case Assigned:
        return orMissing(a.assignedName);
    case LastContact:
        return shortDate(a.lastContactAt);
    case NextFollowUp:
        return followUpLook(a.nextFollowUp, today_, theme_).text;
    case Campaign:
        return orMissing(a.campaign);
    case Level:
        return orMissing(a.level);
    case PlusOb:
        return moneyOrMissing(a.plusObCents);
    case DiscountedAmount:
        return moneyOrMissing(a.discountAmountCents);
    case DateField:
        return shortDate(a.fieldDate);
    case StatusField:
        return orMissing(a.statusField);
    case DateOfStatus:
        return shortDate(a.statusDate);
    default:
        return {};
    }
}

std::optional<quint32> AccountsTableModel::foreground(const CollectionAccount& a, int column) const
{
    switch (column) {
    case DpdBucket:
        return dpdColor(a.dpdBucket, theme_);
    case Status:
        return statusColor(a.status, theme_);
    case Assigned:
        return a.assignedName ? theme_.ink : theme_.hintInk;
    case LastContact:
    case DateOfStatus:
        return theme_.captionInk;
    case NextFollowUp:
        return followUpLook(a.nextFollowUp, today_, theme_).color;
    default:
        return std::nullopt;
    }
}

QVariant AccountsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CollectionAccount& account = rowAt(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return text(account, column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (isNumeric(column) ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::ForegroundRole:
        if (const auto color = foreground(account, column))
            return QColor::fromRgba(*color);
        return {};
    case Qt::FontRole: {
        const bool followUpBold = column == NextFollowUp && followUpLook(account.nextFollowUp, today_, theme_).bold;
        if (column != Lead && !followUpBold)
            return {};
        QFont font;
        font.setWeight(column == Lead ? QFont::DemiBold : QFont::Bold);
        return font;
    }
    case PillColorRole:
        if (column == DpdBucket || column == Status)
            return foreground(account, column).value_or(theme_.hintInk);
        return {};
    default:
        return {};
    }
}

QVariant AccountsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kHeadings[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (isNumeric(section) ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

}  // namespace virav
