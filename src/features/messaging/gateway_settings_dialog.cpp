/*
 * A form dialog that reads, checks, tests and saves the messaging gateway settings: one SMS
 * gateway of two listed types, plus SMTP. The constructor builds the form with start values, keeps
 * Save disabled and reads the stored config asynchronously; showStored then fills the fields,
 * records stored_ and enables Save, or the read's error replaces the form. Each checked field's
 * problem comes from the whole typed form measured against stored_, so a change in one field can
 * change another's problem or placeholder. Passwords enter the typed form only once their field
 * has changed. "Test connection" tries the on-screen settings, and Save writes them and
 * invalidates messagingConfigProvider.
 */
#include "features/messaging/gateway_settings_dialog.h"

#include "core/providers/clock_provider.h"
#include "core/state/exception_message.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/common/busy_button.h"
#include "features/common/busy_spinner.h"
#include "features/common/elided_combo_box.h"
#include "features/common/field_checks.h"
#include "features/common/focus_parking.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/messaging_providers.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/messaging/blasts/blast_providers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kGatewayBodyWidth = 520;
// Shared by the test button's icon and the spinner beside it, so the two match in size.
constexpr int kGatewayIconSize = 18;

// The edit is created without a parent; the layout it is added to reparents it. The object name
// lets the field be found by name, and obscured fields mask their text with Password echo mode.
QLineEdit* gatewayLine(const QString& name, const QString& hint = {}, bool obscured = false)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    if (obscured)
        field->setEchoMode(QLineEdit::Password);
    return field;
}

// A caption over its field, with the line that tells the field's problem under it when there is
// one; the caption is returned too, for the captions that follow the type.
QWidget* gatewayCaptioned(const QString& caption, QWidget* field, QLabel** captionOut = nullptr,
                          QLabel* problem = nullptr)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    setLayoutSpacing(*column, Space::Tight);
    QLabel* label = fieldCaption(caption, field, CaptionStyle::Form, box);
    column->addWidget(label);
    // withProblemLine places the field together with its problem line; without a problem line the
    // field goes straight into the column.
    column->addWidget(problem ? withProblemLine(field, problem, box) : field);
    if (captionOut)
        *captionOut = label;
    return box;
}

// Each box gets stretch 1, so the row shares its width equally. Top alignment lets a box grow by
// its problem line without stretching its neighbours. The layout has no parent until the caller's
// addLayout takes it.
QHBoxLayout* gatewayRow(std::initializer_list<QWidget*> boxes)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    setLayoutSpacing(*row, Space::Medium);
    for (QWidget* box : boxes)
        row->addWidget(box, 1, Qt::AlignTop);
    return row;
}

}  // namespace

GatewaySettingsDialog::GatewaySettingsDialog(state::ProviderContainer& container, QWidget* parent)
    : FormDialog(parent),
      container_(container),
      checks_(new FieldChecks(this))
{
    setObjectName(QStringLiteral("GatewaySettingsDialog"));
    setWindowTitle(tr("Gateway settings"));
    setHeading(tr("Gateway settings"));
    QWidget* content = makeContent();
    loadState_ = new LoadStateView(content, new QWidget, &bodyWidget());
    loadState_->setObjectName(QStringLiteral("gatewayLoadState"));
    body().addWidget(loadState_);
    setBodyWidth(kGatewayBodyWidth);
    addButtons(tr("Save"));
    // Saving the start values before the stored ones arrive would replace the stored settings.
    primaryButton().setEnabled(false);
    // Captions and visible boxes follow gatewayType_'s starting value until showStored sets the
    // stored type.
    showGatewayType();

    // read.result() rethrows the read's exception, which is why the catch below turns it into the
    // error view.
    handOver(container_.read(messagingSettingsStoreProvider)->messagingConfig())
        .then(this, [this, content](QFuture<MessagingConfig> read) {
            try {
                showStored(read.result());
            } catch (...) {
                // The error stands in the form's place, and the body shrinks to it rather than
                // keeping the height of a form that cannot be used.
                loadState_->showError(state::exceptionMessage(std::current_exception()));
                // The form leaves the load view, is hidden and is reparented to the dialog, so the
                // dialog still owns and deletes it. Save stays disabled and loaded_ stays false,
                // so nothing can be saved.
                loadState_->removeWidget(content);
                content->hide();
                content->setParent(this);
                adjustSize();
            }
        });
}

// Registers a check on the field that computes the typed form's problems against stored_ and picks
// one member through the pointer. For example, &Problems::port yields only the port's problem,
// shown as a Warning. The returned line goes under the field via gatewayCaptioned.
QLabel* GatewaySettingsDialog::checked(QLineEdit& field, const QString& lineName,
                                       std::optional<QString> GatewaySettingsForm::Problems::*problem)
{
    QLabel* line = fieldProblemLine(lineName);
    checks_->add(field, *line, [this, problem]() -> std::optional<FieldChecks::Problem> {
        const std::optional<QString> found = typedForm().problems(stored_).*problem;
        if (!found)
            return std::nullopt;
        return FieldChecks::Problem{*found, TextTone::Warning};
    });
    return line;
}

QWidget* GatewaySettingsDialog::makeContent()
{
    const AppTheme& theme = AppTheme::light();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    setLayoutSpacing(*column, Space::Medium);

    column->addWidget(sectionHeading(tr("SMS gateway"), content));

    type_ = new ElidedComboBox(content);
    type_->setObjectName(QStringLiteral("gatewayType"));
    type_->setProperty(AppTheme::kDenseProperty, true);
    // The item data is the form's type constant; findData and currentData map between the picker
    // and gatewayType_ through it.
    type_->addItem(tr("T200 (WebCGI)"), GatewaySettingsForm::kT200);
    type_->addItem(tr("Yeastar K2 (API)"), GatewaySettingsForm::kYeastar);
    column->addWidget(gatewayCaptioned(tr("Gateway type"), type_));
    // activated fires only on the user's choice, not on showStored's setCurrentIndex, so loading
    // the stored type does not replace the stored throttle with the proposal's.
    connect(type_, &QComboBox::activated, this, [this] { chooseGatewayType(); });

    baseUrl_ = gatewayLine(QStringLiteral("baseUrl"), tr("http://<static-ip>:<port>  (walang trailing /)"));
    column->addWidget(gatewayCaptioned(
        tr("Base URL"), baseUrl_, nullptr,
        checked(*baseUrl_, QStringLiteral("baseUrlProblem"), &GatewaySettingsForm::Problems::baseUrl)));

    user_ = gatewayLine(QStringLiteral("smsUser"));
    password_ = gatewayLine(QStringLiteral("smsPassword"), {}, true);
    // However the text changed (typing, pasting, assistive technology, undo), the typed password
    // replaces the stored one. The dialog never sets it itself.
    connect(password_, &QLineEdit::textChanged, this, [this] { smsPasswordTouched_ = true; });
    column->addLayout(gatewayRow({gatewayCaptioned(tr("Account"), user_, &userCaption_),
                                  gatewayCaptioned(tr("Password"), password_, &passwordCaption_,
                                                   checked(*password_, QStringLiteral("smsPasswordProblem"),
                                                           &GatewaySettingsForm::Problems::password))}));
    // A changed base URL can decide whether the stored SMS password must be typed again, so the
    // placeholder and the password check are redone.
    connect(baseUrl_, &QLineEdit::textChanged, this, [this] { showPasswordNeeds(); });

    port_ = gatewayLine(QStringLiteral("smsPort"));
    portBox_ =
        gatewayCaptioned(tr("Port / SIM (e.g. 1 or 1,2)"), port_, nullptr,
                         checked(*port_, QStringLiteral("smsPortProblem"), &GatewaySettingsForm::Problems::port));
    trunk_ = gatewayLine(QStringLiteral("smsTrunk"));
    trunkBox_ = gatewayCaptioned(tr("Trunk (e.g. GSM)"), trunk_);
    reportPort_ = gatewayLine(QStringLiteral("smsReportPort"));
    reportPortBox_ = gatewayCaptioned(
        tr("Report port"), reportPort_, nullptr,
        checked(*reportPort_, QStringLiteral("reportPortProblem"), &GatewaySettingsForm::Problems::reportPort));
    throttle_ = gatewayLine(QStringLiteral("throttle"));
    // All four boxes sit in one row; showGatewayType hides the ones the chosen type does not use,
    // and the rest share the width.
    column->addLayout(gatewayRow({portBox_, trunkBox_, reportPortBox_,
                                  gatewayCaptioned(tr("Throttle ms"), throttle_, &throttleCaption_,
                                                   checked(*throttle_, QStringLiteral("throttleProblem"),
                                                           &GatewaySettingsForm::Problems::throttle))}));

    testNumber_ = gatewayLine(QStringLiteral("testNumber"), tr("send 1 test SMS here (e.g. 09171234567)"));
    testNumberBox_ = gatewayCaptioned(tr("Test number"), testNumber_);
    column->addWidget(testNumberBox_);

    auto* testRow = new QHBoxLayout;
    setLayoutSpacing(*testRow, Space::Small);
    test_ = new QPushButton(tr("Test connection"), content);
    test_->setObjectName(QStringLiteral("testConnectionButton"));
    test_->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    test_->setIcon(lineIcon(LineIcon::Sync, QColor::fromRgba(theme.primary), kGatewayIconSize));
    // Not auto-default, so Enter pressed while the button has focus is not taken as this button's
    // default press.
    test_->setAutoDefault(false);
    connect(test_, &QPushButton::clicked, this, [this] { runTest(); });
    testSpinner_ = new BusySpinner(QColor::fromRgba(theme.primary), kGatewayIconSize, content);
    testSpinner_->setObjectName(QStringLiteral("testSpinner"));
    testSpinner_->setAccessibleName(tr("Testing"));
    testSpinner_->hide();
    testResult_ = styledLabel(QString(), TextRole::Caption, content);
    testResult_->setObjectName(QStringLiteral("testResult"));
    testResult_->setWordWrap(true);
    // Selectable so the test's detail text can be copied.
    testResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    testResult_->hide();
    testRow->addWidget(test_, 0, Qt::AlignTop);
    testRow->addWidget(testSpinner_, 0, Qt::AlignVCenter);
    testRow->addWidget(testResult_, 1);
    column->addLayout(testRow);

    column->addWidget(divider(content));
    column->addWidget(sectionHeading(tr("Email (SMTP)"), content));
    auto* note = styledLabel(
        tr("Note: live email sending is a next step (needs SMTP lib). For now, email blasts log to history."),
        TextRole::Caption, TextTone::Hint, content);
    note->setObjectName(QStringLiteral("smtpNote"));
    note->setWordWrap(true);
    column->addWidget(note);

    smtpHost_ = gatewayLine(QStringLiteral("smtpHost"), QStringLiteral("smtp.gmail.com"));
    column->addWidget(gatewayCaptioned(tr("SMTP host"), smtpHost_));
    smtpPort_ = gatewayLine(QStringLiteral("smtpPort"));
    smtpFrom_ = gatewayLine(QStringLiteral("smtpFrom"));
    column->addLayout(gatewayRow({gatewayCaptioned(tr("Port"), smtpPort_, nullptr,
                                                   checked(*smtpPort_, QStringLiteral("smtpPortProblem"),
                                                           &GatewaySettingsForm::Problems::smtpPort)),
                                  gatewayCaptioned(tr("From address"), smtpFrom_)}));
    smtpUser_ = gatewayLine(QStringLiteral("smtpUser"));
    smtpPassword_ = gatewayLine(QStringLiteral("smtpPassword"), {}, true);
    connect(smtpPassword_, &QLineEdit::textChanged, this, [this] { smtpPasswordTouched_ = true; });
    column->addLayout(gatewayRow({gatewayCaptioned(tr("SMTP username"), smtpUser_),
                                  gatewayCaptioned(tr("SMTP password"), smtpPassword_, nullptr,
                                                   checked(*smtpPassword_, QStringLiteral("smtpPasswordProblem"),
                                                           &GatewaySettingsForm::Problems::smtpPassword))}));
    // The SMTP host and port decide whether the stored SMTP password must be typed again, as the
    // base URL does for SMS.
    connect(smtpHost_, &QLineEdit::textChanged, this, [this] { showPasswordNeeds(); });
    connect(smtpPort_, &QLineEdit::textChanged, this, [this] { showPasswordNeeds(); });
    column->addStretch(1);

    // The start values, until the stored ones arrive.
    const GatewaySettingsForm start;
    // Only these five fields have start values; the others stay empty until the stored settings
    // arrive.
    port_->setText(start.port);
    trunk_->setText(start.trunk);
    reportPort_->setText(start.reportPort);
    throttle_->setText(start.throttle);
    smtpPort_->setText(start.smtpPort);
    return content;
}

void GatewaySettingsDialog::showStored(const MessagingConfig& stored)
{
    // Kept for the field checks, the password placeholders, the test and the save, which all
    // measure the typed form against it.
    stored_ = stored;
    const GatewaySettingsForm shown = GatewaySettingsForm::fromConfig(stored);
    gatewayType_ = shown.gatewayType;
    // findData returns -1 when the stored type is not among the picker's items.
    const int typeIndex = type_->findData(gatewayType_);
    // A stored type this dialog does not list speaks the Yeastar protocol, as the client does.
    type_->setCurrentIndex(typeIndex >= 0 ? typeIndex : type_->findData(GatewaySettingsForm::kYeastar));
    baseUrl_->setText(shown.baseUrl);
    user_->setText(shown.user);
    port_->setText(shown.port);
    trunk_->setText(shown.trunk);
    reportPort_->setText(shown.reportPort);
    throttle_->setText(shown.throttle);
    smtpHost_->setText(shown.smtpHost);
    smtpPort_->setText(shown.smtpPort);
    smtpUser_->setText(shown.smtpUser);
    smtpFrom_->setText(shown.smtpFrom);
    // The password placeholders and checks depend on the fields just filled, so they are redone
    // only after all of them are set.
    showPasswordNeeds();
    showGatewayType();
    // Lets save() proceed from now on.
    loaded_ = true;
    loadState_->showValue(false);
    primaryButton().setEnabled(true);
    // The form was hidden while it loaded, so the focus went to "Cancel"; it starts at the top.
    if (!focusWidget() || focusWidget() == &cancelButton())
        type_->setFocus();
}

void GatewaySettingsDialog::showPasswordNeeds()
{
    const GatewaySettingsForm typed = typedForm();
    const QString keep = tr("Stored — type to replace");
    // The cases are tried in order. With no stored password there is no hint. If the typed address
    // needs it retyped, "Type it again" shows. If the address changed without needing that, there
    // is no hint. Otherwise the stored password is kept until typed over.
    password_->setPlaceholderText(stored_.smsPass.isEmpty()          ? QString()
                                  : typed.needsSmsPassword(stored_)  ? tr("Type it again")
                                  : typed.smsAddressChanged(stored_) ? QString()
                                                                     : keep);
    smtpPassword_->setPlaceholderText(stored_.smtpPass.isEmpty()         ? QString()
                                      : typed.needsSmtpPassword(stored_) ? tr("Type it again")
                                      : typed.smtpServerChanged(stored_) ? QString()
                                                                         : keep);
    // Both password checks are rerun because their problems depend on other fields that have just
    // changed, not on their own text.
    checks_->checkNow(*password_);
    checks_->checkNow(*smtpPassword_);
}

void GatewaySettingsDialog::showGatewayType()
{
    // T200 shows the port and test number and T200 captions. Any other type shows trunk and report
    // port and the API captions.
    const bool t200 = gatewayType_ == GatewaySettingsForm::kT200;
    setCaptionText(*userCaption_, t200 ? tr("Account") : tr("API username"));
    setCaptionText(*passwordCaption_, t200 ? tr("Password") : tr("API password"));
    setCaptionText(*throttleCaption_, t200 ? tr("Throttle ms (10000)") : tr("Throttle ms"));
    portBox_->setVisible(t200);
    trunkBox_->setVisible(!t200);
    reportPortBox_->setVisible(!t200);
    testNumberBox_->setVisible(t200);
}

void GatewaySettingsDialog::chooseGatewayType()
{
    GatewaySettingsForm proposal;
    const QVariant chosen = type_->currentData();
    // A fresh form decides the type and its throttle. An item without data reaches the form as no
    // choice.
    proposal.chooseGatewayType(chosen.isValid() ? std::optional<QString>(chosen.toString()) : std::nullopt);
    gatewayType_ = proposal.gatewayType;
    // The typed throttle is replaced by the proposal's value for the chosen type.
    throttle_->setText(proposal.throttle);
    showGatewayType();
}

GatewaySettingsForm GatewaySettingsDialog::typedForm() const
{
    GatewaySettingsForm typed;
    typed.gatewayType = gatewayType_;
    typed.baseUrl = baseUrl_->text();
    typed.user = user_->text();
    // An untouched password field leaves the password as a fresh form has it, so the checks, test
    // and build see that nothing was typed rather than an empty password.
    if (smsPasswordTouched_)
        typed.password = password_->text();
    typed.trunk = trunk_->text();
    typed.port = port_->text();
    typed.reportPort = reportPort_->text();
    typed.throttle = throttle_->text();
    typed.testNumber = testNumber_->text();
    typed.smtpHost = smtpHost_->text();
    typed.smtpPort = smtpPort_->text();
    typed.smtpUser = smtpUser_->text();
    if (smtpPasswordTouched_)
        typed.smtpPassword = smtpPassword_->text();
    typed.smtpFrom = smtpFrom_->text();
    return typed;
}

void GatewaySettingsDialog::runTest()
{
    // What the form cannot take is told under its field, not sent to as the gateway.
    if (!checks_->passAll())
        return;
    setBusyKeepingFocus(*test_, true);
    testSpinner_->show();
    // The previous result is hidden and cleared, so no old outcome shows beside a running test.
    testResult_->hide();
    testResult_->clear();
    // The settings on screen, saved or not, with a client of their own.
    handOver(typedForm().test(stored_, container_.read(clockProvider)))
        .then(this, [this](const GatewayTestResult& result) { showTestResult(result); });
}

void GatewaySettingsDialog::showTestResult(const GatewayTestResult& result)
{
    testSpinner_->hide();
    setBusyKeepingFocus(*test_, false);
    testResult_->setText(result.detail);
    // The detail text shows in Success tone when the test passed and in Danger tone otherwise.
    setTextTone(*testResult_, result.ok ? TextTone::Success : TextTone::Danger);
    testResult_->show();
}

void GatewaySettingsDialog::save()
{
    // Before the stored settings are shown, stored_ is not the saved config, so building from it
    // could overwrite the stored settings.
    if (!loaded_)
        return;
    if (!checks_->passAll())
        return;
    // Merges the typed form into stored_ to form the config that is written.
    const MessagingConfig config = typedForm().build(stored_);
    // The continuation reaches the container through this local reference rather than through the
    // dialog's member.
    state::ProviderContainer& container = container_;
    submit(
        handOver(container_.read(messagingSettingsStoreProvider)->setMessagingConfig(config, sessionActor(container_)))
            .then(this, [&container] {
                // Every screen that shows or uses the gateway reads the new settings.
                container.invalidate(messagingConfigProvider);
            }));
}

}  // namespace virav
