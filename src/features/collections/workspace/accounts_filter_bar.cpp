#include "features/collections/workspace/accounts_filter_bar.h"

#include "core/collections/account_status.h"
#include "core/collections/dpd.h"
#include "core/collections/sort_rule.h"
#include "core/collections/team.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/state/account_list_providers.h"
#include "features/collections/state/account_scope_providers.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/collections/workspace/segregation_strip.h"
#include "features/common/elided_combo_box.h"
#include "features/common/flow_layout.h"
#include "features/common/pill.h"
#include "features/common/session_provider.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "tables/clients_table.h"
#include "tables/users_table.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

namespace virav {
namespace {

constexpr int kFilterBoxMaxWidth = 220;

QComboBox* combo(const QString& name, const QString& accessibleName, QWidget* parent)
{
    auto* box = new ElidedComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setToolTip(accessibleName);
    // Sized to its choices when first shown; AccountsFilterBar::finishControls has it follow them.
    // A client or agent named at length would otherwise widen its box past the filter card; the
    // box ends the name in "…" and keeps it whole in its list.
    box->setMaximumWidth(kFilterBoxMaxWidth);
    box->setProperty(AppTheme::kDenseProperty, true);
    return box;
}

// One entry of a filter's list.
struct ListItem {
    QString text;
    QVariant data = {};
    QString toolTip = {};
};

// Whether box lists exactly these items, in this order.
bool listsItems(const QComboBox* box, const std::vector<ListItem>& items)
{
    if (box->count() != qsizetype(items.size()))
        return false;
    for (int i = 0; i < box->count(); ++i) {
        const ListItem& item = items[size_t(i)];
        if (box->itemText(i) != item.text || box->itemData(i) != item.data ||
            box->itemData(i, Qt::ToolTipRole).toString() != item.toolTip)
            return false;
    }
    return true;
}

// Lists the items in box, unless it lists them already: a list made again lays out its box and its
// pop-up anew, and the lists stand still while the user pages, picks a bucket or types a search.
// The choice shown is the caller's to set afterwards.
void showItems(QComboBox* box, const std::vector<ListItem>& items)
{
    if (listsItems(box, items))
        return;
    const QSignalBlocker quiet(box);
    box->clear();
    for (const ListItem& item : items) {
        box->addItem(item.text, item.data);
        if (!item.toolTip.isEmpty())
            box->setItemData(box->count() - 1, item.toolTip, Qt::ToolTipRole);
    }
}

// Selects the item whose data equals value, or the first item (the "all" entry) when none does.
void selectData(QComboBox* box, const QVariant& value)
{
    const int found = box->findData(value);
    box->setCurrentIndex(found >= 0 ? found : (box->count() > 0 ? 0 : -1));
}

template <class T>
QVariant orNull(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

template <class T>
std::optional<T> optionalData(const QComboBox* box)
{
    const QVariant data = box->currentData();
    return data.isValid() ? std::optional<T>(data.value<T>()) : std::nullopt;
}

}  // namespace

AccountsFilterBar::AccountsFilterBar(state::ProviderContainer& container, QWidget* parent)
    : QFrame(parent),
      container_(container)
{
    setObjectName(QStringLiteral("AccountsFilterBar"));
    setProperty(AppTheme::kCardProperty, true);
    const AppTheme theme = AppTheme::light();

    // Each control is made in the row it stays in: a control moved to another parent once made is
    // styled again (a drop-down making its pop-up list on the way) while the window waits.
    auto* pickers = new QWidget(this);
    auto* second = new QWidget(this);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(tr("Search (name, account no, card, mobile)..."));
    search_->setAccessibleName(tr("Search"));
    search_->setProperty(AppTheme::kDenseProperty, true);
    search_->setMinimumWidth(200);
    client_ = combo(QStringLiteral("clientFilter"), tr("Client"), pickers);
    status_ = combo(QStringLiteral("statusFilter"), tr("Status"), pickers);
    status_->addItem(tr("All"));
    for (const QString& code : AccountStatus::codes())
        status_->addItem(AccountStatus::label(code), code);
    agent_ = combo(QStringLiteral("agentFilter"), tr("Agent"), pickers);
    team_ = combo(QStringLiteral("teamFilter"), tr("Team inbox"), pickers);
    dueToday_ = new Chip(tr("Due today"), theme.primary, pickers);
    dueToday_->setObjectName(QStringLiteral("dueToday"));
    dpdChip_ = new Chip({}, theme.primary, pickers);
    dpdChip_->setObjectName(QStringLiteral("dpdChip"));
    dpdChip_->setRemovable(true);

    sort_ = combo(QStringLiteral("sortRule"), tr("Priority (sort)"), second);
    for (const QString& code : SortRule::codes())
        sort_->addItem(SortRule::label(code), code);
    callable_ = new Chip(tr("Callable only"), theme.success, second);
    callable_->setObjectName(QStringLiteral("callableOnly"));
    fresh_ = new Chip(tr("Fresh"), theme.primary, second);
    fresh_->setObjectName(QStringLiteral("fresh"));
    spillover_ = new Chip(tr("Spillover"), theme.primary, second);
    spillover_->setObjectName(QStringLiteral("spillover"));
    noAddress_ = new Chip(tr("No address"), theme.danger, second);
    noAddress_->setObjectName(QStringLiteral("noAddress"));
    campaign_ = combo(QStringLiteral("campaignFilter"), tr("Campaign"), second);
    segregation_ = new SegregationStrip(second);

    // The pickers and chips wrap to further lines when the window is narrow instead of squeezing.
    auto* pickerFlow = new FlowLayout(pickers, 8, 8);
    setLayoutMargins(*pickerFlow, Space::None);
    for (QWidget* each : std::initializer_list<QWidget*>{client_, status_, agent_, team_, dueToday_, dpdChip_})
        pickerFlow->addWidget(each);
    auto* first = new QHBoxLayout;
    first->addWidget(search_, 2);
    first->addWidget(pickers, 3);
    auto* secondFlow = new FlowLayout(second, 8, 8);
    setLayoutMargins(*secondFlow, Space::None);
    for (QWidget* each :
         std::initializer_list<QWidget*>{sort_, callable_, fresh_, spillover_, noAddress_, campaign_, segregation_})
        secondFlow->addWidget(each);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(14, 12, 14, 12);
    setLayoutSpacing(*rows, Space::Regular);
    rows->addLayout(first);
    rows->addWidget(second);

    AccountsQueryController& query = container_.notifier(accountsQueryProvider);
    connect(search_, &QLineEdit::textEdited, this, [&query](const QString& text) { query.setSearch(text); });
    connect(client_, &QComboBox::activated, this, [this, &query] { query.setClient(optionalData<qint64>(client_)); });
    connect(status_, &QComboBox::activated, this, [this, &query] { query.setStatus(optionalData<QString>(status_)); });
    connect(agent_, &QComboBox::activated, this, [this, &query] { query.setAssigned(optionalData<QString>(agent_)); });
    connect(team_, &QComboBox::activated, this, [this, &query] { query.setTeam(optionalData<QString>(team_)); });
    connect(sort_, &QComboBox::activated, this,
            [this, &query] { query.setSortRule(optionalData<QString>(sort_).value_or(SortRule::kDefault)); });
    connect(campaign_, &QComboBox::activated, this,
            [this, &query] { query.setCampaign(optionalData<QString>(campaign_)); });
    // However a chip changes (mouse, keyboard, assistive technology), the query follows it.
    connect(dueToday_, &Chip::toggled, this, [&query](bool on) { query.setDueOnly(on); });
    connect(callable_, &Chip::toggled, this, [&query](bool on) { query.setCallableOnly(on); });
    connect(noAddress_, &Chip::toggled, this, [&query](bool on) { query.setNoAddress(on); });
    for (const auto& [chip, batch] :
         {std::pair{fresh_, QStringLiteral("fresh")}, std::pair{spillover_, QStringLiteral("spillover")}}) {
        connect(chip, &Chip::toggled, this, [this, &query, batch](bool on) {
            // Turning one batch chip off leaves a batch the other chip chose alone.
            if (on)
                query.setBatch(batch);
            else if (container_.read(accountsQueryProvider).batch == batch)
                query.setBatch(std::nullopt);
        });
    }
    // A removable chip has no state: pressing it clears its filter.
    connect(dpdChip_, &Chip::clicked, this, [&query] { query.setDpd(std::nullopt); });

    search_->setText(container_.read(accountsQueryProvider).search);
    // A change of the query changes what the lists show, never what they hold.
    container_.listen(accountsQueryProvider, this, [this](const auto&) { showQuery(); });
    container_.listen(clientsProvider, this, [this](const auto&) { fillClients(); });
    container_.listen(accessibleClientScopeProvider, this, [this](const auto&) { fillClients(); });
    container_.listen(canManageDataProvider, this, [this](bool) { fillClients(); });
    container_.listen(canAssignProvider, this, [this](bool) { fillAgents(); });
    container_.listen(assignableAgentsProvider, this, [this](const auto&) { fillAgents(); });
    container_.listen(teamCountsProvider, this, [this](const auto&) { fillTeams(); });
    container_.listen(campaignsProvider, this, [this](const auto&) { fillCampaigns(); });
    container_.listen(dueCountProvider, this, [this](const auto&) { showDueCount(); });
    container_.listen(segregationTodayProvider, this, [this](const auto&) { showSegregation(); });
    showQuery();
    fillClients();
    fillAgents();
    fillTeams();
    fillCampaigns();
    showDueCount();
    showSegregation();
    if (!search_->text().isEmpty())
        search_->setClearButtonEnabled(true);
    // A timer of no interval fires once the events already waiting are served, the screen's first
    // drawing among them; a queued call would run in the same spell as building the screen.
    auto* later = new QTimer(this);
    later->setSingleShot(true);
    connect(later, &QTimer::timeout, this, [this, later] {
        finishControls();
        later->deleteLater();
    });
    later->start(0);
}

void AccountsFilterBar::finishControls()
{
    // Made once the screen is first drawn, which they take no part in, so that opening the screen
    // blocks the window for two shorter spells rather than one long one: the clear button shows
    // over typed text only, and a box that follows the width of its choices makes its list's
    // pop-up at once. Each box was sized to its choices when first shown.
    search_->setClearButtonEnabled(true);
    for (QComboBox* box : {client_, status_, agent_, team_, sort_, campaign_})
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void AccountsFilterBar::showQuery()
{
    const AccountsQuery& query = container_.read(accountsQueryProvider);
    // Only when it differs: setting the same text would move the cursor while the user types.
    if (search_->text() != query.search)
        search_->setText(query.search);
    showClientChoice();
    selectData(status_, orNull(query.status));
    selectData(agent_, orNull(query.assignedTo));
    selectData(team_, orNull(query.team));
    selectData(sort_, query.sortRule);
    showCampaignChoice();
    dueToday_->showChecked(query.dueOnly);
    callable_->showChecked(query.callableOnly);
    noAddress_->showChecked(query.noAddress);
    fresh_->showChecked(query.batch == QStringLiteral("fresh"));
    spillover_->showChecked(query.batch == QStringLiteral("spillover"));
    dpdChip_->setVisible(query.dpd.has_value());
    if (query.dpd) {
        dpdChip_->setText(QStringLiteral("DPD: ") + Dpd::label(*query.dpd));
        dpdChip_->setAccessibleDescription(tr("Press to clear this filter"));
        dpdChip_->updateGeometry();
    }
}

void AccountsFilterBar::fillClients()
{
    const bool everyClient = container_.read(canManageDataProvider);
    const auto& clients = container_.read(clientsProvider);
    const auto& accessible = container_.read(accessibleClientScopeProvider);
    std::vector<ListItem> items;
    if (everyClient)
        items.push_back({tr("All clients")});
    // An agent's clients reload with every change of the accounts: while the same user's list
    // reloads, the list shown stays rather than blinking empty. Another user's list never shows.
    const std::optional<User>& user = container_.read(sessionProvider);
    const std::optional<QString> userUuid = user ? std::optional(user->uuid) : std::nullopt;
    const bool sameUserReloads = userUuid && clientsShownFor_ == userUuid;
    const bool scopeKnown =
        accessible.hasValue() && !accessible.hasError() && (!accessible.isLoading() || sameUserReloads);
    if (scopeKnown && !accessible.isLoading())
        clientsShownFor_ = userUuid;
    if (clients.hasValue() && (everyClient || scopeKnown)) {
        for (const Client& client : clients.value()) {
            const bool allowed = everyClient || !accessible.value() || accessible.value()->count(client.id) > 0;
            if (allowed)
                items.push_back({client.name, client.id});
        }
    }
    showItems(client_, items);
    // Someone without assigned clients gets a filter without items: it says so. Someone with clients
    // who picked none sees the filter's name, not a claim that there are none.
    client_->setPlaceholderText(client_->count() == 0 ? tr("No clients") : tr("Client"));
    showClientChoice();
}

void AccountsFilterBar::showClientChoice()
{
    const QSignalBlocker quiet(client_);
    const std::optional<qint64> chosen = container_.read(accountsQueryProvider).clientId;
    const int found = client_->findData(orNull(chosen));
    client_->setCurrentIndex(found >= 0 ? found : (container_.read(canManageDataProvider) ? 0 : -1));
}

void AccountsFilterBar::fillAgents()
{
    const auto& agents = container_.read(assignableAgentsProvider);
    const bool shown = container_.read(canAssignProvider) && agents.hasValue() && !agents.hasError();
    agent_->setVisible(shown);
    if (!shown)
        return;
    // Accounts of nobody's work, a removed user's included, for a supervisor to deal again.
    std::vector<ListItem> items{{tr("All agents")}, {tr("Unassigned"), AccountsQuery::kUnassigned}};
    for (const User& user : agents.value())
        items.push_back({user.name, user.uuid});
    showItems(agent_, items);
    const QSignalBlocker quiet(agent_);
    selectData(agent_, orNull(container_.read(accountsQueryProvider).assignedTo));
}

void AccountsFilterBar::fillTeams()
{
    const auto& counts = container_.read(teamCountsProvider);
    const bool loaded = counts.hasValue() && !counts.hasError() && !counts.isLoading();
    std::vector<ListItem> items{{tr("All teams")}};
    for (const QString& code : Team::codes()) {
        const qint64 count = loaded ? counts.value().value(code) : 0;
        items.push_back({QStringLiteral("%1 (%2)").arg(Team::label(code)).arg(count), code});
    }
    showItems(team_, items);
    const QSignalBlocker quiet(team_);
    selectData(team_, orNull(container_.read(accountsQueryProvider).team));
}

void AccountsFilterBar::fillCampaigns()
{
    const auto& campaigns = container_.read(campaignsProvider);
    const bool shown = campaigns.hasValue() && !campaigns.hasError() && !campaigns.value().isEmpty();
    campaign_->setVisible(shown);
    if (!shown)
        return;
    std::vector<ListItem> items{{tr("All campaigns")}};
    const QFontMetrics metrics(campaign_->font());
    for (const QString& name : campaigns.value())
        items.push_back({metrics.elidedText(name, Qt::ElideRight, 180), name, plainToolTip(name)});
    showItems(campaign_, items);
    showCampaignChoice();
}

void AccountsFilterBar::showCampaignChoice()
{
    // A campaign of another client stays in the query but is not listed: "All campaigns" shows.
    const QSignalBlocker quiet(campaign_);
    selectData(campaign_, orNull(container_.read(accountsQueryProvider).campaign));
}

void AccountsFilterBar::showDueCount()
{
    const auto& due = container_.read(dueCountProvider);
    const bool loaded = due.hasValue() && !due.hasError() && !due.isLoading();
    dueToday_->setText(loaded ? tr("Due today (%1)").arg(due.value()) : tr("Due today"));
    dueToday_->updateGeometry();
}

void AccountsFilterBar::showSegregation()
{
    const auto& counts = container_.read(segregationTodayProvider);
    const bool loaded = counts.hasValue() && !counts.hasError() && !counts.isLoading();
    segregation_->showCounts(loaded ? std::optional(counts.value()) : std::nullopt);
}

}  // namespace virav
