#pragma once

#include "features/common/form_dialog.h"
#include "tables/media_folders_table.h"

#include <QString>

#include <optional>
#include <vector>

class QListWidget;

namespace virav {

// "Move to folder": the root and every folder a file can move to, in the order given (each folder
// followed by its descendants), all at one indentation. Choosing one (a click, Enter or "Move")
// closes the dialog with it; the root's answer is an empty text, a folder's its uuid.
class DestinationDialog : public FormDialog {
    Q_OBJECT

public:
    explicit DestinationDialog(const std::vector<MediaFolder>& folders, QWidget* parent = nullptr);

    QListWidget& list() const { return *list_; }
    // The chosen place once accepted; none before.
    const std::optional<QString>& chosen() const { return chosen_; }

protected:
    void save() override;

private:
    void choose(int row);

    QListWidget* list_ = nullptr;
    std::optional<QString> chosen_;
};

}  // namespace virav
