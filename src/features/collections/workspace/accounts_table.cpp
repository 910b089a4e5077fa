#include "features/collections/workspace/accounts_table.h"

#include "core/collections/sort_rule.h"
#include "core/providers/clock_provider.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/state/account_list_providers.h"
#include "features/collections/state/account_scope_providers.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/collections/workspace/accounts_table_model.h"
#include "features/common/data_table_view.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/pager_bar.h"
#include "features/common/pill.h"
#include "features/common/styled_label.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace virav {
namespace {

// The sort rules a click on a heading can choose; the other columns do not sort.
std::optional<QString> ruleFor(int column, Qt::SortOrder order)
{
    switch (column) {
    case AccountsTableModel::Outstanding:
        return order == Qt::DescendingOrder ? SortRule::kBalanceDesc : SortRule::kBalanceAsc;
    case AccountsTableModel::Aging:
        return SortRule::kDpdDesc;
    case AccountsTableModel::NextFollowUp:
        return SortRule::kFollowupAsc;
    default:
        return std::nullopt;
    }
}

std::optional<std::pair<int, Qt::SortOrder>> indicatorFor(const QString& rule)
{
    if (rule == SortRule::kBalanceDesc)
        return std::pair{int(AccountsTableModel::Outstanding), Qt::DescendingOrder};
    if (rule == SortRule::kBalanceAsc)
        return std::pair{int(AccountsTableModel::Outstanding), Qt::AscendingOrder};
    if (rule == SortRule::kDpdDesc)
        return std::pair{int(AccountsTableModel::Aging), Qt::DescendingOrder};
    if (rule == SortRule::kFollowupAsc)
        return std::pair{int(AccountsTableModel::NextFollowUp), Qt::AscendingOrder};
    return std::nullopt;
}

}  // namespace

AccountsTable::AccountsTable(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      model_(new AccountsTableModel(this)),
      view_(new DataTableView),
      pager_(new PagerBar)
{
    setObjectName(QStringLiteral("AccountsTable"));
    view_->setObjectName(QStringLiteral("accountsTable"));
    view_->setAccessibleName(tr("Accounts"));
    view_->setModel(model_);
    view_->setItemDelegate(new PillDelegate(view_));
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view_->horizontalHeader()->setStretchLastSection(false);
    view_->setSortable([](int column) { return ruleFor(column, Qt::DescendingOrder).has_value(); });
    pager_->setObjectName(QStringLiteral("pager"));
    pager_->setSuffix(QStringLiteral("  \u00B7  scroll \u2192 for more columns"));

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(pager_);
    contentLayout->addWidget(view_, 1);
    states_ = new LoadStateView(content, new AccountsEmptyState(container_), this);
    states_->setObjectName(QStringLiteral("accountsStates"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(states_);

    // Clicking anywhere on a row opens its account.
    view_->setOpensOnClick(true);
    connect(view_, &DataTableView::rowOpened, this, [this](int row) { emit accountOpened(model_->rowAt(row)); });
    connect(view_, &DataTableView::sortRequested, this, &AccountsTable::onSortRequested);
    connect(pager_, &PagerBar::pageRequested, this,
            [this](qint64 page) { container_.notifier(accountsQueryProvider).setPage(int(page)); });

    container_.listen(accountsProvider, this, [this](const auto&) { showPage(); });
    container_.listen(accountsMatchCountProvider, this, [this](const auto&) { showPager(); });
    container_.listen(accountsQueryProvider, this, [this](const auto&) { showSortIndicator(); });
    showPage();
    showSortIndicator();
}

void AccountsTable::showPage()
{
    const auto& page = container_.read(accountsProvider);
    states_->follow(page, [](const std::vector<CollectionAccount>& rows) { return rows.empty(); });
    if (states_->showing() != LoadStateView::Showing::Content && states_->showing() != LoadStateView::Showing::Empty)
        return;
    model_->setToday(container_.read(clockProvider)().toLocalTime().date());
    if (model_->rows() != page.value())
        model_->setRows(page.value());
    showPager();
}

void AccountsTable::showPager()
{
    const auto& page = container_.read(accountsProvider);
    if (!page.hasValue())
        return;
    const auto& count = container_.read(accountsMatchCountProvider);
    const auto rows = qint64(page.value().size());
    // While the count loads or when it failed, the page's own rows stand for the total.
    const bool counted = count.hasValue() && !count.isLoading() && !count.hasError();
    pager_->setWindow(
        {.page = container_.read(accountsQueryProvider).page, .rows = rows, .total = counted ? count.value() : rows});
}

void AccountsTable::onSortRequested(int column, Qt::SortOrder order)
{
    if (const auto rule = ruleFor(column, order))
        container_.notifier(accountsQueryProvider).setSortRule(*rule);
}

void AccountsTable::showSortIndicator()
{
    if (const auto indicator = indicatorFor(container_.read(accountsQueryProvider).sortRule))
        view_->showSortIndicator(indicator->first, indicator->second);
    else
        view_->hideSortIndicator();
}

AccountsEmptyState::AccountsEmptyState(state::ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AccountsEmptyState"));
    const AppTheme theme = AppTheme::light();
    auto* icon = new QLabel(this);
    icon->setPixmap(lineIcon(LineIcon::CardOff, QColor::fromRgba(theme.hintInk), 56).pixmap(56, 56));
    icon->setAccessibleName(tr("No accounts"));
    auto* title = styledLabel(tr("No accounts yet."), theme.captionInk, theme.heading, this);
    auto* hint = styledLabel({}, theme.hintInk, theme.body, this);
    hint->setObjectName(QStringLiteral("emptyHint"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    // Across the whole width, so a wrapped hint gets the height of its lines.
    layout->addWidget(hint);
    layout->addStretch();
    container.listen(
        canManageDataProvider, this,
        [hint](bool canManage) {
            hint->setText(canManage ? tr("Click \"Import Masterlist\" to load debtor accounts.")
                                    : tr("Your administrator uploads the masterlist. Once it is synced, accounts "
                                         "appear here."));
        },
        true);
}

}  // namespace virav
