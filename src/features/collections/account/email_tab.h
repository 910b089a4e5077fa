#pragma once

#include "tables/collection_accounts_table.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class MessageBar;

// The Email tab of the account dialog: a subject and a message, optionally filled from a letter
// template, recorded as an outbound "email" activity. No e-mail leaves the application.
class EmailTab : public QWidget {
    Q_OBJECT

public:
    EmailTab(state::ProviderContainer& container, const CollectionAccount& account, MessageBar& messageBar,
             QWidget* parent = nullptr);

    void setAccount(const CollectionAccount& account);
    bool isLogging() const { return logging_; }

private:
    void log();
    void setLogging(bool logging);

    state::ProviderContainer& container_;
    CollectionAccount account_;
    MessageBar& messageBar_;
    QLabel* to_;
    QLineEdit* subject_;
    QPlainTextEdit* message_;
    QPushButton* log_;
    bool logging_ = false;
};

}  // namespace virav
