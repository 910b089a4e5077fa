/*
 * Lays out the accounts screen: a header, the DPD cards, a filter bar and the accounts table
 * inside a card. The cards and the filters share accountsQueryProvider. Clicking a card sets or
 * clears the DPD filter, and the cards redraw when either the DPD summary or the query changes.
 * Opening an account in the table is passed on as the screen's own accountOpened signal.
 */
#include "features/collections/accounts_screen.h"

#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/account_list_providers.h"
#include "features/collections/accounts_filter_bar.h"
#include "features/collections/accounts_header.h"
#include "features/collections/accounts_query_controller.h"
#include "features/collections/accounts_table.h"
#include "features/collections/dpd_cards.h"
#include "features/common/message_bar.h"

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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(header_);
    layout->addWidget(cards_);
    layout->addWidget(filters_);
    // Stretch 1 gives the table card all the height left over.
    layout->addWidget(accountsCard, 1);

    connect(cards_, &DpdCardsRow::bucketClicked, this, [this](const QString& bucket) {
        AccountsQueryController& query = container_.notifier(accountsQueryProvider);
        const std::optional<QString>& current = container_.read(accountsQueryProvider).dpd;
        // Clicking the selected bucket again clears the filter, and any other bucket replaces it:
        // with dpd "60", clicking "60" gives no filter, while clicking "90" gives "90".
        query.setDpd(current == bucket ? std::nullopt : std::optional(bucket));
    });
    connect(table_, &AccountsTable::accountOpened, this, &AccountsScreen::accountOpened);
    container_.listen(dpdSummaryProvider, this, [this](const auto&) { showCards(); });
    // Listening to the query keeps the cards in step with the DPD filter even when the summary
    // itself is unchanged.
    container_.listen(accountsQueryProvider, this, [this](const auto&) { showCards(); });
    // Draws the cards once, for whatever state the providers already hold.
    showCards();
}

void AccountsScreen::showCards()
{
    const auto& summary = container_.read(dpdSummaryProvider);
    // A reload keeps the cards; only a first load or a failure leaves the empty band.
    const bool shown = summary.hasValue() && !(summary.hasError() && !summary.isLoading());
    // The current DPD filter is passed in either case, alongside the summaries or their absence.
    cards_->showSummaries(shown ? std::optional(summary.value()) : std::nullopt,
                          container_.read(accountsQueryProvider).dpd);
}

}  // namespace virav
