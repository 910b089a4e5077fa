#pragma once

#include "tables/message_templates_table.h"

#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

// A labelled dropdown of the templates of one kind that apply to an account (its client's, then
// the global ones), read once when it is made. Hidden while there are none, and when reading them
// fails. Picking one (Enter or a click on an item of its open list; an arrow key on the closed box
// opens the list) hands it on; it fills nothing itself.
class TemplatePicker : public QWidget {
    Q_OBJECT

public:
    TemplatePicker(state::ProviderContainer& container, const QString& kind, std::optional<qint64> clientId,
                   const QString& caption, QWidget* parent = nullptr);

    const std::vector<MessageTemplate>& templates() const { return templates_; }
    QComboBox& box() const { return *box_; }

signals:
    void templateChosen(const MessageTemplate& messageTemplate);

private:
    std::vector<MessageTemplate> templates_;
    QComboBox* box_;
};

}  // namespace virav
