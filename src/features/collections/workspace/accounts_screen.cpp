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
#include "features/common/message_bar.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace virav {

AccountsScreen::AccountsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      header_(new AccountsHeader(container, this)),
      cards_(new DpdCardsRow(this)),
      filters_(new AccountsFilterBar(container, this)),
      table_(new AccountsTable(container, this)),
      messageBar_(new MessageBar(this))
{
    setObjectName(QStringLiteral("AccountsScreen"));
    auto* accountsCard = new QFrame(this);
    accountsCard->setObjectName(QStringLiteral("accountsCard"));
    accountsCard->setProperty(AppTheme::kCardProperty, true);
    auto* cardLayout = new QVBoxLayout(accountsCard);
    cardLayout->setContentsMargins(12, 10, 12, 12);
    cardLayout->addWidget(table_);

    // The table keeps room for a few rows; a window too short for everything scrolls the page.
    accountsCard->setMinimumHeight(320);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("accountsPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(header_);
    layout->addWidget(cards_);
    layout->addWidget(filters_);
    layout->addWidget(accountsCard, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("accountsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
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
