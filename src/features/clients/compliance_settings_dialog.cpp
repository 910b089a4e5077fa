/*
 * Edits the contact-compliance settings in place: the stored config is read once, copied into
 * edited_, and every control change goes through change(), which makes a new copy with that one
 * field set and redraws the controls from it. Only the two number fields are not redrawn, so they
 * keep exactly what was typed. Save checks first that both texts read as whole numbers, then asks
 * the config itself for a validation error and points the refusal at the field that caused it. The
 * Save button stays off until the config is read, and is never on for a user without the change
 * right.
 */
#include "features/clients/compliance_settings_dialog.h"

#include "core/access/access_right.h"
#include "core/access/app_role.h"
#include "core/state/exception_message.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/clients/clients_providers.h"
#include "features/common/busy_button.h"
#include "features/common/dialog_parts.h"
#include "features/common/elided_combo_box.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/roles_providers.h"
#include "features/common/session_actor.h"
#include "features/common/session_provider.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>
#include <utility>

namespace virav {
namespace {

constexpr int kComplianceWidth = 460;

// Each item carries its hour as data, so the activated handlers read the hour from the item, and
// showEdited finds the item by it.
QComboBox* complianceHourBox(const QString& name, QWidget* parent)
{
    auto* box = new ElidedComboBox(parent);
    box->setObjectName(name);
    for (int hour = 0; hour < 24; ++hour)
        box->addItem(ComplianceConfig::hourLabel(hour), hour);
    return box;
}

QLineEdit* complianceNumberField(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // This is only a hint to input methods, and any text can still be typed. That is why the text
    // is parsed again, both on each change and on save.
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return edit;
}

// A whole number as typed, or none when the text is not one (letters, a fraction, more than the
// settings can hold): the summary then keeps the field's last value, and the save is refused.
std::optional<int> complianceWholeNumber(const QString& text)
{
    bool ok = false;
    // toInt fails on letters, fractions and values beyond int, so "12" gives 12 and "5a" gives
    // none. A signed text such as "-3" parses, and is left for validationError to refuse.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

bool complianceMayEdit(const std::optional<User>& user, const std::optional<QSet<QString>>& customSections)
{
    // No session user means read-only. Otherwise the user's role and custom sections decide
    // whether ChangeCompliance is held.
    return user && access_right::holds(AccessRight::ChangeCompliance, app_role::fromValue(user->role), customSections);
}

}  // namespace

ComplianceSettingsDialog::ComplianceSettingsDialog(state::ProviderContainer& container, QWidget* parent)
    : FormDialog(parent),
      container_(container),
      mayEdit_(complianceMayEdit(container.read(sessionProvider), container.read(customSectionsProvider)))
{
    setObjectName(QStringLiteral("ComplianceSettingsDialog"));
    setWindowTitle(tr("Compliance Settings"));
    setBodyWidth(kComplianceWidth);
    const AppTheme& theme = AppTheme::light();

    auto* titleRow = new QHBoxLayout;
    setLayoutSpacing(*titleRow, Space::Small);
    auto* shield = new QLabel(this);
    shield->setPixmap(lineIcon(LineIcon::Shield, QColor::fromRgba(theme.primary), 24).pixmap(24, 24));
    auto* title = styledLabel(tr("Compliance Settings"), TextRole::Heading, this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    titleRow->addWidget(shield);
    titleRow->addWidget(title, 1);
    body().addLayout(titleRow);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Medium);

    killPanel_ = new QFrame(content);
    killPanel_->setObjectName(QStringLiteral("killSwitchPanel"));
    auto* panel = new QVBoxLayout(killPanel_);
    setLayoutMargins(*panel, Space::Medium);
    setLayoutSpacing(*panel, Space::Hairline);
    killSwitch_ = themedCheckBox(QStringLiteral("killSwitch"), tr("Global Kill Switch"), theme.bodyStrong, killPanel_);
    killSubtitle_ = styledLabel(QString(), TextRole::Caption, killPanel_);
    killSubtitle_->setObjectName(QStringLiteral("killSwitchSubtitle"));
    killSubtitle_->setIndent(24);
    panel->addWidget(killSwitch_);
    panel->addWidget(killSubtitle_);
    layout->addWidget(killPanel_);
    layout->addWidget(divider(content));
    layout->addWidget(sectionHeading(tr("Call window"), content));

    start_ = complianceHourBox(QStringLiteral("startHour"), content);
    end_ = complianceHourBox(QStringLiteral("endHour"), content);
    // Each field keeps to the top of its row: a refusal under one makes the row taller.
    auto* hours = new QHBoxLayout;
    setLayoutSpacing(*hours, Space::Medium);
    hours->addWidget(labelled(tr("Start"), start_, content), 1, Qt::AlignTop);
    hours->addWidget(labelled(tr("End"), end_, content), 1, Qt::AlignTop);
    layout->addLayout(hours);
    summary_ = styledLabel(QString(), TextRole::Caption, content);
    summary_->setObjectName(QStringLiteral("complianceSummary"));
    summary_->setWordWrap(true);
    layout->addWidget(summary_);

    cap_ = complianceNumberField(QStringLiteral("dailyCap"), content);
    override_ = complianceNumberField(QStringLiteral("pastDueOverride"), content);
    auto* numbers = new QHBoxLayout;
    setLayoutSpacing(*numbers, Space::Medium);
    numbers->addWidget(labelled(tr("Daily contact cap"), cap_, content), 1, Qt::AlignTop);
    numbers->addWidget(labelled(tr("Past-due override (days)"), override_, content), 1, Qt::AlignTop);
    layout->addLayout(numbers);
    if (!mayEdit_) {
        layout->addWidget(themedParagraph(QStringLiteral("readOnlyNote"),
                                          tr("Only the super administrator and administrators can change these "
                                             "settings."),
                                          TextRole::Caption, TextTone::Warning, content));
    }

    // The content is shown only once the config has loaded; until then the view holds its loading
    // state, or the error.
    states_ = new LoadStateView(content, new QWidget, this);
    states_->setObjectName(QStringLiteral("complianceState"));
    body().addWidget(states_, 1);
    addButtons(tr("Save"));
    // Save stays off until loaded() has a config, because save() and showEdited need edited_.
    primaryButton().setEnabled(false);

    // Start and end listen to activated, which fires on user picks only, so showEdited setting
    // their index does not loop back into change().
    connect(killSwitch_, &QCheckBox::toggled, this, [this](bool on) { change({.killSwitch = on}); });
    connect(start_, &QComboBox::activated, this,
            [this](int index) { change({.callWindowStartHour = start_->itemData(index).toInt()}); });
    connect(end_, &QComboBox::activated, this,
            [this](int index) { change({.callWindowEndHour = end_->itemData(index).toInt()}); });
    // Every change counts however it was made: typed, pasted, or set through the accessibility
    // interface.
    connect(cap_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A text that does not parse is ignored here, so edited_ keeps the last number that did
        // until save() refuses it.
        if (const std::optional<int> value = complianceWholeNumber(text))
            change({.dailyFreqCap = *value});
    });
    connect(override_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (const std::optional<int> value = complianceWholeNumber(text))
            change({.pastDueOverrideDays = *value});
    });

    // If the read fails, the error replaces the content; edited_ stays empty and every change() is
    // dropped.
    handOver(container.read(complianceStoreProvider)->complianceConfig())
        .then(this, [this](const ComplianceConfig& config) { loaded(config); })
        .onFailed(this, [this] { states_->showError(state::exceptionMessage(std::current_exception())); });
}

void ComplianceSettingsDialog::loaded(const ComplianceConfig& config)
{
    // Set before the texts below, so the textChanged they fire feeds the same numbers back through
    // change() onto this config instead of being dropped.
    edited_ = config;
    cap_->setText(QString::number(config.dailyFreqCap));
    override_->setText(QString::number(config.pastDueOverrideDays));
    for (QWidget* control :
         {static_cast<QWidget*>(killSwitch_), static_cast<QWidget*>(start_), static_cast<QWidget*>(end_),
          static_cast<QWidget*>(cap_), static_cast<QWidget*>(override_)})
        control->setEnabled(mayEdit_);
    showEdited();
    states_->showValue(false);
    // While a save is running, showBusy(false) sets the button instead, once the save is over.
    if (!primaryButton().isBusy())
        primaryButton().setEnabled(mayEdit_);
}

void ComplianceSettingsDialog::change(const ComplianceConfigChange& change)
{
    // Changes that come before the stored config is read have nothing to apply to.
    if (!edited_)
        return;
    edited_ = edited_->copyWith(change);
    showEdited();
}

void ComplianceSettingsDialog::showEdited()
{
    const ComplianceConfig& config = *edited_;
    {
        // Without the blocker, setChecked would fire toggled, which calls change() and then
        // showEdited again.
        const QSignalBlocker quiet(killSwitch_);
        killSwitch_->setChecked(config.killSwitch);
    }
    setSurface(*killPanel_, config.killSwitch ? Surface::DangerPanel : Surface::SuccessPanel);
    killSubtitle_->setText(config.killSwitch ? tr("ON \u2014 all contact is BLOCKED.")
                                             : tr("Off \u2014 collections running normally."));
    // Read with the check box, which is where the focus is when it turns over.
    killSwitch_->setAccessibleDescription(killSubtitle_->text());
    if (config.killSwitch)
        setTextTone(*killSubtitle_, TextTone::Danger);
    else
        clearTextTone(*killSubtitle_);
    // findData gives -1 for an hour outside 0–23, which leaves the box with no selection.
    start_->setCurrentIndex(start_->findData(config.callWindowStartHour));
    end_->setCurrentIndex(end_->findData(config.callWindowEndHour));
    summary_->setText(config.summaryLine());
}

void ComplianceSettingsDialog::showBusy(bool busy)
{
    FormDialog::showBusy(busy);
    if (!busy)
        primaryButton().setEnabled(edited_.has_value() && mayEdit_);
}

void ComplianceSettingsDialog::save()
{
    // isBusy stops a second submit while the first is still running.
    if (!edited_ || !mayEdit_ || isBusy())
        return;
    // What is saved is what the fields show: a text that does not read would otherwise be stored
    // as the last value that did ("5a" as 5, "99999999999" as 999999999).
    const std::pair<QLineEdit*, QString> numbers[] = {{cap_, tr("Daily contact cap")},
                                                      {override_, tr("Past-due override (days)")}};
    for (const auto& [field, caption] : numbers) {
        if (!complianceWholeNumber(field->text())) {
            refuse(tr("%1 must be a whole number from 0 to %2.").arg(caption).arg(std::numeric_limits<int>::max()),
                   *field);
            return;
        }
    }
    // Example: start 9 and end 9 fail validation, and fieldOfProblem points the refusal at the end
    // box.
    if (const std::optional<QString> problem = edited_->validationError()) {
        refuse(*problem, fieldOfProblem(*edited_));
        return;
    }
    // The session actor is passed so the store can check the right again and record who changed
    // the settings.
    submit(container_.read(complianceStoreProvider)->setComplianceConfig(*edited_, sessionActor(container_)));
}

QWidget& ComplianceSettingsDialog::fieldOfProblem(const ComplianceConfig& config) const
{
    // The checks run in a fixed order: start hour, then end hour and whether it comes after the
    // start, then the cap. The override is blamed only when none of those is at fault.
    const auto isHour = [](int hour) { return hour >= 0 && hour <= 23; };
    if (!isHour(config.callWindowStartHour))
        return *start_;
    if (!isHour(config.callWindowEndHour) || config.callWindowEndHour <= config.callWindowStartHour)
        return *end_;
    if (config.dailyFreqCap < 0)
        return *cap_;
    return *override_;
}

void openComplianceSettingsDialog(state::ProviderContainer& container, QWidget* parent)
{
    auto* dialog = new ComplianceSettingsDialog(container, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the dialog window-modal and returns at once; WA_DeleteOnClose frees it when it
    // is closed.
    dialog->open();
}

}  // namespace virav
