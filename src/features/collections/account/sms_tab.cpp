/*
 * Builds the account dialog's SMS tab and runs a send as a chain of futures: read the messaging
 * config, choose between a gateway send and logging only, ask the compliance rule, send through a
 * new MessagingService, record an outbound sms activity, then update the tab. An SmsOutcome
 * carries the result through each step. A set blockedReason makes the later steps skip the
 * recording and makes the bar show the refusal. The sending_ flag, set through setSending, stops a
 * second send while one is running.
 */
#include "features/collections/account/sms_tab.h"

#include "core/collections/activity_type.h"
#include "core/collections/direction.h"
#include "core/collections/template_kind.h"
#include "core/collections/template_merge.h"
#include "core/collections/text_trim.h"
#include "core/messaging/messaging_service.h"
#include "core/providers/clock_provider.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/account/message_history.h"
#include "features/collections/actions/template_picker.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/collections/state/settings_providers.h"
#include "features/common/focus_parking.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/messaging_providers.h"
#include "features/common/session_actor.h"
#include "features/common/text_replacement.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

namespace virav {
namespace {

// An outcome for logging only: nothing blocked, the text itself as the history remark, plus the
// given bar text and tone.
SmsOutcome loggedOnly(const QString& text, const QString& barText, MessageBar::Tone tone)
{
    return {std::nullopt, text, barText, tone};
}

// Wraps an outcome that is already known in a finished future, so every branch of the chain
// returns QFuture<SmsOutcome> and unwrap can flatten it.
QFuture<SmsOutcome> readyOutcome(SmsOutcome outcome)
{
    return QtFuture::makeReadyFuture(std::move(outcome));
}

}  // namespace

SmsOutcome SmsOutcome::fromGateway(const SendResult& result, const QString& text)
{
    switch (result.state) {
    case SendState::Sent: {
        // The gateway's id, when it gave one, goes before the text: smsid 42 and text "Hi" give
        // "SENT #42 Hi"; without an id the result is "SENT Hi".
        const QString id = result.smsid ? QStringLiteral("#%1 ").arg(*result.smsid) : QString();
        return {std::nullopt, QStringLiteral("SENT ") + id + text, QObject::tr("SMS sent via gateway."),
                MessageBar::Tone::Success};
    }
    case SendState::Offline:
        return loggedOnly(QStringLiteral("(offline) ") + text, QObject::tr("SMS logged to history."),
                          MessageBar::Tone::Success);
    // Failed leaves the switch for the return below, which also covers any state that is not
    // listed.
    case SendState::Failed:
        break;
    }
    // With detail "timeout" and text "Hi", the remark is "FAILED (timeout) Hi" and the bar reads
    // "Send failed: timeout — logged." in the error tone; the text is still recorded.
    return {std::nullopt, QStringLiteral("FAILED (%1) %2").arg(result.detail, text),
            QObject::tr("Send failed: %1 \u2014 logged.").arg(result.detail), MessageBar::Tone::Error};
}

SmsTab::SmsTab(state::ProviderContainer& container, const CollectionAccount& account, MessageBar& messageBar,
               QWidget* parent)
    : QWidget(parent),
      container_(container),
      account_(account),
      messageBar_(messageBar),
      message_(textArea(5)),
      send_(new QPushButton(tr("Send SMS")))
{
    setObjectName(QStringLiteral("SmsTab"));
    const AppTheme theme = AppTheme::light();
    // The picker offers only SMS templates of the account's client.
    auto* picker = new TemplatePicker(container_, TemplateKind::kSms, account_.clientId, tr("Insert template"));
    picker->setObjectName(QStringLiteral("smsTemplates"));
    message_->setObjectName(QStringLiteral("smsMessage"));
    message_->setPlaceholderText(tr("Type or pick a template above\u2026"));
    send_->setObjectName(QStringLiteral("sendSms"));
    send_->setIcon(lineIcon(LineIcon::Send, QColor::fromRgba(theme.surface), 18));
    // Not auto-default, so the button does not become the dialog's default button when it gets
    // focus.
    send_->setAutoDefault(false);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);
    column->addWidget(picker);
    column->addWidget(labelled(tr("Message"), message_));
    column->addLayout(
        noteBeside(tr("Sends via SMS gateway if configured (Gateway settings); otherwise logs to history."), send_));
    column->addWidget(sectionHeading(tr("SMS history")));
    // The history shows activities of ActivityType::kSms, the same type that send() records.
    auto* history = new MessageHistory(container_, account_.uuid, ActivityType::kSms);
    history->setObjectName(QStringLiteral("smsHistory"));
    column->addWidget(history);
    column->addStretch();
    fillWithScrollingColumn(this, content);

    auto* replacement = new TextReplacement(*message_);
    // A chosen template is merged with the account's values and with today's local date from the
    // clock provider, then offered to the text box through TextReplacement.
    connect(picker, &TemplatePicker::templateChosen, this, [this, picker, replacement](const MessageTemplate& chosen) {
        replacement->offer(
            TemplateMerge::merge(chosen.body, account_, container_.read(clockProvider)().toLocalTime().date()),
            chosen.name, [picker](bool replaced) {
                // When the current text is not replaced, the picker's selection is cleared.
                if (!replaced)
                    picker->box().setCurrentIndex(-1);
            });
    });
    connect(send_, &QPushButton::clicked, this, &SmsTab::send);
}

void SmsTab::setSending(bool sending)
{
    sending_ = sending;
    // Pressed from the keyboard, it keeps the focus through the send: disabled, it would hand the
    // focus on to "Demand Letter".
    setBusyKeepingFocus(*send_, sending);
    send_->setText(sending ? tr("Sending\u2026") : tr("Send SMS"));
}

void SmsTab::send()
{
    const QString text = trimText(message_->toPlainText());
    // Blank text after trimming, or a send that is already running, does nothing.
    if (text.isEmpty() || sending_)
        return;
    setSending(true);
    // The chain runs in the container's context, not the tab's: closing the dialog mid-send does
    // not stop the message from being recorded. Only the bar and the text box need the tab.
    state::ProviderContainer& container = container_;
    // The account and actor are copied now and captured by value, so a later setAccount does not
    // change what this send uses.
    const CollectionAccount account = account_;
    const Actor actor = sessionActor(container);
    handOver(container.read(messagingSettingsStoreProvider)->messagingConfig())
        .then(&container,
              [&container, account, actor, text](const MessagingConfig& config) -> QFuture<SmsOutcome> {
                  // A gateway counts as configured when smsUrl is not blank.
                  const bool gateway = !isBlankText(config.smsUrl);
                  const bool mobile = account.mobile && !account.mobile->isEmpty();
                  // Without a gateway the text is only logged, in the success tone, and no
                  // compliance check is made.
                  if (!gateway)
                      return readyOutcome(loggedOnly(text, tr("SMS logged to history."), MessageBar::Tone::Success));
                  // With a gateway but no mobile number, the text is only logged and the bar shows
                  // a warning.
                  if (!mobile)
                      return readyOutcome(
                          loggedOnly(text, tr("No mobile number \u2014 logged only."), MessageBar::Tone::Warning));
                  // The compliance check runs only for a real gateway send to a mobile number.
                  return handOver(container.read(complianceSettingsStoreProvider)->checkOutgoingSms(account, actor))
                      .then(&container,
                            [&container, config, account, text](const ComplianceResult& check) -> QFuture<SmsOutcome> {
                                // A refusal sets only the reason. A missing reason becomes an
                                // empty string that is still present, so blockedReason tests true
                                // and the bar reads "Blocked: ".
                                if (!check.allowed)
                                    return readyOutcome({check.reason.value_or(QString()), {}, {}, {}});
                                // A service of its own: each send starts at the first port and logs in afresh.
                                auto service = std::make_shared<MessagingService>(config);
                                // The continuation captures the service, which keeps it alive
                                // until sendSms's future finishes.
                                return handOver(service->sendSms(*account.mobile, text))
                                    .then(&container, [service, text](const SendResult& result) {
                                        return SmsOutcome::fromGateway(result, text);
                                    });
                            })
                      .unwrap();
              })
        .unwrap()
        .then(
            &container,
            [&container, account, actor](const SmsOutcome& outcome) -> QFuture<SmsOutcome> {
                // A blocked outcome passes through without being recorded.
                if (outcome.blockedReason)
                    return readyOutcome(outcome);
                // Every other outcome (sent, offline, failed or logged only) is recorded as an
                // outbound sms activity, with the outcome's remark as its notes.
                ActivityInput input;
                input.type = ActivityType::kSms;
                input.direction = Direction::kOut;
                input.notes = outcome.remarks;
                // The log's future is mapped back to the outcome, so the last step still gets the
                // bar text and tone.
                return handOver(
                           container.read(collectionsRepositoryProvider)->actions().logActivity(account, actor, input))
                    .then(&container, [outcome] { return outcome; });
            })
        .unwrap()
        .then(this,
              [this](const SmsOutcome& outcome) {
                  // The busy state ends on both paths, blocked or recorded.
                  setSending(false);
                  if (outcome.blockedReason) {
                      messageBar_.showMessage(tr("Blocked: %1").arg(*outcome.blockedReason), MessageBar::Tone::Error);
                      return;
                  }
                  // Only a recorded send clears the text box; a blocked text stays in place for
                  // editing.
                  message_->clear();
                  messageBar_.showMessage(outcome.barText, outcome.tone);
              })
        .onFailed(this, [this](const std::exception& error) {
            // An exception from any step (config, compliance, sending or recording) ends the busy
            // state and shows its message in the bar.
            setSending(false);
            messageBar_.error(QString::fromUtf8(error.what()));
        });
}

}  // namespace virav
