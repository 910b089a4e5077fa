/*
 * Builds the paged accounts table and its empty state on a TableCard. The constructor configures
 * the view and pager, then hands follow() a set of callbacks. Those callbacks read the page, total
 * and sort rule from the query and count providers, and send page and sort changes back through
 * the query controller. An opened row is turned into its account and emitted as accountOpened.
 * AccountsEmptyState chooses its hint text from the user's data-management right.
 */
#include "features/collections/workspace/accounts_table.h"

#include "core/providers/clock_provider.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/state/account_list_providers.h"
#include "features/collections/state/account_scope_providers.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/collections/workspace/accounts_table_model.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/pager_bar.h"
#include "features/common/styled_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace virav {

AccountsTable::AccountsTable(state::ProviderContainer& container, QWidget* parent)
    : TableCard(new AccountsEmptyState(container), parent),
      model_(new AccountsTableModel(this))
{
    setObjectName(QStringLiteral("AccountsTable"));
    view().setObjectName(QStringLiteral("accountsTable"));
    view().setAccessibleName(tr("Accounts"));
    // The bar always shows, which fits the pager's note that more columns lie to the right.
    view().setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Clicking anywhere on a row opens its account.
    view().setOpensOnClick(true);
    // Eight rows at the least: in a short window the page scrolls the header, the cards and the
    // filters away above them rather than squeezing the rows.
    setMinimumRows(8);
    pager().setSuffix(QStringLiteral("  \u00B7  scroll \u2192 for more columns"));
    // Gets the direct child LoadStateView made by TableCard and names it so it can be found by
    // name.
    findChild<LoadStateView*>(QString(), Qt::FindDirectChildrenOnly)->setObjectName(QStringLiteral("accountsStates"));
    // rowOpened carries only a row index, so the model supplies the account at that row.
    connect(this, &TableCard::rowOpened, this, [this](int row) { emit accountOpened(model_->rowAt(row)); });

    // The pager and the sort header never write to the list themselves. Their page and sort
    // changes go to the query controller. A sort change there returns to page 0, while a page
    // change keeps the other filters.
    follow(
        container, accountsProvider, *model_,
        {.page = [&container] { return qint64(container.read(accountsQueryProvider).page); },
         .total = [&container]() -> std::optional<qint64> {
             // The count gives a total only once it has settled. While it reloads or after it
             // fails, the total is empty, so the pager shows no figure instead of a stale one. For
             // example, a loading count of 250 gives no total.
             const auto& count = container.read(accountsMatchCountProvider);
             if (count.hasValue() && !count.isLoading() && !count.hasError())
                 return count.value();
             return std::nullopt;
         },
         .setPage = [&container](qint64 page) { container.notifier(accountsQueryProvider).setPage(int(page)); },
         .sortRule = [&container] { return container.read(accountsQueryProvider).sortRule; },
         .setSortRule =
             [&container](const QString& rule) { container.notifier(accountsQueryProvider).setSortRule(rule); },
         .beforeRows = [this, &container] { model_->setToday(container.read(clockProvider)().toLocalTime().date()); }},
        accountsMatchCountProvider, accountsQueryProvider);
}

AccountsEmptyState::AccountsEmptyState(state::ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AccountsEmptyState"));
    const AppTheme theme = AppTheme::light();
    auto* icon = new QLabel(this);
    icon->setPixmap(lineIcon(LineIcon::CardOff, QColor::fromRgba(theme.hintInk), 56).pixmap(56, 56));
    icon->setAccessibleName(tr("No accounts"));
    auto* title = TableCard::emptyStateText(tr("No accounts yet."), TextRole::Heading, TextTone::Caption, this);
    auto* hint = styledLabel({}, TextRole::Body, TextTone::Hint, this);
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
    // The hint starts empty and takes its text from canManageDataProvider. Users who can manage
    // data are told to import the masterlist; everyone else is told the administrator uploads it.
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
