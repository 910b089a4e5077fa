#pragma once

#include "features/common/message_bar.h"
#include "tables/collection_accounts_table.h"
#include "tables/message_templates_table.h"

#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

struct SendResult;

// What one SMS of the SMS tab comes to: the history remark and the bar, or a compliance refusal,
// in which case nothing was sent and nothing is recorded.
struct SmsOutcome {
    std::optional<QString> blockedReason;
    QString remarks;
    QString barText;
    MessageBar::Tone tone = MessageBar::Tone::Success;

    // A gateway's answer for the text: "SENT #<id> <text>", "(offline) <text>" or
    // "FAILED (<detail>) <text>", with its bar.
    static SmsOutcome fromGateway(const SendResult& result, const QString& text);
};

// The SMS tab of the account dialog: a text, optionally filled from an SMS template, sent through
// the gateway when one is set and the account has a mobile number, otherwise only recorded. A
// gateway send asks the compliance rule for SMS first and stops with "Blocked: <reason>" when it
// refuses. Every send that is not refused ends as an outbound "sms" activity, even when the dialog
// is closed meanwhile.
class SmsTab : public QWidget {
    Q_OBJECT

public:
    SmsTab(state::ProviderContainer& container, const CollectionAccount& account, MessageBar& messageBar,
           QWidget* parent = nullptr);

    void setAccount(const CollectionAccount& account) { account_ = account; }
    bool isSending() const { return sending_; }

private:
    void loadTemplates();
    void insertTemplate(int index);
    void send();
    void setSending(bool sending);

    state::ProviderContainer& container_;
    CollectionAccount account_;
    MessageBar& messageBar_;
    std::vector<MessageTemplate> templates_;
    QWidget* templateRow_;
    QComboBox* templateBox_;
    QPlainTextEdit* message_;
    QPushButton* send_;
    bool sending_ = false;
};

}  // namespace virav
