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
#include "features/common/pager_bar.h"
#include "features/common/theme_roles.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <vector>

namespace virav {
namespace {

// A scroll area as tall as its page at the current width, which shrinks (and scrolls) only when the
// window is too short for it and what follows it.
class AccountsScreenTopArea : public QScrollArea {
public:
    AccountsScreenTopArea(QWidget* page, QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setWidget(page);
        page->installEventFilter(this);
        // Every part of the page is a control of its own, and a focused one is scrolled into view:
        // the area itself would be a Tab stop that shows nothing.
        setFocusPolicy(Qt::NoFocus);
    }

    QSize sizeHint() const override
    {
        const QWidget* page = widget();
        const int wide = width() - (verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0);
        const int high = page->hasHeightForWidth() ? page->heightForWidth(wide) : page->sizeHint().height();
        return {page->sizeHint().width(), high};
    }

    QSize minimumSizeHint() const override
    {
        // Enough to see that there is more above the table, and to scroll to it.
        return {QScrollArea::minimumSizeHint().width(), std::min(sizeHint().height(), 4 * fontMetrics().height())};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The page wraps its controls anew when its width or content changes: its height follows.
        if (watched == widget() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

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
      firstPage_(container.listen(accountsProvider, [](const auto&) {})),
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
    setLayoutMargins(*cardLayout, Space::Medium, Space::Regular, Space::Medium, Space::Medium);
    cardLayout->addWidget(table_);

    // The header, the cards and the filters take the height they need while the window has it; in a
    // short window they scroll in their own area so the table below keeps room for a few rows.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("accountsPage"));
    auto* layout = new QVBoxLayout(page);
    setLayoutMargins(*layout, Space::XLarge, Space::Large, Space::XLarge, Space::None);
    setLayoutSpacing(*layout, Space::Medium);
    layout->addWidget(header_);
    layout->addWidget(cards_);
    layout->addWidget(filters_);
    auto* scroll = new AccountsScreenTopArea(page, this);
    scroll->setObjectName(QStringLiteral("accountsScroll"));
    auto* cardArea = new QVBoxLayout;
    setLayoutMargins(*cardArea, Space::XLarge, Space::None, Space::XLarge, Space::Large);
    cardArea->addWidget(accountsCard);
    auto* outer = new QVBoxLayout(this);
    setLayoutMargins(*outer, Space::None);
    setLayoutSpacing(*outer, Space::Medium);
    outer->addWidget(scroll);
    outer->addLayout(cardArea, 1);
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
