#pragma once

#include "tables/clients_table.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class ClientRowActions;
class LoadStateView;
class MessageBar;
class TileListView;

// The creditor clients as tiles, active first: create and edit them, switch them on and off, open
// a client's accounts in the workspace, and (the super administrator) align a client's masterlist
// columns, choose the raw columns agents see and assign the managers who see the client.
class ClientsScreen : public QWidget {
    Q_OBJECT

public:
    explicit ClientsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    void openForm(const std::optional<Client>& client);
    void openColumnMap(const Client& client);
    void openFieldConfig(const Client& client);
    void openManagers(const Client& client);

    MessageBar& messageBar() const { return *messageBar_; }
    const LoadStateView& states() const { return *states_; }
    const TileListView& clientList() const { return *tiles_; }
    // The client on the list's row; none past its end.
    std::optional<Client> clientAt(int row) const;

private:
    void showClients();
    void followActionRow();
    std::optional<Client> actionClient() const;
    void toggle(const Client& client);
    void openAccounts(const Client& client);
    void importFor(const Client& client, const std::optional<QString>& path);

    state::ProviderContainer& container_;
    LoadStateView* states_;
    TileListView* tiles_;
    ClientRowActions* actions_;
    std::vector<Client> shown_;
    bool tools_ = false;
    MessageBar* messageBar_;
};

}  // namespace virav
