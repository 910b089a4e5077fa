#pragma once

#include "core/collections/field_visibility.h"
#include "features/common/form_dialog.h"
#include "tables/clients_table.h"

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class LoadStateView;

// Which raw columns of a client's accounts agents see in the account's full record, under which
// label and in which order, with how often each is filled. Rows move by dragging their handle, or
// with the arrow keys while the handle has the focus.
class FieldConfigDialog : public FormDialog {
    Q_OBJECT

public:
    FieldConfigDialog(state::ProviderContainer& container, const Client& client, QWidget* parent);

    // The rows as they stand, labels as typed.
    std::vector<FieldRow> rows() const;
    // Takes row from out of its place and puts it at index to.
    void moveRow(qsizetype from, qsizetype to);

protected:
    void save() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowWidgets {
        QWidget* row;
        QCheckBox* visible;
        QLineEdit* label;
        QToolButton* handle;
    };

    void loaded(const std::vector<DetectedField>& detected, const std::vector<ClientFieldConfig>& saved);
    void takeTicks();
    void showTicks();
    void layRows();
    void refresh();
    qsizetype rowAt(int y) const;

    state::ProviderContainer& container_;
    Client client_;
    std::vector<FieldRow> rows_;
    std::vector<RowWidgets> widgets_;
    qint64 scanned_ = 0;
    bool loaded_ = false;
    LoadStateView* states_;
    QLabel* summary_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    qsizetype dragging_ = -1;
};

}  // namespace virav
