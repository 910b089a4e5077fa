#pragma once

#include "tables/collection_accounts_table.h"
#include "data/repositories/audit_writer.h"

#include <QDialog>
#include <QFuture>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class BusyButton;
class MessageBar;

// The frame of a dialog that changes one account: the title "<name> — <customer name>", a form
// column of a fixed width, a message bar, and "Cancel" and the primary button at the bottom. The
// primary button is the default (Enter) and saves; Esc and "Cancel" close with no result and
// write nothing. A save marks the dialog busy (both buttons disabled, a spinner on the primary),
// and closes it with the result true when the write succeeds; a failed write shows "Error: " and
// its message, and leaves the dialog open with every entry kept and the buttons usable again.
class AccountActionDialog : public QDialog {
    Q_OBJECT

public:
    const CollectionAccount& account() const { return account_; }
    MessageBar& messageBar() const { return *messageBar_; }
    BusyButton& primaryButton() const { return *primary_; }
    QAbstractButton& cancelButton() const { return *cancel_; }
    bool isBusy() const;

protected:
    AccountActionDialog(state::ProviderContainer& container, const CollectionAccount& account, const QString& name,
                        int contentWidth, QWidget* parent);

    state::ProviderContainer& container() const { return container_; }
    // The form's column; fill it top to bottom, then call addActions.
    QVBoxLayout& form() const { return *form_; }
    // Lets the form scroll when it is taller than the screen allows.
    void setScrolling(int maximumHeight);
    // The action row; added last so that the keyboard order follows the layout.
    void addActions(const QString& cancelText, const QString& primaryText);

    // The primary button's action.
    virtual void save() = 0;
    // Runs the write and closes with true when it succeeds.
    void submit(QFuture<void> write);
    // An amber "Enter a valid amount." (or another text) for input the dialog refuses.
    void refuse(const QString& text);
    void setBusy(bool busy);
    // The signed-in user, read now.
    Actor actor() const;

private:
    state::ProviderContainer& container_;
    const CollectionAccount account_;
    QWidget* formWidget_;
    QVBoxLayout* form_;
    QVBoxLayout* frame_;
    MessageBar* messageBar_;
    QAbstractButton* cancel_ = nullptr;
    BusyButton* primary_ = nullptr;
};

}  // namespace virav
