#pragma once

#include "core/compliance/compliance_config.h"
#include "features/common/form_dialog.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class LoadStateView;

// The contact-compliance settings: the kill switch, the call window, the daily contact cap and
// the past-due override. Nothing is stored before "Save". Only the super administrator and
// administrators may save (the store checks it again); others see the settings read-only. Settings
// the rule cannot work with are refused in amber.
class ComplianceSettingsDialog : public FormDialog {
    Q_OBJECT

public:
    ComplianceSettingsDialog(state::ProviderContainer& container, QWidget* parent);

    // The settings as edited; none until the stored ones are read.
    const std::optional<ComplianceConfig>& edited() const { return edited_; }
    bool mayEdit() const { return mayEdit_; }

protected:
    void save() override;
    void showBusy(bool busy) override;

private:
    void loaded(const ComplianceConfig& config);
    void showEdited();
    void change(const ComplianceConfigChange& change);
    // The field whose value makes the settings unusable.
    QWidget& fieldOfProblem(const ComplianceConfig& config) const;

    state::ProviderContainer& container_;
    std::optional<ComplianceConfig> edited_;
    bool mayEdit_ = false;
    LoadStateView* states_;
    QFrame* killPanel_;
    QCheckBox* killSwitch_;
    QLabel* killSubtitle_;
    QComboBox* start_;
    QComboBox* end_;
    QLabel* summary_;
    QLineEdit* cap_;
    QLineEdit* override_;
};

// Opens the dialog over parent; it deletes itself once closed.
void openComplianceSettingsDialog(state::ProviderContainer& container, QWidget* parent);

}  // namespace virav
