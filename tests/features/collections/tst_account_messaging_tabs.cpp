/*
 * Drives the account detail dialog's SMS and email tabs, and its SMS action, through real widgets.
 * Each test checks what reaches a gateway, which activities are logged and what the message bar
 * says. A test builds an AccountDialogFixture, stores the MessagingConfig that Gateways::configFor
 * gives for a gateway kind, adds an account and opens the dialog through Opened. Sends and logs
 * finish asynchronously, so tests wait on isSending or isLogging, or drain the database, before
 * reading activities. Templates go straight into the table through addTemplate, and the tests
 * check which ones each picker lists, their order, and how placeholders are filled.
 */
#include "core/compliance/compliance_config.h"
#include "core/messaging/messaging_config.h"
#include "features/collections/account/account_detail_dialog.h"
#include "features/collections/account/email_tab.h"
#include "features/collections/account/message_history.h"
#include "features/collections/account/sms_tab.h"
#include "features/collections/actions/sms_copy_dialog.h"
#include "features/collections/actions/template_chooser_dialog.h"
#include "features/collections/actions/template_picker.h"
#include "features/collections/state/account_detail_providers.h"
#include "features/common/confirm_dialog.h"
#include "features/common/message_bar.h"
#include "features/common/tile_list.h"
#include "support/collections_rows.h"
#include "support/provider_await.h"
#include "support/t200_stand_in.h"
#include "support/ui/account_dialog_fixture.h"
#include "support/ui/shown_widget.h"
#include "support/ui/user_input.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "support/worker_gate.h"
#include "support/yeastar_stand_in.h"
#include "tables/message_templates_table.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace virav;
using Tone = MessageBar::Tone;

namespace {

// Names the gateway setup of a data row; configFor turns each kind into the MessagingConfig stored
// before the dialog opens.
enum class Gateway { None, Blank, T200, T200Refusing, Yeastar, Down };

}  // namespace

// Registered so these types can be QTest data columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(Tone)
Q_DECLARE_METATYPE(Gateway)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A reachable mobile number, given to every account that should be able to receive a text.
const QString kMobile = QStringLiteral("0917 123 4567");
const QString kSecretMd5 = QStringLiteral("5eb65d433a752f20d1da4eb86c784c8a");  // md5("secret")
// The client of the accounts here: one the signed-in supervisor is assigned, so what they send and
// log lies within their scope.
constexpr qint64 kAcme = test::kDialogClient;

// The gateways of one test: the stand-ins listen for as long as it runs.
struct Gateways {
    // Both gateway servers exist in every test whatever the kind. requests() sums what both
    // received, so a row expecting 0 shows that neither was called.
    test::T200StandIn t200;
    test::YeastarStandIn yeastar{QStringLiteral("api"), kSecretMd5};

    // None leaves the config empty, so no gateway is set. Blank sets an address of spaces, which
    // the tab treats like none. T200Refusing first makes the T200 server answer 500, then falls
    // through to use its address. Yeastar also sets the type and the user and password the server
    // checks. Down points at an address that refuses connections.
    MessagingConfig configFor(Gateway kind)
    {
        MessagingConfig config;
        switch (kind) {
        case Gateway::None:
            break;
        case Gateway::Blank:
            config.smsUrl = QStringLiteral("   ");
            break;
        case Gateway::T200Refusing:
            t200.setReply(test::StandInReply::answer(500, "no"));
            [[fallthrough]];
        case Gateway::T200:
            config.smsUrl = t200.baseUrl();
            break;
        case Gateway::Yeastar:
            config.gatewayType = QStringLiteral("yeastar");
            config.smsUrl = yeastar.baseUrl();
            config.smsUser = QStringLiteral("api");
            config.smsPass = QStringLiteral("secret");
            break;
        case Gateway::Down:
            config.smsUrl = test::StandInHttpServer::refusingUrl();
            break;
        }
        return config;
    }

    qsizetype requests() const { return t200.requests().size() + yeastar.requests().size(); }
};

struct Opened {
    // Owned here, so the dialog lives until Opened goes out of scope at the end of the test.
    std::unique_ptr<AccountDetailDialog> dialog;

    Opened(test::AccountDialogFixture& f, const CollectionAccount& account) : dialog(f.openDetailDialog(account)) {}
    // The dialog's message bar, whose last text and tone the tests read after each action.
    MessageBar& bar() const { return dialog->messageBar(); }
};

// Inserts a template row directly into the table. The uuid is built from the name, so names must
// differ within a test. A null clientId makes the template global, kind picks sms or letter, and
// category is optional.
void addTemplate(test::AccountDialogFixture& f, const QString& name, const QString& kind, const QString& body,
                 std::optional<qint64> clientId, qint64 sortOrder, std::optional<QString> category = std::nullopt)
{
    auto row = MessageTemplatesCompanion::insert(name + QStringLiteral("-uuid"), name, body);
    row.type = kind;
    row.clientId = clientId;
    row.sortOrder = sortOrder;
    row.category = std::move(category);
    test::insertRow(f.temp, row);
}

// Adds an account of kAcme with SMS consent and a known balance, so sends aren't refused for scope
// or consent and placeholders have values. mobile may be unset or empty.
CollectionAccount accountWithMobile(test::AccountDialogFixture& f, std::optional<QString> mobile)
{
    auto row = test::accountRow(QStringLiteral("Juan dela Cruz"));
    row.mobile = std::move(mobile);
    row.clientId = std::optional<qint64>(kAcme);
    row.client = std::optional<QString>(QStringLiteral("Acme Bank"));
    row.outstandingCents = 123456;
    row.consentSms = true;
    return f.addAccount(row);
}

// Types the text and clicks Send. Nothing waits here, so the caller decides whether to expect
// sending to start and how to wait for it to end.
void sendSms(SmsTab& tab, const QString& text)
{
    auto* message = test::child<QPlainTextEdit>(tab, QStringLiteral("smsMessage"));
    message->setPlainText(text);
    QTest::mouseClick(test::child<QPushButton>(tab, QStringLiteral("sendSms")), Qt::LeftButton);
}

// Sends a text the tab must refuse: the bar says `bar` as an error, nothing reaches a gateway or the
// history, and what was typed stays, to send once the contact is allowed.
void sendIsRefused(test::AccountDialogFixture& f, const Opened& opened, const Gateways& gateways, const QString& bar)
{
    SmsTab& tab = opened.dialog->smsTab();
    sendSms(tab, QStringLiteral("Pay today"));
    // The refusal can come back asynchronously, so the test waits for sending to end before
    // reading the bar.
    QTRY_VERIFY(!tab.isSending());

    QCOMPARE(opened.bar().lastText(), bar);
    QCOMPARE(opened.bar().tone(), Tone::Error);
    QCOMPARE(gateways.requests(), 0);
    // Draining lets any pending write land first, so an empty activity list really means nothing
    // was logged, not that it hadn't arrived yet.
    test::drainDatabase(f.temp.db());
    QVERIFY(f.activities().empty());
    QCOMPARE(test::child<QPlainTextEdit>(tab, QStringLiteral("smsMessage"))->toPlainText(),
             QStringLiteral("Pay today"));
}

// Returns, in order, the remarks of every activity of one type. A missing remark is given as "-"
// so it can't be mistaken for an empty one.
QStringList remarksOf(const std::vector<CollectionActivity>& activities, const QString& type)
{
    QStringList remarks;
    for (const CollectionActivity& activity : activities) {
        if (activity.type == type)
            remarks << activity.remarks.value_or(QStringLiteral("-"));
    }
    return remarks;
}

}  // namespace

class TestAccountMessagingTabs : public QObject {
    Q_OBJECT

private slots:
    void smsGoesThroughTheGatewayOrIsLogged_data();
    void smsGoesThroughTheGatewayOrIsLogged();
    void aBlockedSmsIsNeitherSentNorLogged_data();
    void aBlockedSmsIsNeitherSentNorLogged();
    void anSmsTheUserMayNotSendIsNeitherSentNorLogged_data();
    void anSmsTheUserMayNotSendIsNeitherSentNorLogged();
    void blanksAroundTheTextAreDropped();
    void aFailingSettingsReadClearsSending();
    void templatesReplaceTheText();
    void noTemplatesNoDropdown();
    void smsHistoryListsEverySend();
    void emailIsLogged_data();
    void emailIsLogged();
    void emailTemplatesAreLettersInPlainText();
    void smsActionCopiesAFilledTemplate();
    void smsActionWithoutTemplatesSaysSo();
};

void TestAccountMessagingTabs::smsGoesThroughTheGatewayOrIsLogged_data()
{
    QTest::addColumn<Gateway>("gateway");
    QTest::addColumn<std::optional<QString>>("mobile");
    QTest::addColumn<QString>("remarks");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<Tone>("tone");
    QTest::addColumn<int>("requests");

    const std::optional<QString> mobile(kMobile);
    // With no gateway or a blank address, the text is only logged, even without a mobile. With a
    // gateway but no mobile or an empty one, it is logged with a warning and no request is made. A
    // sent text is logged as SENT, with the gateway's message id when one comes back, and the
    // Yeastar row expects two requests. A refused send is still logged, as FAILED with the reason.
    QTest::newRow("no gateway") << Gateway::None << mobile << "Pay today"
                                << "SMS logged to history." << Tone::Success << 0;
    QTest::newRow("a blank gateway address") << Gateway::Blank << mobile << "Pay today"
                                             << "SMS logged to history." << Tone::Success << 0;
    QTest::newRow("no gateway, no mobile") << Gateway::None << std::optional<QString>() << "Pay today"
                                           << "SMS logged to history." << Tone::Success << 0;
    QTest::newRow("no mobile") << Gateway::T200 << std::optional<QString>() << "Pay today"
                               << "No mobile number \u2014 logged only." << Tone::Warning << 0;
    QTest::newRow("an empty mobile") << Gateway::T200 << std::optional<QString>(QString()) << "Pay today"
                                     << "No mobile number \u2014 logged only." << Tone::Warning << 0;
    QTest::newRow("sent without an id") << Gateway::T200 << mobile << "SENT Pay today"
                                        << "SMS sent via gateway." << Tone::Success << 1;
    QTest::newRow("sent with an id") << Gateway::Yeastar << mobile << "SENT #9001 Pay today"
                                     << "SMS sent via gateway." << Tone::Success << 2;
    QTest::newRow("the gateway refuses") << Gateway::T200Refusing << mobile
                                         << "FAILED (T200 gateway did not accept) Pay today"
                                         << "Send failed: T200 gateway did not accept \u2014 logged." << Tone::Error
                                         << 1;
}

void TestAccountMessagingTabs::smsGoesThroughTheGatewayOrIsLogged()
{
    QFETCH(Gateway, gateway);
    QFETCH(std::optional<QString>, mobile);
    QFETCH(QString, remarks);
    QFETCH(QString, bar);
    QFETCH(Tone, tone);
    QFETCH(int, requests);
    test::AccountDialogFixture f;
    Gateways gateways;
    f.storeMessaging(gateways.configFor(gateway));
    Opened opened(f, accountWithMobile(f, mobile));
    opened.dialog->showTab(AccountDetailDialog::Sms);
    SmsTab& tab = opened.dialog->smsTab();

    auto* send = test::child<QPushButton>(tab, QStringLiteral("sendSms"));
    {
        // The press lets events run, and a send that only logs could otherwise finish before the
        // button is looked at: the database is held until it has been.
        test::WorkerGate gate(f.temp.db());
        test::child<QPlainTextEdit>(tab, QStringLiteral("smsMessage"))->setPlainText(QStringLiteral("Pay today"));
        send->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(send->hasFocus());
        // Space on the focused button presses it from the keyboard, unlike mouseClick, so the test
        // can check that focus stays on the button.
        QTest::keyClick(send, Qt::Key_Space);
        // The gate still holds the database here, so even a log-only send can't have finished: the
        // button must show the sending label.
        QVERIFY(tab.isSending());
        QCOMPARE(send->text(), QStringLiteral("Sending\u2026"));
        // Pressed from the keyboard, it keeps the focus while it sends.
        QVERIFY(send->hasFocus());
    }
    // A round trip through a gateway server can outlast QTRY's default wait, so this allows ten
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!tab.isSending(), 10000);
    QVERIFY(send->hasFocus());

    // Every row logs exactly one sms activity, whatever the outcome. It is outgoing and carries
    // the signed-in agent's name.
    QCOMPARE(remarksOf(f.activities(), QStringLiteral("sms")), QStringList{remarks});
    const CollectionActivity sms = f.activities().back();
    QCOMPARE(sms.direction, std::optional<QString>(QStringLiteral("out")));
    QCOMPARE(sms.agentName, std::optional<QString>(QStringLiteral("Ana Agent")));
    QCOMPARE(opened.bar().lastText(), bar);
    QCOMPARE(opened.bar().tone(), tone);
    QCOMPARE(gateways.requests(), requests);
    // After a send that went through, the button label is restored and the message box is cleared.
    // Refusals keep the text instead.
    QCOMPARE(test::child<QPushButton>(tab, QStringLiteral("sendSms"))->text(), QStringLiteral("Send SMS"));
    QVERIFY(test::child<QPlainTextEdit>(tab, QStringLiteral("smsMessage"))->toPlainText().isEmpty());
}

void TestAccountMessagingTabs::aBlockedSmsIsNeitherSentNorLogged_data()
{
    QTest::addColumn<bool>("doNotContact");
    QTest::addColumn<QTime>("at");
    QTest::addColumn<QString>("bar");
    // Do-not-contact blocks at any hour. Otherwise, at a time outside the 6 AM to 10 PM window and
    // without SMS consent, the text is blocked.
    QTest::newRow("do not contact") << true << QTime(9, 30) << "Blocked: Account is flagged Do-Not-Contact.";
    QTest::newRow("outside the window without SMS consent")
        << false << QTime(22, 0) << "Blocked: Outside call window (6 AM\u201310 PM). Not >15d past due and no consent.";
}

void TestAccountMessagingTabs::aBlockedSmsIsNeitherSentNorLogged()
{
    QFETCH(bool, doNotContact);
    QFETCH(QTime, at);
    QFETCH(QString, bar);
    // The fixture's clock is set to the row's time on the usual day, so the contact-window check
    // sees that hour.
    test::AccountDialogFixture f(QStringLiteral("agent"), QDateTime(test::kDialogNow.date(), at));
    Gateways gateways;
    f.storeMessaging(gateways.configFor(Gateway::T200));
    auto row = test::accountRow(QStringLiteral("Juan"));
    row.mobile = std::optional<QString>(kMobile);
    row.doNotContact = doNotContact;
    row.consentCall = true;  // a call would be allowed: the SMS consent is what counts
    Opened opened(f, f.addAccount(row));
    opened.dialog->showTab(AccountDetailDialog::Sms);
    SmsTab& tab = opened.dialog->smsTab();

    sendIsRefused(f, opened, gateways, bar);
    // A refused send leaves the button showing its normal label, not the sending one.
    QCOMPARE(test::child<QPushButton>(tab, QStringLiteral("sendSms"))->text(), QStringLiteral("Send SMS"));
}

void TestAccountMessagingTabs::anSmsTheUserMayNotSendIsNeitherSentNorLogged_data()
{
    QTest::addColumn<qint64>("clientId");
    QTest::addColumn<bool>("deactivated");
    QTest::addColumn<QString>("bar");
    // The first row uses an account of a client the signed-in user isn't assigned to; the second
    // deactivates the user after the dialog is open. Both are refused when Send is pressed, and
    // the bar names the reason.
    QTest::newRow("another client's account")
        << qint64(kAcme + 1) << false
        << "Error: Sending an SMS was refused: this account is not among the accounts you may work on.";
    QTest::newRow("a deactivated user") << kAcme << true
                                        << "Error: Sending an SMS was refused: your account has been deactivated.";
}

void TestAccountMessagingTabs::anSmsTheUserMayNotSendIsNeitherSentNorLogged()
{
    QFETCH(qint64, clientId);
    QFETCH(bool, deactivated);
    QFETCH(QString, bar);
    test::AccountDialogFixture f;
    Gateways gateways;
    f.storeMessaging(gateways.configFor(Gateway::T200));
    auto row = test::accountRow(QStringLiteral("Juan"));
    row.mobile = std::optional<QString>(kMobile);
    row.clientId = std::optional<qint64>(clientId);
    row.consentSms = true;
    Opened opened(f, f.addAccount(row));
    opened.dialog->showTab(AccountDetailDialog::Sms);
    // Taken away while the dialog was open: the session still names the user.
    if (deactivated) {
        // Clears the active flag of the user the session names, directly in the database, so only
        // the check made at send time can catch it.
        f.temp.run([](SqlConnection& c) {
            c.execute(QStringLiteral("UPDATE users SET is_active = 0 WHERE uuid = ?"), {QStringLiteral("agent-1")});
        });
    }

    sendIsRefused(f, opened, gateways, bar);
}

void TestAccountMessagingTabs::blanksAroundTheTextAreDropped()
{
    test::AccountDialogFixture f;
    Opened opened(f, accountWithMobile(f, kMobile));
    opened.dialog->showTab(AccountDetailDialog::Sms);
    SmsTab& tab = opened.dialog->smsTab();

    // Text of whitespace only is ignored and sending never starts. Blanks around real text are
    // trimmed before it is logged.
    sendSms(tab, QStringLiteral(" \n  "));
    QVERIFY(!tab.isSending());
    sendSms(tab, QStringLiteral("  Salamat po \n"));
    QTRY_VERIFY(!tab.isSending());
    QCOMPARE(remarksOf(f.activities(), QStringLiteral("sms")), QStringList{QStringLiteral("Salamat po")});
}

void TestAccountMessagingTabs::aFailingSettingsReadClearsSending()
{
    test::AccountDialogFixture f;
    // Reading the secure store fails, so the messaging settings can't be loaded. The send must
    // still end, show the store's error and keep the typed text, logging nothing.
    f.secrets.setFailing(test::MemorySecureStore::Operation::Read);
    Opened opened(f, accountWithMobile(f, kMobile));
    opened.dialog->showTab(AccountDetailDialog::Sms);
    SmsTab& tab = opened.dialog->smsTab();

    sendSms(tab, QStringLiteral("Pay today"));
    QTRY_VERIFY(!tab.isSending());
    QVERIFY(opened.bar().lastText().startsWith(QStringLiteral("Error: Simulated secure store failure")));
    QVERIFY(f.activities().empty());
    QCOMPARE(test::child<QPlainTextEdit>(tab, QStringLiteral("smsMessage"))->toPlainText(),
             QStringLiteral("Pay today"));
}

void TestAccountMessagingTabs::templatesReplaceTheText()
{
    test::AccountDialogFixture f;
    // Three sms templates: a global one, one for kAcme with a higher sort order, and one for
    // another client that must not be listed for this account.
    addTemplate(f, QStringLiteral("Global"), QStringLiteral("sms"), QStringLiteral("Hi <CH Name>, pay <Outstanding>."),
                std::nullopt, 0);
    addTemplate(f, QStringLiteral("Acme"), QStringLiteral("sms"), QStringLiteral("<Client> reminds you: <Date>."),
                kAcme, 5);
    addTemplate(f, QStringLiteral("Other client"), QStringLiteral("sms"), QStringLiteral("x"), 8, 0);
    Opened opened(f, accountWithMobile(f, kMobile));
    opened.dialog->showTab(AccountDetailDialog::Sms);
    SmsTab& tab = opened.dialog->smsTab();
    auto* picker = test::child<TemplatePicker>(tab, QStringLiteral("smsTemplates"));
    QTRY_VERIFY(picker->isVisibleTo(&tab));
    QComboBox& box = picker->box();
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.itemText(0), QStringLiteral("Acme"));  // the client's own first, whatever the sort order
    QCOMPARE(box.itemText(1), QStringLiteral("Global"));

    auto* message = test::child<QPlainTextEdit>(tab, QStringLiteral("smsMessage"));
    message->setPlainText(QStringLiteral("typed"));
    // Index 1 is the global template. Because the box already holds typed text, a confirm dialog
    // appears before anything is replaced.
    test::chooseItem(box, 1);
    // What was typed is replaced only once the user agrees.
    ConfirmDialog* confirm = test::shownChild<ConfirmDialog>(tab);
    QVERIFY(confirm);
    QCOMPARE(message->toPlainText(), QStringLiteral("typed"));
    QTest::mouseClick(&confirm->confirmButton(), Qt::LeftButton);
    // Placeholders are filled from the account: the name, and the outstanding 123456 centavos as
    // ₱1,234.56.
    QTRY_COMPARE(message->toPlainText(), QStringLiteral("Hi Juan dela Cruz, pay \u20B11,234.56."));
    test::chooseItem(box, 0);
    // This time no confirm appears and the text is replaced at once. The client placeholder takes
    // the account's client name, and the date one takes the fixture's day written in full.
    QCOMPARE(message->toPlainText(), QStringLiteral("Acme Bank reminds you: March 10, 2026."));
    // Each template is one step back.
    message->setFocus();
    // Two undos step back through both template replacements to the typed text, so each
    // replacement is a single undo step.
    QTest::keyClick(message, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(message, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(message->toPlainText(), QStringLiteral("typed"));
}

void TestAccountMessagingTabs::noTemplatesNoDropdown()
{
    test::AccountDialogFixture f;
    // Only a letter template exists, so the SMS picker stays hidden, yet text typed by hand still
    // sends.
    addTemplate(f, QStringLiteral("Letter"), QStringLiteral("letter"), QStringLiteral("x"), std::nullopt, 0);
    Opened opened(f, accountWithMobile(f, kMobile));
    opened.dialog->showTab(AccountDetailDialog::Sms);
    SmsTab& tab = opened.dialog->smsTab();
    test::drainDatabase(f.temp.db());  // the template list has been read and shown
    QVERIFY(!test::child<TemplatePicker>(tab, QStringLiteral("smsTemplates"))->isVisibleTo(&tab));
    sendSms(tab, QStringLiteral("Typed by hand"));
    QTRY_COMPARE(remarksOf(f.activities(), QStringLiteral("sms")), QStringList{QStringLiteral("Typed by hand")});
}

void TestAccountMessagingTabs::smsHistoryListsEverySend()
{
    test::AccountDialogFixture f;
    Gateways gateways;
    // Down means the connection is refused, so the send fails and is still logged.
    f.storeMessaging(gateways.configFor(Gateway::Down));
    const CollectionAccount account = accountWithMobile(f, kMobile);
    // An email activity for the same account is inserted before the dialog opens. The SMS history
    // ignores it, so the empty label shows at first and the only tile after sending is the SMS.
    auto email = test::activityRow(account.uuid, QStringLiteral("email"));
    test::insertRow(f.temp, email);
    Opened opened(f, account);
    opened.dialog->showTab(AccountDetailDialog::Sms);
    SmsTab& tab = opened.dialog->smsTab();
    const TileListView& list = test::child<MessageHistory>(tab, QStringLiteral("smsHistory"))->list();
    QCOMPARE(test::child<QLabel>(tab, QStringLiteral("noMessages"))->text(), QStringLiteral("No messages logged yet."));

    sendSms(tab, QStringLiteral("Pay today"));
    QTRY_VERIFY_WITH_TIMEOUT(!tab.isSending(), 10000);
    QTRY_COMPARE(list.tiles().rowCount(), 1);
    // The history model is refilled asynchronously, so the tile is read only after the row count
    // reaches one.
    const Tile& tile = list.tiles().rowAt(0);
    // A failed send is listed like any other, with the same green check.
    QCOMPARE(tile.icon, std::optional(LineIcon::Check));
    // The tile's first line holds the remarks, which start with FAILED and the reason, and the
    // trailing text names the agent.
    QVERIFY(tile.lines.front().text.startsWith(QStringLiteral("FAILED (")));
    QCOMPARE(tile.trailing, QStringLiteral("by Ana Agent"));
    QVERIFY(opened.bar().lastText().startsWith(QStringLiteral("Send failed: ")));
    QCOMPARE(opened.bar().tone(), Tone::Error);
}

void TestAccountMessagingTabs::emailIsLogged_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("remarks");
    // Subject and message are trimmed. The remarks are "Subject: ", the subject, a blank line and
    // the message. When both are blank, logging never starts and nothing is written.
    QTest::newRow("both") << " Notice "
                          << "Please pay."
                          << "Subject: Notice\n\nPlease pay.";
    QTest::newRow("subject only") << "Notice"
                                  << "  "
                                  << "Subject: Notice\n\n";
    QTest::newRow("message only") << ""
                                  << "Please pay."
                                  << "Subject: \n\nPlease pay.";
    QTest::newRow("neither: nothing") << " "
                                      << "\n"
                                      << "";
}

void TestAccountMessagingTabs::emailIsLogged()
{
    QFETCH(QString, subject);
    QFETCH(QString, message);
    QFETCH(QString, remarks);
    test::AccountDialogFixture f;
    Opened opened(f, accountWithMobile(f, kMobile));
    opened.dialog->showTab(AccountDetailDialog::Email);
    EmailTab& tab = opened.dialog->emailTab();
    // The account has no email, which the To label says, yet the email is still logged.
    QCOMPARE(test::child<QLabel>(tab, QStringLiteral("emailTo"))->text(), QStringLiteral("To: (no email on file)"));

    test::child<QLineEdit>(tab, QStringLiteral("emailSubject"))->setText(subject);
    test::child<QPlainTextEdit>(tab, QStringLiteral("emailMessage"))->setPlainText(message);
    QTest::mouseClick(test::child<QPushButton>(tab, QStringLiteral("logEmail")), Qt::LeftButton);

    if (remarks.isEmpty()) {
        // Blank input is turned down at once, so logging must not even have started.
        QVERIFY(!tab.isLogging());
        test::drainDatabase(f.temp.db());
        QVERIFY(f.activities().empty());
        return;
    }
    QTRY_COMPARE(remarksOf(f.activities(), QStringLiteral("email")), QStringList{remarks});
    QTRY_COMPARE(opened.bar().lastText(), QStringLiteral("Email logged to history."));
    QCOMPARE(opened.bar().tone(), Tone::Success);
    // After a successful log the subject field is cleared, ready for the next email.
    QVERIFY(test::child<QLineEdit>(tab, QStringLiteral("emailSubject"))->text().isEmpty());
    QCOMPARE(f.activities().back().direction, std::optional<QString>(QStringLiteral("out")));
}

void TestAccountMessagingTabs::emailTemplatesAreLettersInPlainText()
{
    test::AccountDialogFixture f;
    addTemplate(
        f, QStringLiteral("Final Demand"), QStringLiteral("letter"),
        QStringLiteral(R"([{"insert":"Dear <CH Name>,","attributes":{"bold":true}},{"insert":"\nPay now.\n"}])"),
        std::nullopt, 0);
    // A plain-text body keeps its surrounding spaces. With no client name on this account, the
    // client placeholder becomes a generic phrase.
    addTemplate(f, QStringLiteral("Acme letter"), QStringLiteral("letter"), QStringLiteral("  Plain <Client>  "), kAcme,
                3);
    // SMS templates must not appear in the letter picker.
    addTemplate(f, QStringLiteral("An SMS"), QStringLiteral("sms"), QStringLiteral("x"), std::nullopt, 0);
    auto row = test::accountRow(QStringLiteral("Juan dela Cruz"));
    row.clientId = std::optional<qint64>(kAcme);
    row.email = std::optional<QString>(QStringLiteral("juan@example.com"));
    Opened opened(f, f.addAccount(row));
    opened.dialog->showTab(AccountDetailDialog::Email);
    EmailTab& tab = opened.dialog->emailTab();
    QCOMPARE(test::child<QLabel>(tab, QStringLiteral("emailTo"))->text(), QStringLiteral("To: juan@example.com"));
    auto* picker = test::child<TemplatePicker>(tab, QStringLiteral("letterTemplates"));
    QTRY_COMPARE(picker->box().count(), 2);
    QCOMPARE(picker->box().itemText(0), QStringLiteral("Acme letter"));
    QCOMPARE(picker->box().itemText(1), QStringLiteral("Final Demand"));

    test::chooseItem(picker->box(), 1);
    // Choosing a letter sets the subject to the template's name and the message to its flattened
    // body.
    QCOMPARE(test::child<QLineEdit>(tab, QStringLiteral("emailSubject"))->text(), QStringLiteral("Final Demand"));
    QCOMPARE(test::child<QPlainTextEdit>(tab, QStringLiteral("emailMessage"))->toPlainText(),
             QStringLiteral("Dear Juan dela Cruz,\nPay now."));
    test::chooseItem(picker->box(), 0);
    QCOMPARE(test::child<QPlainTextEdit>(tab, QStringLiteral("emailMessage"))->toPlainText(),
             QStringLiteral("  Plain our client  "));
}

void TestAccountMessagingTabs::smsActionCopiesAFilledTemplate()
{
    test::AccountDialogFixture f;
    // The category is listed in the chooser as a second line under the name.
    addTemplate(f, QStringLiteral("Reminder"), QStringLiteral("sms"), QStringLiteral("Dear <CH Name>"), std::nullopt, 0,
                QStringLiteral("90 DPD"));
    addTemplate(f, QStringLiteral("Acme"), QStringLiteral("sms"), QStringLiteral("Balance <Outstanding>"), kAcme, 9);
    Opened opened(f, accountWithMobile(f, kMobile));
    const auto before = f.activities().size();
    // Emptied first, so any text found later can only have come from the copy button.
    QGuiApplication::clipboard()->clear();

    QTest::mouseClick(test::child<QPushButton>(*opened.dialog, QStringLiteral("smsAction")), Qt::LeftButton);
    TemplateChooserDialog* chooser = nullptr;
    QTRY_VERIFY((chooser = opened.dialog->findChild<TemplateChooserDialog*>()));
    // The chooser lists the client's template first, then the global one.
    QCOMPARE(chooser->list().tiles().rowCount(), 2);
    QCOMPARE(chooser->list().tiles().rowAt(0).accessibleText(), QStringLiteral("Acme"));
    QCOMPARE(chooser->list().tiles().rowAt(1).accessibleText(), QStringLiteral("Reminder\n90 DPD"));
    // Managing templates is disabled in the chooser for this user.
    QVERIFY(!test::child<QWidget>(*chooser, QStringLiteral("manageTemplates"))->isEnabled());
    const QModelIndex second = chooser->list().model()->index(1, 0);
    // Clicks the centre of the second tile, the global template, to open the copy dialog for it.
    QTest::mouseClick(chooser->list().viewport(), Qt::LeftButton, {}, chooser->list().visualRect(second).center());

    SmsCopyDialog* copy = nullptr;
    QTRY_VERIFY((copy = opened.dialog->findChild<SmsCopyDialog*>()));
    // The copy dialog is titled with the template's name and holds its filled text.
    QCOMPARE(copy->windowTitle(), QStringLiteral("Reminder"));
    QCOMPARE(copy->text(), QStringLiteral("Dear Juan dela Cruz"));
    QTest::mouseClick(test::child<QPushButton>(*copy, QStringLiteral("copyButton")), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Dear Juan dela Cruz"));
    QTRY_COMPARE(opened.bar().lastText(), QStringLiteral("Copied to clipboard."));
    // Copying a template logs no activity, so the count is unchanged.
    QCOMPARE(f.activities().size(), before);
}

void TestAccountMessagingTabs::smsActionWithoutTemplatesSaysSo()
{
    test::AccountDialogFixture f;
    Opened opened(f, accountWithMobile(f, kMobile));
    // With no SMS templates, the action shows a warning in the bar and opens no chooser.
    QTest::mouseClick(test::child<QPushButton>(*opened.dialog, QStringLiteral("smsAction")), Qt::LeftButton);
    QTRY_COMPARE(opened.bar().lastText(), QStringLiteral("No SMS templates saved yet."));
    QCOMPARE(opened.bar().tone(), Tone::Warning);
    QVERIFY(!opened.dialog->findChild<TemplateChooserDialog*>());
}

QTEST_MAIN(TestAccountMessagingTabs)
#include "tst_account_messaging_tabs.moc"
