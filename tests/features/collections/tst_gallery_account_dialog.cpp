/*
 * Renders the collections account dialogs into named gallery screenshots under the light theme,
 * with one slot per group of dialogs. Each slot builds an AccountDialogFixture and adds the fully
 * populated account from fullAccount. Where a dialog reads history, addHistory also seeds
 * activities, visits, a trace, an arrangement and templates. Dialogs are then moved into states by
 * clicking named children, filling fields or switching tabs, and shoot saves each state. Where a
 * dialog loads through a provider, test::settled is called on that provider before the shot, so
 * the capture comes after the load.
 */
#include "app/theme_installer.h"
#include "core/compliance/compliance_config.h"
#include "features/collections/account/account_detail_dialog.h"
#include "features/collections/account/details_tab.h"
#include "features/collections/account/full_record.h"
#include "features/collections/actions/arrangement_dialog.h"
#include "features/collections/actions/endorse_dialog.h"
#include "features/collections/actions/field_dialog.h"
#include "features/collections/actions/log_activity_dialog.h"
#include "features/collections/actions/record_payment_dialog.h"
#include "features/collections/actions/sms_copy_dialog.h"
#include "features/collections/actions/template_chooser_dialog.h"
#include "features/collections/actions/tracker_fields_dialog.h"
#include "features/collections/state/account_detail_providers.h"
#include "features/common/busy_button.h"
#include "features/common/date_line.h"
#include "features/common/message_bar.h"
#include "features/common/pill.h"
#include "support/collections_rows.h"
#include "support/provider_await.h"
#include "support/ui/account_dialog_fixture.h"
#include "support/ui/gallery.h"
#include "support/ui/user_input.h"
#include "support/ui/widget_lookup.h"
#include "tables/field_visits_table.h"
#include "tables/message_templates_table.h"
#include "tables/payment_arrangements_table.h"
#include "tables/skiptrace_logs_table.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace virav;

namespace {

// Builds an account row with every optional field set, so each detail section has something to
// show. The aging buckets add up to the past due: 2,000,000 + 3,500,000 + 4,300,000 + 0 =
// 9,800,000 cents. The outstanding 18,745,050 cents match the 187450.50 OB in the raw record.
CollectionAccountsCompanion fullAccount()
{
    auto row = test::accountRow(QStringLiteral("Maria Theresa Villanueva-Santos"));
    row.accountNo = std::optional<QString>(QStringLiteral("4539-0012-7781"));
    row.cardNo = std::optional<QString>(QStringLiteral("5210 **** **** 4412"));
    row.client = std::optional<QString>(QStringLiteral("Acme Bank"));
    row.clientId = std::optional<qint64>(1);
    row.collector = std::optional<QString>(QStringLiteral("R. Cruz"));
    row.outstandingCents = 18745050;
    row.currDueCents = 1200000;
    row.pastDueCents = 9800000;
    // 450,000 cents is the 4,500.00 that the SMS activity seeded by addHistory asks for.
    row.minDueCents = 450000;
    row.creditLimitCents = 25000000;
    row.grandTotalCents = 19000000;
    row.due30Cents = 2000000;
    row.due60Cents = 3500000;
    row.due90Cents = 4300000;
    row.due120Cents = 0;
    row.agingDays = 87;
    row.dpdBucket = QStringLiteral("90");
    row.paymentDueDate = std::optional<QDateTime>(QDateTime(QDate(2026, 2, 15), QTime(0, 0)));
    // detailDialogTabs registers this same uuid through addAgent before opening the dialog.
    row.assignedTo = std::optional<QString>(QStringLiteral("u-ben"));
    row.assignedName = std::optional<QString>(QStringLiteral("Ben Reyes"));
    row.status = QStringLiteral("ptp");
    // 500,000 cents is the 5,000 promise that the call activity and the arrangement amount in
    // addHistory repeat.
    row.ptpAmountCents = std::optional<qint64>(500000);
    row.ptpDate = std::optional<QDateTime>(QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
    row.nextFollowUp = std::optional<QDateTime>(QDateTime(QDate(2026, 3, 9), QTime(0, 0)));
    row.endorsedTeam = std::optional<QString>(QStringLiteral("field"));
    row.mobile = std::optional<QString>(QStringLiteral("0917 123 4567"));
    row.homeNumber = std::optional<QString>(QStringLiteral("(02) 8123 4567"));
    row.email = std::optional<QString>(QStringLiteral("mtvsantos@example.com"));
    row.address = std::optional<QString>(
        QStringLiteral("Unit 12B, Tower 2, The Residences, 123 Ayala Avenue, Barangay San Lorenzo, Makati City 1223"));
    row.area = std::optional<QString>(QStringLiteral("Makati"));
    row.employerName = std::optional<QString>(QStringLiteral("Globe Trading Corp."));
    row.campaign = std::optional<QString>(QStringLiteral("Q1 Recovery"));
    row.level = std::optional<QString>(QStringLiteral("Final Demand"));
    row.plusObCents = 250075;
    row.statusField = std::optional<QString>(QStringLiteral("Under nego"));
    row.statusDate = std::optional<QDateTime>(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    row.attempts = 4;
    row.consentCall = true;
    // The raw record is stored as a single JSON string, apart from the typed fields above.
    row.rawData = std::optional<QString>(QStringLiteral(
        R"({"CH NAME":"MARIA THERESA VILLANUEVA-SANTOS","ACCT NO":"4539-0012-7781","OB":"187450.50",)"
        R"("MOBILE":"09171234567","ADDRESS":"Unit 12B, Tower 2, Makati City","PLACEMENT":"2025-11-03"})"));
    return row;
}

// Seeds history for the account: four activities of different kinds, a completed and a scheduled
// field visit, one skiptrace log, one signed arrangement and three message templates. Every row
// points at the given account's uuid and is written into the fixture's temporary database through
// test::insertRow.
void addHistory(test::AccountDialogFixture& f, const CollectionAccount& account)
{
    // A call that ends in a promise to pay, with remarks long enough to wrap and a follow-up one
    // day before the promised date.
    auto call = test::activityRow(account.uuid, QStringLiteral("call"));
    call.disposition = std::optional<QString>(QStringLiteral("ptp"));
    call.ptpAmountCents = std::optional<qint64>(500000);
    call.ptpDate = std::optional<QDateTime>(QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
    call.remarks = std::optional<QString>(
        QStringLiteral("Debtor agreed to pay 5,000 on the 20th after payday; asked us not to call her office line."));
    call.followUpDate = std::optional<QDateTime>(QDateTime(QDate(2026, 3, 19), QTime(0, 0)));
    call.agentName = std::optional<QString>(QStringLiteral("Ana Agent"));
    call.occurredAt = QDateTime(QDate(2026, 3, 9), QTime(14, 5));
    test::insertRow(f.temp, call);
    // An earlier promise marked as kept and credited to a second agent, so the history mixes
    // agents and outcomes.
    auto kept = test::activityRow(account.uuid, QStringLiteral("ptp"));
    kept.ptpAmountCents = std::optional<qint64>(300000);
    kept.ptpKept = std::optional<bool>(true);
    kept.agentName = std::optional<QString>(QStringLiteral("Ben Reyes"));
    kept.occurredAt = QDateTime(QDate(2026, 2, 20), QTime(10, 0));
    test::insertRow(f.temp, kept);
    // An outbound SMS whose remarks carry the message text, giving the history a direction-tagged
    // entry.
    auto sms = test::activityRow(account.uuid, QStringLiteral("sms"));
    sms.remarks =
        std::optional<QString>(QStringLiteral("SENT #9001 Dear Maria, kindly remit your payment of ₱4,500.00."));
    sms.direction = std::optional<QString>(QStringLiteral("out"));
    sms.agentName = std::optional<QString>(QStringLiteral("Ana Agent"));
    sms.occurredAt = QDateTime(QDate(2026, 3, 8), QTime(9, 15));
    test::insertRow(f.temp, sms);
    // A note with only its time set here, leaving the optional fields unset.
    auto note = test::activityRow(account.uuid, QStringLiteral("note"));
    note.occurredAt = QDateTime(QDate(2026, 2, 1), QTime(8, 0));
    test::insertRow(f.temp, note);

    // One visit is completed with a signed promise and the next is only scheduled, so both visit
    // states exist.
    auto visit = FieldVisitsCompanion::insert(QStringLiteral("v1"), account.uuid);
    visit.disposition = std::optional<QString>(QStringLiteral("ptp"));
    visit.status = QStringLiteral("completed");
    visit.area = std::optional<QString>(QStringLiteral("Makati"));
    visit.result = std::optional<QString>(QStringLiteral("Met the debtor at home; signed a promise to pay."));
    visit.signedPtp = true;
    visit.visitedAt = std::optional<QDateTime>(QDateTime(QDate(2026, 3, 5), QTime(15, 0)));
    test::insertRow(f.temp, visit);
    auto planned = FieldVisitsCompanion::insert(QStringLiteral("v2"), account.uuid);
    planned.area = std::optional<QString>(QStringLiteral("Makati"));
    planned.scheduledDate = std::optional<QDateTime>(QDateTime(QDate(2026, 3, 25), QTime(0, 0)));
    test::insertRow(f.temp, planned);
    auto trace = SkiptraceLogsCompanion::insert(QStringLiteral("s1"), account.uuid);
    trace.foundContact = std::optional<QString>(QStringLiteral("0918 765 4321"));
    trace.source = std::optional<QString>(QStringLiteral("barangay"));
    test::insertRow(f.temp, trace);

    auto arrangement = PaymentArrangementsCompanion::insert(QStringLiteral("a1"), account.uuid);
    arrangement.amountCents = 500000;
    arrangement.schedule = std::optional<QString>(QStringLiteral("₱5,000/month x 6"));
    arrangement.status = QStringLiteral("signed");
    arrangement.isSigned = true;
    test::insertRow(f.temp, arrangement);

    // Three templates: an SMS tied to client 1, which is fullAccount's clientId, a general SMS
    // with no client, and a letter. Each uuid is the name plus "-uuid". SMS templates get the
    // Payment category and the letter gets 180 DPD.
    for (const auto& [name, kind, client, body] :
         std::vector<std::tuple<QString, QString, std::optional<qint64>, QString>>{
             {QStringLiteral("Acme payment reminder"), QStringLiteral("sms"), 1,
              QStringLiteral("Dear <CH Name>, kindly remit <Min Due> to <Client> by <Date>.")},
             {QStringLiteral("Reminder 1"), QStringLiteral("sms"), std::nullopt, QStringLiteral("Dear <CH Name>")},
             {QStringLiteral("Final Demand Letter"), QStringLiteral("letter"), std::nullopt,
              QStringLiteral("FINAL DEMAND for <Outstanding>.")}}) {
        auto row = MessageTemplatesCompanion::insert(name + QStringLiteral("-uuid"), name, body);
        row.type = kind;
        row.clientId = client;
        row.category = std::optional<QString>(kind == u"sms" ? QStringLiteral("Payment") : QStringLiteral("180 DPD"));
        test::insertRow(f.temp, row);
    }
}

// Saves the widget as a gallery image under name and passes size through unchanged, which is an
// empty QSize by default.
void shoot(QWidget& widget, const QString& name, QSize size = {})
{
    QVERIFY(test::saveGalleryShot(widget, name, size));
}

}  // namespace

class TestGalleryAccountDialog : public QObject {
    Q_OBJECT

private slots:
    // Applies the light theme once, before any slot runs, so every shot uses the same palette.
    void initTestCase() { ThemeInstaller::apply(*qApp, AppTheme::light()); }
    void detailDialogTabs();
    void detailDialogSmallWindow();
    void logActionDialog();
    void fieldDialog();
    void paymentArrangementEndorsementTracker();
    void chooserAndCopy();
};

// Shoots the details tab, then the same tab with the full record expanded and scrolled to its end.
// It then shoots five other tabs and, last, a success message on the bar.
void TestGalleryAccountDialog::detailDialogTabs()
{
    test::AccountDialogFixture f;
    f.addAgent(QStringLiteral("u-ben"), QStringLiteral("Ben Reyes"));
    const CollectionAccount account = f.addAccount(fullAccount());
    addHistory(f, account);
    // The dialog is parented to a 1280 by 800 window. detailDialogSmallWindow repeats this at 700
    // by 700.
    QWidget window;
    window.resize(1280, 800);
    AccountDetailDialog dialog(f.container, account, &window);
    // The single-account provider is settled before the first shot, so the details are captured
    // after they load.
    test::settled(f.container, singleAccountProvider(account.uuid));
    shoot(dialog, QStringLiteral("account_dialog_details"));
    test::child<QToolButton>(dialog.detailsTab(), QStringLiteral("fullRecordToggle"))->click();
    // Layouts settle after the toggle before the scroll range is read, so maximum reflects the
    // expanded record.
    test::settleLayouts();
    QScrollBar* scroll = dialog.detailsTab().findChild<QScrollArea*>()->verticalScrollBar();
    // Scrolling to the maximum brings the end of the expanded record into the shot.
    scroll->setValue(scroll->maximum());
    shoot(dialog, QStringLiteral("account_dialog_details_full_record"));
    const std::vector<std::pair<AccountDetailDialog::Tab, QString>> tabs{
        {AccountDetailDialog::Dpd, QStringLiteral("account_dialog_dpd")},
        {AccountDetailDialog::Sms, QStringLiteral("account_dialog_sms")},
        {AccountDetailDialog::Email, QStringLiteral("account_dialog_email")},
        {AccountDetailDialog::FieldVisit, QStringLiteral("account_dialog_field_visits")},
        {AccountDetailDialog::History, QStringLiteral("account_dialog_history")}};
    // Each tab is shown and shot in turn on the same dialog instance.
    for (const auto& [tab, name] : tabs) {
        dialog.showTab(tab);
        shoot(dialog, name);
    }
    dialog.messageBar().success(QStringLiteral("SMS sent via gateway."));
    shoot(dialog, QStringLiteral("account_dialog_message_bar"));
}

// Opens the dialog in a 700 by 700 window for an agent session, with a bare account and no
// history, to capture the empty states in a cramped host.
void TestGalleryAccountDialog::detailDialogSmallWindow()
{
    test::AccountDialogFixture f(QStringLiteral("agent"));
    auto row = test::accountRow(QStringLiteral("Ben"));
    const CollectionAccount account = f.addAccount(row);
    QWidget window;
    window.resize(700, 700);
    AccountDetailDialog dialog(f.container, account, &window);
    test::settled(f.container, singleAccountProvider(account.uuid));
    shoot(dialog, QStringLiteral("account_dialog_small_empty"));
    dialog.showTab(AccountDetailDialog::History);
    shoot(dialog, QStringLiteral("account_dialog_small_history_empty"));
}

// Shoots the log-action form in four states: as it starts, filled in as an inbound promise, with a
// refused amount, and for a do-not-contact account.
void TestGalleryAccountDialog::logActionDialog()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = f.addAccount(fullAccount());
    {
        LogActivityDialog dialog(f.container, account);
        // QTRY_VERIFY polls until check() has a value or the timeout passes, so the first shot
        // waits for that check.
        QTRY_VERIFY(dialog.check().has_value());
        shoot(dialog, QStringLiteral("log_action_call"));
        test::chooseData(*test::child<QComboBox>(dialog, QStringLiteral("actionType")), QStringLiteral("ptp"));
        test::child<Chip>(dialog, QStringLiteral("inbound"))->click();
        test::child<QLineEdit>(dialog, QStringLiteral("ptpAmount"))->setText(QStringLiteral("5,000"));
        test::child<DateLine>(dialog, QStringLiteral("ptpDate"))->setDate(QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
        test::child<DateLine>(dialog, QStringLiteral("followUp"))->setDate(QDateTime(QDate(2026, 3, 19), QTime(0, 0)));
        shoot(dialog, QStringLiteral("log_action_promise_inbound"));
        // An amount that does not read is refused under its field, which has the focus.
        test::child<QLineEdit>(dialog, QStringLiteral("ptpAmount"))->setText(QStringLiteral("12x"));
        // After submitting through the primary button, a non-empty message bar text is taken as
        // the sign that the refusal is shown.
        QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog.messageBar().text().isEmpty());
        shoot(dialog, QStringLiteral("log_action_promise_amount_refused"));
    }
    // A second account is flagged do-not-contact. Its blocked message is put on the bar directly
    // before the shot.
    auto row = test::accountRow(QStringLiteral("Juan dela Cruz"));
    row.doNotContact = true;
    LogActivityDialog blocked(f.container, f.addAccount(row));
    QTRY_VERIFY(blocked.check().has_value());
    blocked.messageBar().showMessage(QStringLiteral("Blocked: Account is flagged Do-Not-Contact."),
                                     MessageBar::Tone::Error);
    shoot(blocked, QStringLiteral("log_action_blocked"));
}

// Shoots the field dialog in record mode, then in schedule mode with a date, then on its second
// tab after the skiptrace provider settles.
void TestGalleryAccountDialog::fieldDialog()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = f.addAccount(fullAccount());
    addHistory(f, account);
    FieldDialog dialog(f.container, account);
    test::settled(f.container, accountVisitsProvider(account.uuid));
    shoot(dialog, QStringLiteral("field_dialog_record"));
    test::child<Chip>(dialog, QStringLiteral("scheduleMode"))->click();
    test::child<DateLine>(dialog, QStringLiteral("scheduleDate"))->setDate(QDateTime(QDate(2026, 3, 25), QTime(0, 0)));
    shoot(dialog, QStringLiteral("field_dialog_schedule"));
    // Index 1 is the tab shot as skiptrace. Its provider is settled only after the switch.
    test::child<QTabWidget>(dialog, QStringLiteral("fieldTabs"))->setCurrentIndex(1);
    test::settled(f.container, accountSkiptracesProvider(account.uuid));
    shoot(dialog, QStringLiteral("field_dialog_skiptrace"));
}

// Covers the payment, arrangement, endorsement and tracker dialogs. Each lives in its own block,
// so it is destroyed before the next one is built.
void TestGalleryAccountDialog::paymentArrangementEndorsementTracker()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = f.addAccount(fullAccount());
    addHistory(f, account);
    {
        RecordPaymentDialog dialog(f.container, account);
        shoot(dialog, QStringLiteral("payment_dialog"));
        // Submitting with the amount untouched gives the invalid-amount state.
        QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
        shoot(dialog, QStringLiteral("payment_dialog_invalid_amount"));
    }
    {
        // Reads the latest arrangement for the account, which here is the signed one from
        // addHistory, and hands it to the dialog as the current one.
        const auto latest = test::settled(f.container, latestArrangementProvider(account.uuid));
        ArrangementDialog dialog(f.container, account, latest);
        shoot(dialog, QStringLiteral("arrangement_dialog_with_current"));
    }
    {
        // std::nullopt means there is no existing arrangement, which gives the new-arrangement
        // layout.
        ArrangementDialog dialog(f.container, account, std::nullopt);
        shoot(dialog, QStringLiteral("arrangement_dialog_new"));
    }
    {
        EndorseDialog dialog(f.container, account);
        shoot(dialog, QStringLiteral("endorse_dialog"));
    }
    {
        TrackerFieldsDialog dialog(f.container, account);
        shoot(dialog, QStringLiteral("tracker_dialog"));
        // A negative discount followed by submit captures how the dialog refuses it.
        test::child<QLineEdit>(dialog, QStringLiteral("discount"))->setText(QStringLiteral("-500"));
        QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
        shoot(dialog, QStringLiteral("tracker_dialog_negative_discount"));
    }
}

// Shoots the template chooser with three templates, the second one without a category. Then it
// shoots the copy dialog with a long SMS body that must wrap.
void TestGalleryAccountDialog::chooserAndCopy()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = f.addAccount(fullAccount());
    addHistory(f, account);
    std::vector<MessageTemplate> templates;
    for (int i = 0; i < 3; ++i) {
        MessageTemplate messageTemplate;
        messageTemplate.name = QStringLiteral("Reminder %1").arg(i + 1);
        // Only i == 1 skips the category, so Reminder 2 shows how a template without a category is
        // listed.
        if (i != 1)
            messageTemplate.category = QStringLiteral("90 DPD");
        templates.push_back(messageTemplate);
    }
    TemplateChooserDialog chooser(templates);
    shoot(chooser, QStringLiteral("template_chooser"));
    SmsCopyDialog copy(QStringLiteral("Reminder 2 - Payment"),
                       QStringLiteral("Dear Maria Theresa Villanueva-Santos, kindly remit your payment of ₱4,500.00 "
                                      "by March 10, 2026 to avoid additional charges. Inform us after paying so we "
                                      "can update our records. Thank you."));
    shoot(copy, QStringLiteral("sms_copy_dialog"));
}

QTEST_MAIN(TestGalleryAccountDialog)
#include "tst_gallery_account_dialog.moc"
