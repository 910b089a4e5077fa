#pragma once

#include "core/messaging/gateway_settings_form.h"
#include "core/messaging/messaging_config.h"
#include "features/common/form_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class BusySpinner;
class FieldChecks;
class LoadStateView;

// Edits the stored SMS gateway and SMTP settings, and tests the gateway with the values on screen
// before they are saved. "Save" waits until the stored settings have loaded (saving the start
// values would replace them). "Save" and "Test connection" refuse, under the field, an address that
// is not http:// or https://, a port outside 1 to 65535 and a throttle of 0 or less. The stored
// passwords are never put on screen: a password field left untouched keeps the stored password,
// but only for the address (SMTP: the server) it was saved with. The moment the address changes
// the password field asks for the password, and "Save" and "Test connection" refuse until it is
// typed; changing the address back gives the stored one back.
class GatewaySettingsDialog : public FormDialog {
    Q_OBJECT

public:
    explicit GatewaySettingsDialog(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The form as it stands on screen.
    GatewaySettingsForm typedForm() const;

protected:
    void save() override;

private:
    QWidget* makeContent();
    // The line under `field` that tells the form's problem of that field, checked on save.
    QLabel* checked(QLineEdit& field, const QString& lineName,
                    std::optional<QString> GatewaySettingsForm::Problems::*problem);
    void showStored(const MessagingConfig& stored);
    // Tells, in each password field, whether it keeps the stored password or needs it typed for
    // the address on screen.
    void showPasswordNeeds();
    void showGatewayType();
    void chooseGatewayType();
    void runTest();
    void showTestResult(const GatewayTestResult& result);

    state::ProviderContainer& container_;
    FieldChecks* checks_;
    MessagingConfig stored_;
    bool loaded_ = false;
    bool smsPasswordTouched_ = false;
    bool smtpPasswordTouched_ = false;
    QString gatewayType_ = GatewaySettingsForm::kT200;

    LoadStateView* loadState_ = nullptr;
    QComboBox* type_ = nullptr;
    QLineEdit* baseUrl_ = nullptr;
    QLabel* userCaption_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLabel* passwordCaption_ = nullptr;
    QLineEdit* password_ = nullptr;
    QWidget* portBox_ = nullptr;
    QLineEdit* port_ = nullptr;
    QWidget* trunkBox_ = nullptr;
    QLineEdit* trunk_ = nullptr;
    QWidget* reportPortBox_ = nullptr;
    QLineEdit* reportPort_ = nullptr;
    QLabel* throttleCaption_ = nullptr;
    QLineEdit* throttle_ = nullptr;
    QWidget* testNumberBox_ = nullptr;
    QLineEdit* testNumber_ = nullptr;
    QPushButton* test_ = nullptr;
    BusySpinner* testSpinner_ = nullptr;
    QLabel* testResult_ = nullptr;
    QLineEdit* smtpHost_ = nullptr;
    QLineEdit* smtpPort_ = nullptr;
    QLineEdit* smtpFrom_ = nullptr;
    QLineEdit* smtpUser_ = nullptr;
    QLineEdit* smtpPassword_ = nullptr;
};

}  // namespace virav
