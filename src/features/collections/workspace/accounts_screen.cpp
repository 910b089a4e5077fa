#include "features/collections/workspace/accounts_screen.h"

#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/account/account_detail_dialog.h"
#include "features/collections/state/account_list_providers.h"
#include "features/collections/workspace/accounts_filter_bar.h"
#include "features/collections/workspace/accounts_header.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/collections/workspace/accounts_table.h"
#include "features/collections/workspace/dpd_cards.h"
#include "features/collections/workspace/workspace_actions.h"
#include "features/common/focus_in_view.h"
#include "features/common/message_bar.h"
#include "features/common/pager_bar.h"
#include "features/common/theme_roles.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <vector>

namespace virav {
namespace {

// The controls inside area that Tab stops at, in the order of the focus chain.
std::vector<QWidget*> tabStopsWithin(QWidget& area)
{
    std::vector<QWidget*> stops;
    for (QWidget* each = area.nextInFocusChain(); each && each != &area; each = each->nextInFocusChain()) {
        if ((each->focusPolicy() & Qt::TabFocus) && area.isAncestorOf(each))
            stops.push_back(each);
    }
    return stops;
}

}  // namespace

AccountsScreen::AccountsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      firstPage_(container.listen(accountsProvider, [](const auto&) {}))
{
    setObjectName(QStringLiteral("AccountsScreen"));
    // The whole page scrolls in a short window, the header, the cards and the filters away above
    // the accounts card, which keeps its least number of rows (AccountsTable) wherever it stands.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("accountsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // Every part of the page is a control of its own, kept in sight when focused (FocusInView): the
    // area itself would be a Tab stop that shows nothing.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Every part is made where it stays, in the page inside the area's viewport: a part moved to
    // another parent once made is styled again, each of its controls with it, while the window
    // waits.
    auto* page = new QWidget(scroll->viewport());
    page->setObjectName(QStringLiteral("accountsPage"));
    header_ = new AccountsHeader(container, page);
    cards_ = new DpdCardsRow(page);
    filters_ = new AccountsFilterBar(container, page);
    auto* accountsCard = new QFrame(page);
    accountsCard->setObjectName(QStringLiteral("accountsCard"));
    accountsCard->setProperty(AppTheme::kCardProperty, true);
    table_ = new AccountsTable(container, accountsCard);
    messageBar_ = new MessageBar(this);

    auto* cardLayout = new QVBoxLayout(accountsCard);
    setLayoutMargins(*cardLayout, Space::Medium, Space::Regular, Space::Medium, Space::Medium);
    cardLayout->addWidget(table_);
    auto* layout = new QVBoxLayout(page);
    setLayoutMargins(*layout, Space::XLarge, Space::Large, Space::XLarge, Space::Large);
    setLayoutSpacing(*layout, Space::Medium);
    layout->addWidget(header_);
    layout->addWidget(cards_);
    layout->addWidget(filters_);
    layout->addWidget(accountsCard, 1);
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(this);
    setLayoutMargins(*outer, Space::None);
    outer->addWidget(scroll);
    new FocusInView(*this);
    orderTableAfterFilters();
    connectBulkActions();

    connect(cards_, &DpdCardsRow::bucketClicked, this, [this](const QString& bucket) {
        AccountsQueryController& query = container_.notifier(accountsQueryProvider);
        const std::optional<QString>& current = container_.read(accountsQueryProvider).dpd;
        query.setDpd(current == bucket ? std::nullopt : std::optional(bucket));
    });
    connect(table_, &AccountsTable::accountOpened, this, &AccountsScreen::accountOpened);
    connect(this, &AccountsScreen::accountOpened, this, &AccountsScreen::openAccount);
    container_.listen(dpdSummaryProvider, this, [this](const auto&) { showCards(); });
    container_.listen(accountsQueryProvider, this, [this](const auto&) { showCards(); });
    showCards();
}

void AccountsScreen::orderTableAfterFilters()
{
    // The accounts card builds its table and pager apart and hands them over whole, so they would
    // come first in the focus chain; Shift+Tab from the table then left the filters behind. The
    // table follows the last filter, and the page buttons follow the table.
    const std::vector<QWidget*> filters = tabStopsWithin(*filters_);
    if (filters.empty())
        return;
    QWidget* previous = filters.back();
    std::vector<QWidget*> after{&table_->view()};
    const std::vector<QWidget*> pager = tabStopsWithin(table_->pager());
    after.insert(after.end(), pager.begin(), pager.end());
    for (QWidget* each : after) {
        QWidget::setTabOrder(previous, each);
        previous = each;
    }
}

void AccountsScreen::connectBulkActions()
{
    auto* actions = new WorkspaceActions(container_, *this, *messageBar_);
    actions->setObjectName(QStringLiteral("workspaceActions"));
    connect(header_, &AccountsHeader::importRequested, actions, &WorkspaceActions::importMasterlist);
    connect(header_, &AccountsHeader::distributeRequested, actions, &WorkspaceActions::distribute);
    connect(header_, &AccountsHeader::clearAllRequested, actions, &WorkspaceActions::clearAll);
    connect(header_, &AccountsHeader::exportCallingListRequested, actions, &WorkspaceActions::exportCallingList);
    connect(header_, &AccountsHeader::importDialerResultsRequested, actions, &WorkspaceActions::importDialerResults);
}

void AccountsScreen::openAccount(const CollectionAccount& account)
{
    auto* dialog = new AccountDetailDialog(container_, account, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void AccountsScreen::showCards()
{
    const auto& summary = container_.read(dpdSummaryProvider);
    // A reload keeps the cards; only a first load or a failure leaves the empty band.
    const bool shown = summary.hasValue() && !(summary.hasError() && !summary.isLoading());
    cards_->showSummaries(shown ? std::optional(summary.value()) : std::nullopt,
                          container_.read(accountsQueryProvider).dpd);
}

}  // namespace virav
