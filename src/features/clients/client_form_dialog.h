#pragma once

#include "features/common/form_dialog.h"
#include "tables/clients_table.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class FieldChecks;

// Creates a client or edits one: name, code, target and notes. "Save" stores it; "Import
// Masterlist" (the super administrator only) stores it and asks the screen to import a masterlist
// for it. A blank name is refused under its field in red; a target that does not read as a whole
// number is refused under its field in amber, so a typing slip never clears the stored target.
// Closes accepted once stored.
class ClientFormDialog : public FormDialog {
    Q_OBJECT

public:
    ClientFormDialog(state::ProviderContainer& container, const std::optional<Client>& client, QWidget* parent);

    // The stored client once accepted.
    const std::optional<Client>& savedClient() const { return saved_; }
    // True when the user asked to import a masterlist for the saved client.
    bool importRequested() const { return thenImport_; }

protected:
    void save() override;
    void showBusy(bool busy) override;

private:
    void store(bool thenImport);

    state::ProviderContainer& container_;
    std::optional<Client> client_;
    std::optional<Client> saved_;
    bool thenImport_ = false;
    FieldChecks* checks_;
    QLineEdit* name_;
    QLineEdit* code_;
    QLineEdit* target_;
    QPlainTextEdit* notes_;
    QPushButton* import_ = nullptr;
};

}  // namespace virav
