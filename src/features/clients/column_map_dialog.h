#pragma once

#include "core/collections/column_alignment.h"
#include "data/repositories/masterlist_import.h"
#include "features/common/form_dialog.h"
#include "tables/clients_table.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class BusySpinner;
class LoadStateView;

// Ties each masterlist field to a column header of a client's files, from a sample file or from
// the raw data of the client's imported accounts, with suggestions by the fields' aliases. It
// saves the client's column map, and then either re-derives the client's imported accounts from
// their raw data (after a red confirmation that says how many accounts' balances are reset) or
// hands the picked file back for import.
class ColumnMapDialog : public FormDialog {
    Q_OBJECT

public:
    ColumnMapDialog(state::ProviderContainer& container, const Client& client, QWidget* parent);

    // After "Save & Import": the file to import.
    const std::optional<QString>& fileToImport() const { return fileToImport_; }
    // After "Apply to existing": how many accounts were re-derived.
    const std::optional<qint64>& appliedAccounts() const { return appliedAccounts_; }

    const ColumnMapInput& columnMap() const { return map_; }
    const QStringList& headers() const { return headers_; }

protected:
    void save() override;
    void showBusy(bool busy) override;

private:
    void loaded(const ColumnMap& saved, qint64 scanned, const QStringList& detected);
    void buildRows();
    void fillDropDowns();
    void refresh();
    void pickFile();
    void storeMap(bool thenImport);
    void applyToExisting();
    ColumnAlignment::State alignmentState() const;

    struct FieldRowWidgets {
        QString key;
        QLabel* label;
        QComboBox* headers;
    };

    state::ProviderContainer& container_;
    Client client_;
    std::optional<QString> pickedPath_;
    QStringList headers_;
    ColumnMapInput map_;
    bool reading_ = false;
    qint64 scanned_ = 0;
    std::optional<QString> fileToImport_;
    std::optional<qint64> appliedAccounts_;

    LoadStateView* states_;
    QPushButton* pick_;
    BusySpinner* readingSpinner_;
    QLabel* columnsLine_;
    QLabel* intro_;
    QStackedWidget* body_;
    std::vector<FieldRowWidgets> rows_;
    QPushButton* saveMapping_;
};

}  // namespace virav
