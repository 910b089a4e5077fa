/*
 * Builds the Email tab as one scrolling column: the recipient line, a letter-template picker,
 * subject and message fields, a log button and the account's email history. Choosing a template
 * merges its plain-text body with the account and today's local date, then offers that text in
 * place of the message. Logging trims both fields and, unless both are empty or a request is
 * already pending, records an outbound email activity through the collections repository. The
 * logging_ flag disables the button until the request settles; success clears the fields and
 * failure shows the error in the message bar.
 */
#include "features/collections/account/email_tab.h"

#include "core/collections/activity_type.h"
#include "core/collections/direction.h"
#include "core/collections/rich_body.h"
#include "core/collections/template_kind.h"
#include "core/collections/template_merge.h"
#include "core/collections/text_trim.h"
#include "core/providers/clock_provider.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/account/message_history.h"
#include "features/collections/actions/template_picker.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/message_bar.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/text_replacement.h"
#include "features/common/theme_roles.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

namespace virav {

EmailTab::EmailTab(state::ProviderContainer& container, const CollectionAccount& account, MessageBar& messageBar,
                   QWidget* parent)
    : QWidget(parent),
      container_(container),
      account_(account),
      messageBar_(messageBar),
      to_(styledLabel(QString(), TextRole::Caption)),
      subject_(new QLineEdit),
      message_(textArea(6)),
      log_(new QPushButton(tr("Log Email")))
{
    setObjectName(QStringLiteral("EmailTab"));
    const AppTheme theme = AppTheme::light();
    to_->setObjectName(QStringLiteral("emailTo"));
    // The picker gets the client id here and the history gets the account uuid below; setAccount
    // only replaces account_ and the recipient text, so neither of them follows a later account.
    auto* picker = new TemplatePicker(container_, TemplateKind::kLetter, account_.clientId, tr("Insert from template"));
    picker->setObjectName(QStringLiteral("letterTemplates"));
    subject_->setObjectName(QStringLiteral("emailSubject"));
    message_->setObjectName(QStringLiteral("emailMessage"));
    log_->setObjectName(QStringLiteral("logEmail"));
    log_->setIcon(lineIcon(LineIcon::Email, QColor::fromRgba(theme.surface), 18));
    // Without this the button could become the dialog's default, and pressing Enter in the subject
    // field would log the email.
    log_->setAutoDefault(false);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);
    column->addWidget(to_);
    column->addWidget(picker);
    column->addWidget(labelled(tr("Subject"), subject_));
    column->addWidget(labelled(tr("Message"), message_));
    column->addLayout(
        noteBeside(tr("Offline: this logs the email to history (SMTP send not available in the desktop app)."), log_));
    column->addWidget(sectionHeading(tr("Email history")));
    auto* history = new MessageHistory(container_, account_.uuid, ActivityType::kEmail);
    history->setObjectName(QStringLiteral("emailHistory"));
    column->addWidget(history);
    column->addStretch();
    fillWithScrollingColumn(this, content);

    auto* replacement = new TextReplacement(*message_);
    connect(picker, &TemplatePicker::templateChosen, this, [this, picker, replacement](const MessageTemplate& chosen) {
        // The clock provider's time is converted to local time before its date is taken, so the
        // merge uses the user's calendar day.
        const QString text = TemplateMerge::merge(RichBody::plainText(chosen.body), account_,
                                                  container_.read(clockProvider)().toLocalTime().date());
        // The callback reports the user's choice: accepting also takes the template's name as the
        // subject, and declining clears the picker's selection.
        replacement->offer(text, chosen.name, [this, picker, name = chosen.name](bool replaced) {
            if (replaced)
                subject_->setText(name);
            else
                picker->box().setCurrentIndex(-1);
        });
    });
    connect(log_, &QPushButton::clicked, this, &EmailTab::log);
    // The initializer already copied the account, but the recipient label stays blank until this
    // call fills it.
    setAccount(account);
}

void EmailTab::setAccount(const CollectionAccount& account)
{
    account_ = account;
    // A missing address and an empty one both show the "(no email on file)" text.
    const bool hasEmail = account.email && !account.email->isEmpty();
    to_->setText(QStringLiteral("To: ") + (hasEmail ? *account.email : tr("(no email on file)")));
}

void EmailTab::setLogging(bool logging)
{
    logging_ = logging;
    log_->setEnabled(!logging);
}

void EmailTab::log()
{
    const QString subject = trimText(subject_->text());
    const QString message = trimText(message_->toPlainText());
    // A subject alone or a message alone is enough to log; the logging_ check stops a second
    // request while one is still pending.
    if ((subject.isEmpty() && message.isEmpty()) || logging_)
        return;
    setLogging(true);
    ActivityInput input;
    input.type = ActivityType::kEmail;
    input.direction = Direction::kOut;
    // For subject "Reminder" and message "Please pay" the notes read "Subject: Reminder", a blank
    // line, then "Please pay"; an empty subject still keeps the "Subject: " prefix.
    input.notes = QStringLiteral("Subject: %1\n\n%2").arg(subject, message);
    handOver(container_.read(collectionsRepositoryProvider)
                 ->actions()
                 .logActivity(account_, sessionActor(container_), input))
        .then(this,
              [this] {
                  setLogging(false);
                  subject_->clear();
                  message_->clear();
                  messageBar_.success(tr("Email logged to history."));
              })
        .onFailed(this, [this](const std::exception& error) {
            // On failure only the button is re-enabled, so the typed subject and message stay for
            // another attempt.
            setLogging(false);
            messageBar_.error(QString::fromUtf8(error.what()));
        });
}

}  // namespace virav
