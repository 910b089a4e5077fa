/*
 * Shows the client list as tiles and rebuilds them in showClients whenever the client list, the
 * account counts or the session changes. shown_ keeps the clients in tile order, so clientAt turns
 * a row index from the list view into a client. One ClientRowActions strip floats over the list's
 * action row. Its signals are matched to the client under that row at the moment of the click, and
 * each one opens a dialog, flips activation, or hands off through ScreenLinks. Every dialog
 * deletes itself on close and reports back through accepted.
 */
#include "features/clients/clients_screen.h"

#include "core/collections/client_card_text.h"
#include "core/state/exception_message.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/clients/assign_managers_dialog.h"
#include "features/clients/client_form_dialog.h"
#include "features/clients/client_row_actions.h"
#include "features/clients/clients_providers.h"
#include "features/clients/column_map_dialog.h"
#include "features/clients/field_config_dialog.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/screen_links.h"
#include "features/common/session_actor.h"
#include "features/common/session_provider.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/common/tile_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace virav {
namespace {

// This is the view LoadStateView shows when the client list has loaded empty. The stretches above
// and below centre the icon and the text vertically.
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

    // One list of painted tiles, however many clients: only the tiles in view cost anything.
    tiles_ = new TileListView;
    tiles_->setObjectName(QStringLiteral("clientCards"));
    tiles_->setAccessibleName(tr("Clients"));
    setSurface(*tiles_, Surface::Page);
    // The list view places this single strip over whichever row is the action row.
    actions_ = new ClientRowActions;
    tiles_->setRowActions(actions_);
    // LoadStateView switches between the tiles, the empty view and the loading and error states.
    states_ = new LoadStateView(tiles_, clientsEmptyState(), this);
    states_->setObjectName(QStringLiteral("clientsState"));

    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::XLarge, Space::Large, Space::XLarge, Space::Large);
    setLayoutSpacing(*layout, Space::Large);
    layout->addLayout(header);
    layout->addWidget(states_, 1);
    // The message bar is parented to the screen but not added to the layout.
    messageBar_ = new MessageBar(this);

    // New Client, the list (arrows choose a client), then the chosen client's controls.
    setTabOrder(newClient, tiles_);
    // std::exchange returns the previous widget and moves previous on to the control, so each
    // control is chained after the one before it, in the order findChildren returns them.
    QWidget* previous = tiles_;
    for (QToolButton* control : actions_->findChildren<QToolButton*>())
        setTabOrder(std::exchange(previous, control), control);

    connect(newClient, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    // clientAt ignores a row past the end of shown_, so a stale row index opens nothing.
    connect(tiles_, &TileListView::rowOpened, this, [this](int row) {
        if (const auto client = clientAt(row))
            openAccounts(*client);
    });
    connect(tiles_, &TileListView::actionRowChanged, this, &ClientsScreen::followActionRow);
    // Each handler looks up actionClient at click time, so it acts on the client the strip stands
    // on now, and does nothing when there is no valid action row.
    connect(actions_, &ClientRowActions::alignRequested, this, [this] {
        if (const auto client = actionClient())
            openColumnMap(*client);
    });
    connect(actions_, &ClientRowActions::columnsRequested, this, [this] {
        if (const auto client = actionClient())
            openFieldConfig(*client);
    });
    connect(actions_, &ClientRowActions::managersRequested, this, [this] {
        if (const auto client = actionClient())
            openManagers(*client);
    });
    connect(actions_, &ClientRowActions::toggleRequested, this, [this] {
        if (const auto client = actionClient())
            toggle(*client);
    });
    connect(actions_, &ClientRowActions::editRequested, this, [this] {
        if (const auto client = actionClient())
            openForm(*client);
    });
    // Any of these three changes rebuilds every tile; the direct call below draws the first state
    // before anything changes.
    container_.listen(clientListProvider, this, [this](const auto&) { showClients(); });
    container_.listen(clientCardCountsProvider, this, [this](const auto&) { showClients(); });
    container_.listen(sessionProvider, this, [this](const auto&) { showClients(); });
    showClients();
}

void ClientsScreen::showClients()
{
    const auto& clients = container_.read(clientListProvider);
    // follow gives the view the loading, error, empty or value state. Without a value, shown_ and
    // the tiles keep whatever they showed before.
    states_->follow(clients, [](const std::vector<Client>& all) { return all.empty(); });
    if (!clients.hasValue())
        return;
    // Counts not loaded yet, or failed without an earlier value, show as 0.
    const auto& counts = container_.read(clientCardCountsProvider);
    const std::map<qint64, qint64> none;
    // none outlives accounts because both are locals of this call.
    const std::map<qint64, qint64>& accounts = counts.hasValue() ? counts.value() : none;
    shown_ = clients.value();
    tools_ = ClientCardText::showsClientTools(container_.read(sessionProvider));
    std::vector<Tile> tiles;
    tiles.reserve(shown_.size());
    for (const Client& client : shown_) {
        const auto found = accounts.find(client.id);
        // A client with no entry in the counts shows 0 accounts.
        tiles.push_back(ClientRowActions::clientTile(client, found == accounts.end() ? 0 : found->second, tools_));
    }
    // The strip takes its size for the new list before the list places it.
    const int row = tiles_->actionRow();
    // With no action row yet (-1), the strip is sized for the first client. When the list is
    // empty, clientAt returns nothing and the strip is left as it was.
    if (const auto client = clientAt(row < 0 ? 0 : row))
        actions_->showFor(*client, tools_);
    tiles_->setTiles(std::move(tiles));
    // After the new tiles are in, this points the strip at whichever client now sits on the action
    // row, which can differ once the list has reordered.
    followActionRow();
}

// A negative row, or one at or past the size of shown_, gives nothing. Otherwise it returns a copy
// of the client.
std::optional<Client> ClientsScreen::clientAt(int row) const
{
    if (row < 0 || size_t(row) >= shown_.size())
        return std::nullopt;
    return shown_[size_t(row)];
}

std::optional<Client> ClientsScreen::actionClient() const
{
    return clientAt(tiles_->actionRow());
}

void ClientsScreen::followActionRow()
{
    if (const auto client = actionClient())
        actions_->showFor(*client, tools_);
}

// An empty client opens the form for a new client. After acceptance, an import runs only if the
// user asked for it and the client was stored. No path is passed, so the import flow gets none.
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
    // The lambda captures its own copy of the client. An applied re-derivation takes precedence
    // and only shows its count; otherwise a file picked in the dialog is passed on to the import.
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

// The new state is the opposite of isActive on the client as the screen last showed it. Only a
// failure is reported here, and the QPointer keeps the handler from touching a message bar that
// has already been destroyed.
void ClientsScreen::toggle(const Client& client)
{
    const QPointer<MessageBar> bar(messageBar_);
    handOver(container_.read(clientsAdminRepositoryProvider)
                 ->setActive(client.id, !client.isActive, sessionActor(container_)))
        .onFailed(this, [bar] {
            if (bar)
                bar->error(state::exceptionMessage(std::current_exception()));
        });
}

void ClientsScreen::openAccounts(const Client& client)
{
    const ScreenLinks& links = container_.read(screenLinksProvider);
    // When no accounts link is registered, opening a tile does nothing.
    if (ScreenLinks::has(links.showClientAccounts))
        links.showClientAccounts(container_, client.id);
}

void ClientsScreen::importFor(const Client& client, const std::optional<QString>& path)
{
    const ScreenLinks& links = container_.read(screenLinksProvider);
    if (!ScreenLinks::has(links.importMasterlist))
        return;
    // The path is passed as given, and is empty when no file was chosen in a dialog.
    links.importMasterlist(container_, *this, *messageBar_, client.id, client.name, path);
}

}  // namespace virav
