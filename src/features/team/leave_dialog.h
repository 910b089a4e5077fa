#pragma once

#include "features/common/form_dialog.h"

class QComboBox;
class QPlainTextEdit;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class MomentRow;

// "File leave": the type, the first and last day and an optional reason, filed for the signed-in
// user. Both days start at the moment it opens; a day chosen with "Change" counts from midnight,
// and a "From" after "To" moves "To" along.
class LeaveDialog : public FormDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 380;

    LeaveDialog(state::ProviderContainer& container, const QString& userUuid, QWidget* parent = nullptr);

protected:
    void save() override;

private:
    void change(MomentRow& row);

    state::ProviderContainer& container_;
    QString userUuid_;
    QComboBox* type_;
    MomentRow* from_;
    MomentRow* to_;
    QPlainTextEdit* reason_;
};

}  // namespace virav
