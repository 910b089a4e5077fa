#pragma once

#include "core/state/async_value.h"
#include "tables/message_templates_table.h"

#include <QWidget>

#include <optional>
#include <vector>

class QPushButton;
class QToolButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class ActionRunner;
class LoadStateView;
class MessageBar;
class TileListView;

// The templates of one kind in the chosen scope: "New demand letter" / "New SMS" over a list of
// tiles (name, category, the start of the body) with edit and delete at the right end of the
// pointed or current tile. The list follows the scope and every write of the templates table.
class TemplateList : public QWidget {
    Q_OBJECT

public:
    TemplateList(state::ProviderContainer& container, const QString& kind, QWidget* parent = nullptr);

    const QString& kind() const { return kind_; }
    const std::vector<MessageTemplate>& templates() const { return templates_; }
    TileListView& tiles() const { return *tiles_; }
    LoadStateView& loadState() const { return *loadState_; }
    MessageBar& messageBar() const { return *messageBar_; }

    // The template form for this kind: a new template, or the given one to edit.
    void openForm(const std::optional<MessageTemplate>& messageTemplate);
    // Asks first; deletes only on "Delete".
    void remove(const MessageTemplate& messageTemplate);

private:
    QWidget* makeEmptyState();
    QWidget* makeRowActions();
    void show(const state::AsyncValue<std::vector<MessageTemplate>>& value);
    std::optional<MessageTemplate> actionTemplate() const;

    state::ProviderContainer& container_;
    QString kind_;
    std::vector<MessageTemplate> templates_;
    QPushButton* newButton_;
    TileListView* tiles_;
    LoadStateView* loadState_;
    MessageBar* messageBar_;
    ActionRunner* runner_;
    int actionsWidth_ = 0;
    // The latest build of the list's tiles; an older one's tiles are dropped.
    quint64 tilesBuild_ = 0;
};

}  // namespace virav
