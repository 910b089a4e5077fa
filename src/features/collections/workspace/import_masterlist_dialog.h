#pragma once

#include "tables/clients_table.h"

#include "features/common/form_dialog.h"

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;

namespace virav {

// The first step of a masterlist import: which client (endorser) the file comes from, and whether
// it replaces every stored account. Without active clients it says so and offers no choice; a
// client is optional either way. Accepted with "Choose file".
class ImportMasterlistDialog : public FormDialog {
    Q_OBJECT

public:
    // Headers the intro names: those it says are matched by themselves, and those it warns are not.
    // The alias table decides; a test holds the two lists to it.
    static QStringList matchedHeaderExamples();
    static QStringList unmatchedHeaderExamples();

    // activeClients in the order to list them.
    explicit ImportMasterlistDialog(std::vector<Client> activeClients, QWidget* parent = nullptr);

    // The picked client, none for "— Select client —" or when there is no choice.
    std::optional<Client> chosenClient() const;
    bool replaceExisting() const;

private:
    std::vector<Client> clients_;
    QComboBox* client_ = nullptr;
    QCheckBox* replace_;
};

}  // namespace virav
