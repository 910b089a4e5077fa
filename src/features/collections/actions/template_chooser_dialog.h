#pragma once

#include "tables/message_templates_table.h"

#include "features/common/form_dialog.h"

#include <QFuture>

#include <functional>

#include <optional>
#include <vector>

namespace virav {

class TileListView;

// "Choose template": the given templates in their order (name, and category beneath when there
// is one), then "Manage templates…", which closes the chooser with none and then runs the given
// action (unusable without one). Choosing one closes the chooser with it; Esc closes it with none.
class TemplateChooserDialog : public FormDialog {
    Q_OBJECT

public:
    TemplateChooserDialog(std::vector<MessageTemplate> templates, QWidget* parent = nullptr,
                          std::function<void()> manageTemplates = {});

    // Opens a chooser over parent; the answer arrives when it closes (none when dismissed).
    static QFuture<std::optional<MessageTemplate>> choose(std::vector<MessageTemplate> templates, QWidget* parent,
                                                          std::function<void()> manageTemplates = {});

    const std::optional<MessageTemplate>& chosen() const { return chosen_; }
    const TileListView& list() const { return *list_; }

private:
    void choose(int row);

    std::vector<MessageTemplate> templates_;
    std::optional<MessageTemplate> chosen_;
    TileListView* list_;
};

}  // namespace virav
