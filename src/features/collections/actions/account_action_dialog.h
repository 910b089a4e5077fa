#pragma once

#include "data/repositories/audit_writer.h"
#include "features/common/form_dialog.h"
#include "tables/collection_accounts_table.h"

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

// The frame of a dialog that changes one account: the heading "<name> — <customer name>" and a
// form column of a fixed width, on the form dialog (its message bar, "Cancel" and the primary
// button that saves).
class AccountActionDialog : public FormDialog {
    Q_OBJECT

public:
    const CollectionAccount& account() const { return account_; }

protected:
    AccountActionDialog(state::ProviderContainer& container, const CollectionAccount& account, const QString& name,
                        int contentWidth, QWidget* parent);

    state::ProviderContainer& container() const { return container_; }
    // The action row; added last so that the keyboard order follows the layout.
    void addActions(const QString& cancelText, const QString& primaryText);
    // The signed-in user, read now.
    Actor actor() const;

private:
    state::ProviderContainer& container_;
    const CollectionAccount account_;
};

}  // namespace virav
