/*
 * Builds the Log Action form: action type, direction chips, a response type row shown only for
 * inbound, a disposition opened on rpc, a PTP amount and date shown only for promises, remarks and
 * an optional follow-up. Each type choice asks the compliance settings store whether this account
 * may be contacted. A serial ensures only the latest answer lands in check_, and showState then
 * shows or hides the danger banner and the dependent rows. save waits for that answer when a
 * contact type has none, refuses a blocked contact or a bad promised amount, and otherwise submits
 * an ActivityInput to logActivity.
 */
#include "features/collections/actions/log_activity_dialog.h"

#include "core/collections/activity_type.h"
#include "core/collections/direction.h"
#include "core/collections/disposition.h"
#include "core/collections/response_type.h"
#include "core/collections/text_trim.h"
#include "core/money/money.h"
#include "core/providers/clock_provider.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/collections/state/settings_providers.h"
#include "features/common/date_line.h"
#include "features/common/elided_combo_box.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/message_bar.h"
#include "features/common/pick_day.h"
#include "features/common/pill.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace virav {
namespace {

constexpr int kLogActionContentWidth = 460;

// Text of the empty choice; its item carries empty data, which chosenCode turns back into no
// value.
const QString kNone = QStringLiteral("\u2014");

// "—" for none, then each code under its label.
void fillCodes(QComboBox* box, const QStringList& codes, QString (*label)(QStringView), bool withNone)
{
    // With withNone, the none item comes first at index 0.
    if (withNone)
        box->addItem(kNone, QString());
    for (const QString& code : codes)
        box->addItem(label(code), code);
}

std::optional<QString> chosenCode(const QComboBox* box)
{
    // For example, the "—" item gives nullopt and an item whose data is rpc gives rpc.
    const QString code = box->currentData().toString();
    return code.isEmpty() ? std::nullopt : std::optional<QString>(code);
}

}  // namespace

LogActivityDialog::LogActivityDialog(state::ProviderContainer& container, const CollectionAccount& account,
                                     QWidget* parent)
    : AccountActionDialog(container, account, tr("Log Action"), kLogActionContentWidth, parent),
      type_(ActivityType::kCall),
      direction_(Direction::kOut),
      banner_(new QFrame),
      bannerText_(new QLabel),
      typeBox_(new ElidedComboBox),
      outbound_(new Chip(tr("Outbound"), AppTheme::light().primary)),
      inbound_(new Chip(tr("Inbound"), AppTheme::light().primary)),
      responseRow_(nullptr),
      responseType_(new ElidedComboBox),
      disposition_(new ElidedComboBox),
      ptpRow_(new QWidget),
      ptpAmount_(amountField(tr("e.g. 5000"))),
      ptpDate_(new DateLine(
          {.empty = tr("PTP date"), .prefix = tr("PTP date"), .changeCaption = true, .field = tr("PTP date")})),
      remarks_(textArea(3)),
      followUp_(new DateLine({.empty = tr("Next follow-up (optional)"),
                              .prefix = tr("Next follow-up (optional)"),
                              .clearable = true,
                              .changeCaption = true,
                              .field = tr("next follow-up date")}))
{
    setObjectName(QStringLiteral("LogActivityDialog"));
    const AppTheme theme = AppTheme::light();

    banner_->setObjectName(QStringLiteral("complianceBanner"));
    setSurface(*banner_, Surface::DangerBanner);
    auto* blockIcon = new QLabel(banner_);
    blockIcon->setPixmap(lineIcon(LineIcon::Block, QColor::fromRgba(theme.danger), 18).pixmap(18, 18));
    bannerText_->setObjectName(QStringLiteral("bannerText"));
    // Plain text keeps a reason from the compliance store from being read as markup.
    bannerText_->setTextFormat(Qt::PlainText);
    bannerText_->setWordWrap(true);
    setTextRole(*bannerText_, TextRole::CaptionStrong);
    setTextTone(*bannerText_, TextTone::Danger);
    auto* bannerLayout = new QHBoxLayout(banner_);
    bannerLayout->setContentsMargins(12, 10, 12, 10);
    bannerLayout->addWidget(blockIcon, 0, Qt::AlignTop);
    bannerLayout->addWidget(bannerText_, 1);

    typeBox_->setObjectName(QStringLiteral("actionType"));
    fillCodes(typeBox_, ActivityType::loggableCodes(), &ActivityType::label, false);
    outbound_->setObjectName(QStringLiteral("outbound"));
    inbound_->setObjectName(QStringLiteral("inbound"));
    outbound_->setChecked(true);
    auto* directions = new QButtonGroup(this);
    outbound_->joinChoice(*directions);
    inbound_->joinChoice(*directions);
    auto* directionCaption = styledLabel(tr("Direction:"), TextRole::CaptionStrong);
    auto* directionRow = new QHBoxLayout;
    directionRow->setSpacing(8);
    directionRow->addWidget(directionCaption);
    directionRow->addWidget(outbound_);
    directionRow->addWidget(inbound_);
    directionRow->addStretch();

    responseType_->setObjectName(QStringLiteral("responseType"));
    fillCodes(responseType_, ResponseType::codes(), &ResponseType::label, true);
    responseRow_ = labelled(tr("Response type (inbound)"), responseType_);
    disposition_->setObjectName(QStringLiteral("disposition"));
    fillCodes(disposition_, Disposition::codes(), &Disposition::label, true);
    // The disposition opens on rpc. If no item carries that code, findData gives -1 and the box
    // shows no choice.
    disposition_->setCurrentIndex(disposition_->findData(QStringLiteral("rpc")));

    ptpAmount_->setObjectName(QStringLiteral("ptpAmount"));
    ptpDate_->setObjectName(QStringLiteral("ptpDate"));
    auto* ptpLayout = new QVBoxLayout(ptpRow_);
    ptpLayout->setContentsMargins(0, 0, 0, 0);
    ptpLayout->setSpacing(12);
    ptpLayout->addWidget(labelled(tr("PTP amount (\u20B1)"), ptpAmount_));
    ptpLayout->addWidget(ptpDate_);
    remarks_->setObjectName(QStringLiteral("remarks"));
    followUp_->setObjectName(QStringLiteral("followUp"));

    // Above the form: while hidden it takes no room.
    body().insertWidget(0, banner_);
    addField(tr("Action type"), typeBox_);
    addRow(directionRow);
    addRow(responseRow_);
    addField(tr("Disposition / Result"), disposition_);
    addRow(ptpRow_);
    addField(tr("Remarks / Notes"), remarks_);
    addRow(followUp_);
    addActions(tr("Cancel"), tr("Save"));

    // activated fires only on user picks, so each pick runs chooseType and with it a new
    // compliance question.
    connect(typeBox_, &QComboBox::activated, this,
            [this](int index) { chooseType(typeBox_->itemData(index).toString()); });
    // Whatever checks a chip (a click, Space, assistive technology) sets the direction.
    connect(directions, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* button, bool checked) {
        // The chip losing its check also toggles, so it is ignored.
        if (!checked)
            return;
        direction_ = button == inbound_ ? Direction::kIn : Direction::kOut;
        showState();
    });
    // A disposition change can turn PTP on or off, so showState runs again.
    connect(disposition_, &QComboBox::activated, this, [this] { showState(); });
    connect(ptpDate_, &DateLine::pickRequested, this, [this] { pickDate(ptpDate_); });
    connect(followUp_, &DateLine::pickRequested, this, [this] { pickDate(followUp_); });
    // showState sets the first rows; recheck asks compliance about the starting type before any
    // save.
    showState();
    recheck();
}

bool LogActivityDialog::isContact() const
{
    return ActivityType::isContactAttempt(type_);
}

bool LogActivityDialog::isPtp() const
{
    // For example, type call with disposition ptp counts as a promise, and type ptp counts
    // whatever the disposition.
    return type_ == ActivityType::kPtp || chosenCode(disposition_) == ActivityType::kPtp;
}

void LogActivityDialog::chooseType(const QString& type)
{
    // An empty type code falls back to call.
    type_ = type.isEmpty() ? ActivityType::kCall : type;
    // Choosing the ptp type also moves the disposition to ptp, so the sent disposition matches the
    // type.
    if (type_ == ActivityType::kPtp)
        disposition_->setCurrentIndex(disposition_->findData(QStringLiteral("ptp")));
    // recheck clears check_ before showState runs, so the banner hides until the new type's answer
    // arrives.
    recheck();
    showState();
}

void LogActivityDialog::recheck()
{
    // Only the latest question counts: an answer about a type chosen before is dropped.
    const quint64 serial = ++checkSerial_;
    check_.reset();
    checkRunning_ = true;
    // The second argument tells the compliance check whether the chosen type is sms.
    handOver(container().read(complianceSettingsStoreProvider)->checkContact(account(), type_ == ActivityType::kSms))
        .then(this, [this, serial](const ComplianceResult& answer) { onCheckAnswered(serial, answer, {}); })
        .onFailed(this, [this, serial](const std::exception& error) {
            onCheckAnswered(serial, std::nullopt, QString::fromUtf8(error.what()));
        });
}

void LogActivityDialog::onCheckAnswered(quint64 serial, const std::optional<ComplianceResult>& answer,
                                        const QString& failure)
{
    // For example, picking two types sends questions 1 and 2; if answer 1 arrives after 2 was
    // sent, 1 differs from checkSerial_ and the answer is dropped.
    if (serial != checkSerial_)
        return;
    checkRunning_ = false;
    check_ = answer;
    showState();
    // The wait flag is cleared before save runs again, so that run does not find itself still
    // waiting.
    const bool saveWaited = std::exchange(saveWaitsForCheck_, false);
    if (!answer) {
        // Without an answer a contact cannot be shown to be allowed: nothing is saved.
        if (saveWaited)
            setBusy(false);
        messageBar().error(failure);
        return;
    }
    // With an answer now in check_, save goes on to the allowed or blocked test.
    if (saveWaited)
        save();
}

void LogActivityDialog::showState()
{
    // The banner shows only for contact types with an answer that refuses; while a check is
    // pending it stays hidden.
    const bool blocked = isContact() && check_ && !check_->allowed;
    bannerText_->setText(blocked ? tr("Contact blocked: %1").arg(check_->reason.value_or(QString())) : QString());
    // The banner's accessible name follows its text, which is empty while hidden.
    banner_->setAccessibleName(bannerText_->text());
    banner_->setVisible(blocked);
    responseRow_->setVisible(direction_ == Direction::kIn);
    ptpRow_->setVisible(isPtp());
}

void LogActivityDialog::pickDate(DateLine* line)
{
    pickDay(container(), this, DayLimits::aroundToday(container().read(clockProvider)()),
            [line](const QDateTime& day) { line->setDate(day); });
}

void LogActivityDialog::save()
{
    // Non-contact types skip the compliance answer entirely.
    if (isContact()) {
        if (!check_) {
            // The answer for this type has not come yet (or the last question failed): wait for it.
            saveWaitsForCheck_ = true;
            // Busy stops another save while waiting. onCheckAnswered clears it on failure, or
            // otherwise runs save again.
            setBusy(true);
            // If a question is already out, its answer will run save; a new question is asked only
            // when none is running.
            if (!checkRunning_)
                recheck();
            return;
        }
        if (!check_->allowed) {
            // save may have been run from onCheckAnswered with busy still set, so it is cleared
            // before refusing.
            setBusy(false);
            messageBar().showMessage(tr("Blocked: %1").arg(check_->reason.value_or(QString())),
                                     MessageBar::Tone::Error);
            return;
        }
    }
    std::optional<qint64> promised;
    // A blank PTP amount is allowed and sends no promised cents. Text that gives a problem from
    // positiveAmountProblem is refused under its field.
    if (isPtp() && !isBlankText(ptpAmount_->text())) {
        promised = Money::parse(ptpAmount_->text());
        if (const std::optional<QString> problem = positiveAmountProblem(promised)) {
            setBusy(false);
            refuse(*problem, *ptpAmount_);
            return;
        }
    }
    ActivityInput input;
    input.type = type_;
    input.direction = direction_;
    input.notes = givenText(remarks_->toPlainText());
    input.disposition = chosenCode(disposition_);
    input.promisedCents = promised;
    // The PTP date is sent only while the promise rows apply; a date picked earlier is dropped
    // once they hide.
    input.promisedDate = isPtp() ? ptpDate_->date() : std::nullopt;
    input.followUpDate = followUp_->date();
    // The response type is sent only for inbound, matching when its row is shown.
    input.responseType = direction_ == Direction::kIn ? chosenCode(responseType_) : std::nullopt;
    submit(container().read(collectionsRepositoryProvider)->actions().logActivity(account(), actor(), input));
}

}  // namespace virav
