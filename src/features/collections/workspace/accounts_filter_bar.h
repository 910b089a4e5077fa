#pragma once

#include <QFrame>
#include <QString>

#include <optional>

class QComboBox;
class QLineEdit;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class Chip;
class SegregationStrip;

// The workspace's filter card: two rows of controls over the accounts query. Every control shows
// the query as it is and changes it only when the user acts on it, so refilling a list after a
// reload never writes to the query.
class AccountsFilterBar : public QFrame {
    Q_OBJECT

public:
    explicit AccountsFilterBar(state::ProviderContainer& container, QWidget* parent = nullptr);

private:
    // What the first drawing of the screen does not show; see the definition.
    void finishControls();
    void showQuery();
    void fillClients();
    void showClientChoice();
    void fillAgents();
    void fillTeams();
    void fillCampaigns();
    void showCampaignChoice();
    void showDueCount();
    void showSegregation();

    state::ProviderContainer& container_;
    QLineEdit* search_;
    QComboBox* client_;
    QComboBox* status_;
    QComboBox* agent_;
    QComboBox* team_;
    Chip* dueToday_;
    Chip* dpdChip_;
    QComboBox* sort_;
    Chip* callable_;
    Chip* fresh_;
    Chip* spillover_;
    Chip* noAddress_;
    QComboBox* campaign_;
    SegregationStrip* segregation_;
    // The user whose settled client list the client filter shows.
    std::optional<QString> clientsShownFor_;
};

}  // namespace virav
