#pragma once

#include "tables/clients_table.h"

#include <QFrame>

#include <vector>

class QComboBox;
class QLabel;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

// "Templates for:": global or one client. Choosing sets the shared template scope, so every
// template list (here and in any other frame of the manager) follows; the explanation under it
// says what the scope means.
class TemplateScopeSelector : public QFrame {
    Q_OBJECT

public:
    explicit TemplateScopeSelector(state::ProviderContainer& container, QWidget* parent = nullptr);

    QComboBox& box() const { return *box_; }
    QString explanation() const;

private:
    void fill(const std::vector<Client>& clients);
    void showScope();

    state::ProviderContainer& container_;
    QComboBox* box_;
    QLabel* explanation_;
};

}  // namespace virav
