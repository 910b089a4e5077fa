#include "features/clients/clients_screen.h"

#include "core/collections/client_card_text.h"
#include "core/state/exception_message.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/clients/assign_managers_dialog.h"
#include "features/clients/client_card.h"
#include "features/clients/client_form_dialog.h"
#include "features/clients/clients_providers.h"
#include "features/clients/column_map_dialog.h"
#include "features/clients/field_config_dialog.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/screen_links.h"
#include "features/common/session_provider.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace virav {
namespace {

QWidget* clientsEmptyState()
{
    const AppTheme& theme = AppTheme::light();
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("clientsEmpty"));
    auto* layout = new QVBoxLayout(empty);
    setLayoutSpacing(*layout, Space::Small);
    layout->addStretch(1);
    auto* icon = new QLabel(empty);
    icon->setPixmap(lineIcon(LineIcon::Briefcase, QColor::fromRgba(theme.hintInk), 48).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    auto* heading = styledLabel(QObject::tr("Wala pang client."), TextRole::Heading, empty);
    heading->setAlignment(Qt::AlignCenter);
    auto* hint = styledLabel(QObject::tr("Mag-\"New Client\" para i-encode ang endorser (hal. ALPHA-CC)."),
                             TextRole::Caption, empty);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    layout->addWidget(icon);
    layout->addWidget(heading);
    layout->addWidget(hint);
    layout->addStretch(1);
    return empty;
}

}  // namespace

ClientsScreen::ClientsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container)
{
    setObjectName(QStringLiteral("ClientsScreen"));
    setSurface(*this, Surface::Page);
    setAttribute(Qt::WA_StyledBackground);

    auto* titles = new QVBoxLayout;
    setLayoutSpacing(*titles, Space::Hairline);
    auto* title = styledLabel(tr("Clients"), TextRole::Title, this);
    title->setObjectName(QStringLiteral("title"));
    auto* subtitle =
        styledLabel(tr("Mga endorser na nagbibigay ng debtor masterlist."), TextRole::Body, TextTone::Caption, this);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    auto* newClient = new QPushButton(tr("New Client"), this);
    newClient->setObjectName(QStringLiteral("newClient"));
    newClient->setIcon(lineIcon(LineIcon::Add, QColor::fromRgba(AppTheme::light().onDark), 18));
    auto* header = new QHBoxLayout;
    header->addLayout(titles, 1);
    header->addWidget(newClient, 0, Qt::AlignTop);

    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("clientCards"));
    listLayout_ = new QVBoxLayout(list_);
    setLayoutMargins(*listLayout_, Space::None, Space::None, Space::Small, Space::None);
    setLayoutSpacing(*listLayout_, Space::Regular);
    listLayout_->addStretch(1);
    auto* scroll = scrollingColumn(list_);
    states_ = new LoadStateView(scroll, clientsEmptyState(), this);
    states_->setObjectName(QStringLiteral("clientsState"));

    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::XLarge, Space::Large, Space::XLarge, Space::Large);
    setLayoutSpacing(*layout, Space::Large);
    layout->addLayout(header);
    layout->addWidget(states_, 1);
    messageBar_ = new MessageBar(this);

    connect(newClient, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    container_.listen(clientListProvider, this, [this](const auto&) { showClients(); });
    container_.listen(clientCardCountsProvider, this, [this](const auto&) { showClients(); });
    container_.listen(sessionProvider, this, [this](const auto&) { showClients(); });
    showClients();
}

void ClientsScreen::showClients()
{
    const auto& clients = container_.read(clientListProvider);
    states_->follow(clients, [](const std::vector<Client>& all) { return all.empty(); });
    if (!clients.hasValue())
        return;
    // Counts not loaded yet, or failed without an earlier value, show as 0.
    const auto& counts = container_.read(clientCardCountsProvider);
    const std::map<qint64, qint64> none;
    const std::map<qint64, qint64>& accounts = counts.hasValue() ? counts.value() : none;
    const bool tools = ClientCardText::showsClientTools(container_.read(sessionProvider));
    const std::vector<Client>& all = clients.value();
    // Cards are kept and refilled: a refresh after each write costs no new widgets.
    while (cards_.size() > all.size()) {
        delete cards_.back();
        cards_.pop_back();
    }
    while (cards_.size() < all.size()) {
        auto* card = new ClientCard(list_);
        listLayout_->insertWidget(int(cards_.size()), card);
        connect(card, &ClientCard::opened, this, &ClientsScreen::openAccounts);
        connect(card, &ClientCard::editRequested, this, [this](const Client& client) { openForm(client); });
        connect(card, &ClientCard::toggleRequested, this, &ClientsScreen::toggle);
        connect(card, &ClientCard::alignRequested, this, &ClientsScreen::openColumnMap);
        connect(card, &ClientCard::columnsRequested, this, &ClientsScreen::openFieldConfig);
        connect(card, &ClientCard::managersRequested, this, &ClientsScreen::openManagers);
        cards_.push_back(card);
    }
    for (size_t each = 0; each < all.size(); ++each) {
        const auto found = accounts.find(all[each].id);
        cards_[each]->showClient(all[each], found == accounts.end() ? 0 : found->second, tools);
    }
}

void ClientsScreen::openForm(const std::optional<Client>& client)
{
    auto* dialog = new ClientFormDialog(container_, client, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (dialog->importRequested() && dialog->savedClient())
            importFor(*dialog->savedClient(), std::nullopt);
    });
    dialog->open();
}

void ClientsScreen::openColumnMap(const Client& client)
{
    auto* dialog = new ColumnMapDialog(container_, client, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, client] {
        if (dialog->appliedAccounts())
            messageBar_->success(ColumnAlignment::appliedMessage(*dialog->appliedAccounts()));
        else if (dialog->fileToImport())
            importFor(client, dialog->fileToImport());
    });
    dialog->open();
}

void ClientsScreen::openFieldConfig(const Client& client)
{
    auto* dialog = new FieldConfigDialog(container_, client, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ClientsScreen::openManagers(const Client& client)
{
    auto* dialog = new AssignManagersDialog(container_, client, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ClientsScreen::toggle(const Client& client)
{
    const QPointer<MessageBar> bar(messageBar_);
    container_.read(clientsAdminRepositoryProvider)
        ->setActive(client.id, !client.isActive, clientsActor(container_))
        .onFailed(this, [bar] {
            if (bar)
                bar->error(state::exceptionMessage(std::current_exception()));
        });
}

void ClientsScreen::openAccounts(const Client& client)
{
    const ScreenLinks& links = container_.read(screenLinksProvider);
    if (ScreenLinks::has(links.showClientAccounts))
        links.showClientAccounts(container_, client.id);
}

void ClientsScreen::importFor(const Client& client, const std::optional<QString>& path)
{
    const ScreenLinks& links = container_.read(screenLinksProvider);
    if (!ScreenLinks::has(links.importMasterlist))
        return;
    links.importMasterlist(container_, *this, *messageBar_, client.id, client.name, path);
}

}  // namespace virav
