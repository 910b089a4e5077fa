#pragma once

#include "features/common/form_dialog.h"
#include "tables/users_table.h"

#include <vector>

class QComboBox;
class QLineEdit;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class MomentRow;

// "Manual time card": a manager enters a closed card for anyone else on the staff list. It opens on
// the last eight hours up to now; each time changes through the date picker, then the time picker.
class ManualTimeCardDialog : public FormDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 380;

    ManualTimeCardDialog(state::ProviderContainer& container, const std::vector<User>& staff,
                         QWidget* parent = nullptr);

protected:
    void save() override;

private:
    void change(MomentRow& row);

    state::ProviderContainer& container_;
    QComboBox* staff_;
    MomentRow* clockIn_;
    MomentRow* clockOut_;
    QLineEdit* note_;
};

}  // namespace virav
