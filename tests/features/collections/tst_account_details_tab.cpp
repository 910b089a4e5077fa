/*
 * Tests the account detail dialog's Details tab against a temporary database driven through
 * test::AccountDialogFixture. Each test builds account rows, opens the dialog on one of them, then
 * reads the tab's rows and controls by object name. Some tests write to the database behind the
 * dialog's back and use QTRY macros to wait for the tab to re-read and refill. Other tests click
 * the controls and check the stored row and the audit log that the write leaves behind. Two static
 * helpers, FullRecord::rowsFor and DetailsTab::arrangementLook, are checked directly with
 * data-driven rows.
 */
#include "features/collections/account/account_detail_dialog.h"
#include "features/collections/account/details_tab.h"
#include "features/collections/account/full_record.h"
#include "features/collections/account/status_chip.h"
#include "features/collections/actions/arrangement_dialog.h"
#include "features/collections/actions/tracker_fields_dialog.h"
#include "features/collections/state/account_detail_providers.h"
#include "features/common/busy_button.h"
#include "features/common/icon_pill.h"
#include "features/common/message_bar.h"
#include "features/common/pill.h"
#include "support/audit_log_reader.h"
#include "support/collections_rows.h"
#include "support/provider_await.h"
#include "support/sql_statement_log.h"
#include "support/ui/account_dialog_fixture.h"
#include "support/ui/user_input.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "tables/client_field_configs_table.h"
#include "tables/payment_arrangements_table.h"

#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace virav;

// QTest::addColumn and QFETCH need every column type known to the meta-type system, so each value
// type the _data slots use is declared here.
Q_DECLARE_METATYPE(CollectionAccountsCompanion)
Q_DECLARE_METATYPE(RecordRows)
Q_DECLARE_METATYPE(std::optional<PaymentArrangement>)
using VisibleFields = std::optional<std::vector<VisibleField>>;
// The alias gives the optional vector one plain name for the macro and for QFETCH.
Q_DECLARE_METATYPE(VisibleFields)

namespace {

// The expected colours in arrangementLook_data come from the light theme, so those rows pass only
// while arrangementLook returns the same light-theme values.
const AppTheme kTheme = AppTheme::light();

// Owns one open dialog for the length of a test; the dialog is destroyed when the test function
// returns.
struct Opened {
    std::unique_ptr<AccountDetailDialog> dialog;

    // The fixture opens the dialog on the given account and hands ownership to the unique_ptr.
    Opened(test::AccountDialogFixture& f, const CollectionAccount& account) : dialog(f.openDetailDialog(account)) {}
    // Most lookups go through the Details tab, not the whole dialog, so a name used elsewhere in
    // the dialog cannot match by mistake.
    DetailsTab& tab() const { return dialog->detailsTab(); }
    template <class W>
    W* get(const QString& name) const
    {
        // Finds a child widget of type W with the given object name under the tab.
        return test::child<W>(tab(), name);
    }
};

// Adds one client_field_configs row, which tells the full record which raw field to show, under
// what label and in what place.
void configureField(test::AccountDialogFixture& f, qint64 clientId, const QString& key, const QString& label,
                    bool visible, int order)
{
    // The row starts from the client id and the raw field key; the label, visibility and order are
    // then set on it before it is inserted.
    auto row = ClientFieldConfigsCompanion::insert(clientId, key);
    row.label = std::optional<QString>(label);
    row.visible = visible;
    row.sortOrder = order;
    // The insert goes to the fixture's temporary database, where an open dialog sees it on its
    // next re-read.
    test::insertRow(f.temp, row);
}

}  // namespace

// Each private slot is one test case; a slot ending in _data supplies the rows for the slot of the
// same name without the suffix.
class TestAccountDetailsTab : public QObject {
    Q_OBJECT

private slots:
    void dpdBreakdownOnlyWithOlderBuckets_data();
    void dpdBreakdownOnlyWithOlderBuckets();
    void rowsShownWhenPresent();
    void aRowComesAndGoesWithItsValue();
    void aWrappedValueIsMeasuredAgainWhenItChanges();
    void aValueIsSelectedWithTheMouse_data();
    void aValueIsSelectedWithTheMouse();
    void fullRecordRows_data();
    void fullRecordRows();
    void fullRecordFollowsTheClientsConfiguration();
    void assignment();
    void anAgentSeesTheAssigneeOnly();
    void consentAndDoNotContact();
    void aStatusChangeNamesTheUserAndIsAudited();
    void refillingOnRefreshWritesNothing();
    void aFailedToggleGoesBack();
    void arrangementLook_data();
    void arrangementLook();
    void arrangementAndTrackerOpenTheirDialogs();
};

// Builds one row whose only debt is current and one row with a single cent in an older bucket.
void TestAccountDetailsTab::dpdBreakdownOnlyWithOlderBuckets_data()
{
    QTest::addColumn<CollectionAccountsCompanion>("row");
    QTest::addColumn<QString>("breakdown");
    auto current = test::accountRow(QStringLiteral("Juan"));
    current.currDueCents = 50000;
    QTest::newRow("only current") << current << QString();
    auto older = current;
    // One cent in the 120 bucket is enough to bring the breakdown in, and then all six buckets are
    // listed, with the empty ones at zero.
    older.due120Cents = 1;
    QTest::newRow("one older bucket lists all six")
        << older
        << QStringLiteral("30: \u20B10.00  \u00B7  60: \u20B10.00  \u00B7  90: \u20B10.00\n"
                          "120: \u20B10.01  \u00B7  150: \u20B10.00  \u00B7  180: \u20B10.00");
}

// An empty expected breakdown means the row must be absent, so it maps to nullopt rather than to
// an empty string.
void TestAccountDetailsTab::dpdBreakdownOnlyWithOlderBuckets()
{
    QFETCH(CollectionAccountsCompanion, row);
    QFETCH(QString, breakdown);
    test::AccountDialogFixture f;
    Opened o(f, f.addAccount(row));
    const auto shown = o.tab().rowText(QStringLiteral("dpdBreakdown"));
    QCOMPARE(shown, breakdown.isEmpty() ? std::nullopt : std::optional(breakdown));
}

// Checks which rows always show and which show only when their value is present.
void TestAccountDetailsTab::rowsShownWhenPresent()
{
    test::AccountDialogFixture f;
    auto row = test::accountRow(QStringLiteral("Juan"));
    row.agingDays = 45;
    row.dpdBucket = QStringLiteral("60");
    row.collector = std::optional<QString>(QString());  // present though empty: its row shows
    row.mobile = std::optional<QString>(QStringLiteral("0917 123 4567"));
    row.plusObCents = 250075;
    row.fieldDate = std::optional<QDateTime>(QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    Opened o(f, f.addAccount(row));
    const DetailsTab& tab = o.tab();

    // Campaign, status date, account number and email show a dash when they have no value; client
    // and phone have no row at all.
    QCOMPARE(tab.rowText(QStringLiteral("campaign")), std::optional<QString>(QStringLiteral("\u2014")));
    // 250075 cents is formatted as 2,500.75 with a currency sign and a thousands separator.
    QCOMPARE(tab.rowText(QStringLiteral("plusOb")), std::optional<QString>(QStringLiteral("\u20B12,500.75")));
    QCOMPARE(tab.rowText(QStringLiteral("fieldDate")), std::optional<QString>(QStringLiteral("Feb 1, 2026")));
    QCOMPARE(tab.rowText(QStringLiteral("statusDate")), std::optional<QString>(QStringLiteral("\u2014")));
    QCOMPARE(tab.rowText(QStringLiteral("accountNo")), std::optional<QString>(QStringLiteral("\u2014")));
    QCOMPARE(tab.rowText(QStringLiteral("client")), std::nullopt);
    QCOMPARE(tab.rowText(QStringLiteral("collector")), std::optional<QString>(QString()));
    // The aging row joins the day count and the DPD bucket: 45 and "60" give "45 days (60 DPD)".
    QCOMPARE(tab.rowText(QStringLiteral("aging")), std::optional<QString>(QStringLiteral("45 days (60 DPD)")));
    QCOMPARE(tab.rowText(QStringLiteral("mobile")), std::optional<QString>(QStringLiteral("0917 123 4567")));
    QCOMPARE(tab.rowText(QStringLiteral("phone")), std::nullopt);
    QCOMPARE(tab.rowText(QStringLiteral("email")), std::optional<QString>(QStringLiteral("\u2014")));
    // With no attempts made, the label still shows a count of zero.
    QCOMPARE(o.get<QLabel>(QStringLiteral("attempts"))->text(), QStringLiteral("Attempts: 0"));
}

void TestAccountDetailsTab::aRowComesAndGoesWithItsValue()
{
    test::AccountDialogFixture f;
    auto row = test::accountRow(QStringLiteral("Juan"));
    row.mobile = std::optional<QString>(QStringLiteral("0917 123 4567"));
    row.email = std::optional<QString>(QStringLiteral("juan@example.com"));
    const CollectionAccount account = f.addAccount(row);
    Opened o(f, account);
    // The dialog must be shown so that isVisible and the label positions below mean something.
    o.dialog->show();
    QCOMPARE(o.tab().rowText(QStringLiteral("phone")), std::nullopt);

    // A phone number arrives with a re-read: its row shows, in its place between Mobile and Email.
    f.temp.run([id = account.id](SqlConnection& c) {
        // The write goes straight to the table, and the QTRY below waits for the dialog's re-read
        // to pick it up.
        c.execute(QStringLiteral("UPDATE collection_accounts SET phone = '(02) 8123 4567' WHERE id = ?"), {id});
    });
    QTRY_COMPARE(o.tab().rowText(QStringLiteral("phone")), std::optional<QString>(QStringLiteral("(02) 8123 4567")));
    QTRY_VERIFY(o.get<QLabel>(QStringLiteral("phone"))->isVisible());
    // Posted layout requests are flushed so that y() gives the position after the new row has been
    // laid out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int mobileTop = o.get<QLabel>(QStringLiteral("mobile"))->y();
    const int phoneTop = o.get<QLabel>(QStringLiteral("phone"))->y();
    const int emailTop = o.get<QLabel>(QStringLiteral("email"))->y();
    // On failure the message prints the three tops, so the wrong order can be seen.
    QVERIFY2(mobileTop < phoneTop && phoneTop < emailTop,
             qPrintable(QStringLiteral("%1 %2 %3").arg(mobileTop).arg(phoneTop).arg(emailTop)));

    // And goes again when the number is removed.
    f.temp.run([id = account.id](SqlConnection& c) {
        // Setting the column back to NULL must take the row away again, not leave an empty one.
        c.execute(QStringLiteral("UPDATE collection_accounts SET phone = NULL WHERE id = ?"), {id});
    });
    QTRY_COMPARE(o.tab().rowText(QStringLiteral("phone")), std::nullopt);
}

void TestAccountDetailsTab::aWrappedValueIsMeasuredAgainWhenItChanges()
{
    test::AccountDialogFixture f;
    auto row = test::accountRow(QStringLiteral("Juan"));
    row.address = std::optional<QString>(QStringLiteral("Makati"));
    const CollectionAccount account = f.addAccount(row);
    Opened o(f, account);
    o.dialog->show();
    auto* address = o.get<QLabel>(QStringLiteral("address"));
    QTRY_VERIFY(address->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int width = address->width();
    // The short address fits on one line, and the label's height must already match that
    // measurement.
    const int oneLine = address->heightForWidth(width);
    QCOMPARE(address->height(), oneLine);

    // A long address arrives with a re-read: the value takes the lines it now needs.
    const QString longAddress = QStringLiteral("Unit 12, Tower 3, Ayala Avenue corner Paseo de Roxas, ").repeated(6);
    f.temp.run([id = account.id, longAddress](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE collection_accounts SET address = ? WHERE id = ?"), {longAddress, id});
    });
    QTRY_COMPARE(o.tab().rowText(QStringLiteral("address")), std::optional<QString>(longAddress));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A second label with the same text role, plain format and word wrap serves as a reference:
    // its heightForWidth is what the real label should report for the new text.
    QLabel alike(address->parentWidget());
    alike.setProperty(AppTheme::kTextRoleProperty, address->property(AppTheme::kTextRoleProperty));
    alike.setTextFormat(Qt::PlainText);
    alike.setWordWrap(true);
    alike.setText(longAddress);
    // Polishing applies the style, and so the font, before the reference label is measured.
    alike.ensurePolished();
    QCOMPARE(address->heightForWidth(width), alike.heightForWidth(width));
    QVERIFY(address->heightForWidth(width) > oneLine);
    // The height is set by layout, which may lag behind the text, so it is awaited and not
    // compared once.
    QTRY_COMPARE(address->height(), address->heightForWidth(address->width()));
}

void TestAccountDetailsTab::aValueIsSelectedWithTheMouse_data()
{
    QTest::addColumn<bool>("pointerEntersFirst");
    QTest::newRow("the pointer moves onto the value") << true;
    // The value appeared under a resting pointer: the press alone starts the selection.
    QTest::newRow("a press with no move before it") << false;
}

// Drags across the mobile value and expects the whole number to be selected, with or without an
// enter event first.
void TestAccountDetailsTab::aValueIsSelectedWithTheMouse()
{
    QFETCH(bool, pointerEntersFirst);
    test::AccountDialogFixture f;
    auto row = test::accountRow(QStringLiteral("Juan"));
    row.mobile = std::optional<QString>(QStringLiteral("0917 123 4567"));
    Opened o(f, f.addAccount(row));
    o.dialog->show();
    auto* mobile = o.get<QLabel>(QStringLiteral("mobile"));
    QTRY_VERIFY(mobile->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect before = mobile->geometry();
    if (pointerEntersFirst) {
        // The enter event carries local, scene and global positions for the point (2, 2) and is
        // delivered straight to the label.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), mobile->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(mobile, &enter);
        // The value stays where it was: nothing moves under the pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(mobile->geometry(), before);
    }
    // Press and release are at mid-height, from the left edge to the last pixel of the width, so
    // the drag spans the whole text.
    const int middle = mobile->height() / 2;
    QTest::mousePress(mobile, Qt::LeftButton, {}, QPoint(1, middle));
    QTest::mouseMove(mobile, QPoint(mobile->width() - 1, middle));
    QTest::mouseRelease(mobile, Qt::LeftButton, {}, QPoint(mobile->width() - 1, middle));
    QCOMPARE(mobile->selectedText(), QStringLiteral("0917 123 4567"));
    // Selecting is by mouse only: the value never joins the Tab order.
    QCOMPARE(mobile->focusPolicy(), Qt::ClickFocus);
}

// Covers FullRecord::rowsFor: no configuration, a configured subset, everything hidden, and an
// empty record.
void TestAccountDetailsTab::fullRecordRows_data()
{
    QTest::addColumn<RawRecord>("record");
    QTest::addColumn<VisibleFields>("visible");
    QTest::addColumn<RecordRows>("rows");
    const RawRecord record{{QStringLiteral("Name"), QStringLiteral("Juan")},
                           {QStringLiteral("Limit"), QStringLiteral("5000")}};
    // A null configuration keeps every raw field under its own key and in stored order.
    QTest::newRow("no configuration: every field in stored order") << record << VisibleFields() << RecordRows(record);
    // A configured field is shown under its label and in the configured order; a configured key
    // missing from the record shows a dash.
    QTest::newRow("the configured fields, a missing one as a dash")
        << record
        << std::optional(std::vector<VisibleField>{{QStringLiteral("Limit"), QStringLiteral("Credit limit")},
                                                   {QStringLiteral("Branch"), QStringLiteral("Branch")}})
        << RecordRows{{QStringLiteral("Credit limit"), QStringLiteral("5000")},
                      {QStringLiteral("Branch"), QStringLiteral("\u2014")}};
    // An empty configuration hides every field, so no rows remain.
    QTest::newRow("every field hidden") << record << std::optional(std::vector<VisibleField>{}) << RecordRows{};
    // With no raw data there are no rows, even when a field is configured.
    QTest::newRow("no raw data") << RawRecord{}
                                 << std::optional(
                                        std::vector<VisibleField>{{QStringLiteral("Limit"), QStringLiteral("L")}})
                                 << RecordRows{};
}

void TestAccountDetailsTab::fullRecordRows()
{
    QFETCH(RawRecord, record);
    QFETCH(VisibleFields, visible);
    QFETCH(RecordRows, rows);
    // rowsFor is static and depends only on its two arguments, so no dialog is needed.
    QCOMPARE(FullRecord::rowsFor(record, visible), rows);
}

void TestAccountDetailsTab::fullRecordFollowsTheClientsConfiguration()
{
    test::AccountDialogFixture f;
    auto row = test::accountRow(QStringLiteral("Juan"));
    // Three keys are counted even though one of them holds JSON null.
    row.rawData = std::optional<QString>(QStringLiteral(R"({"Name":"Juan","Limit":5000,"Notes":null})"));
    row.clientId = std::optional<qint64>(3);
    Opened o(f, f.addAccount(row));
    const FullRecord& record = o.tab().fullRecord();
    // The rows are awaited because the record fills in after the dialog opens.
    QTRY_COMPARE(record.rows().size(), size_t(3));
    QVERIFY(!record.isHidden());
    // The collapsed toggle shows the field count, 3 here.
    QCOMPARE(record.toggle().text(), QStringLiteral("All masterlist fields (3)"));
    QVERIFY(!record.isExpanded());

    // The configuration shows Limit as "Credit limit" first and hides Name, so a single row is
    // left.
    configureField(f, 3, QStringLiteral("Limit"), QStringLiteral("Credit limit"), true, 0);
    configureField(f, 3, QStringLiteral("Name"), QString(), false, 1);
    QTRY_COMPARE(record.rows(), (RecordRows{{QStringLiteral("Credit limit"), QStringLiteral("5000")}}));
    QTest::mouseClick(&record.toggle(), Qt::LeftButton);
    QVERIFY(record.isExpanded());
    // One expanded row is a label and a value, hence two QLabels.
    QCOMPARE(test::child<QWidget>(record, QStringLiteral("fullRecordRows"))->findChildren<QLabel*>().size(), 2);

    // Once every configured field is hidden, the record has no rows and the whole section hides.
    f.temp.run([](SqlConnection& c) { c.execute(QStringLiteral("UPDATE client_field_configs SET visible = 0")); });
    QTRY_VERIFY(record.rows().empty());
    QVERIFY(record.isHidden());

    // Raw data that is not an object has no fields.
    auto broken = test::accountRow(QStringLiteral("Ben"));
    // A JSON array parses, but it is not an object, so the record has no fields to show.
    broken.rawData = std::optional<QString>(QStringLiteral("[1,2]"));
    Opened other(f, f.addAccount(broken));
    QVERIFY(other.tab().fullRecord().isHidden());
}

// The agent box lists Unassigned, then the stored users by name, and writes and audits each pick.
void TestAccountDetailsTab::assignment()
{
    test::AccountDialogFixture f;
    f.addAgent(QStringLiteral("u-zed"), QStringLiteral("Zed"));
    f.addAgent(QStringLiteral("u-ben"), QStringLiteral("Ben"));
    const CollectionAccount account = f.addAccount(QStringLiteral("Juan"));
    Opened o(f, account);
    auto* box = o.get<QComboBox>(QStringLiteral("assignedAgent"));
    // The signed-in supervisor is a stored user too, and may take the account himself.
    QTRY_COMPARE(box->count(), 4);
    QVERIFY(box->isVisibleTo(&o.tab()));
    QCOMPARE(box->currentText(), QStringLiteral("Unassigned"));
    QCOMPARE(box->itemText(1), QStringLiteral("Ana Agent"));
    // Ben comes before Zed although Zed was added first, so the list is sorted by name.
    QCOMPARE(box->itemText(2), QStringLiteral("Ben"));
    QCOMPARE(box->itemText(3), QStringLiteral("Zed"));

    // chooseData selects the item whose data is the given user id.
    test::chooseData(*box, QStringLiteral("u-zed"));
    QTRY_COMPARE(f.stored(account).assignedName, std::optional<QString>(QStringLiteral("Zed")));
    QCOMPARE(f.stored(account).assignedTo, std::optional<QString>(QStringLiteral("u-zed")));
    // The audit line reads action, entity, uuid, the acting user's id and name, then the message.
    QCOMPARE(f.audit().last(),
             QStringLiteral("assign|collection_account|%1|agent-1|Ana Agent|Assigned Juan to Zed.").arg(account.uuid));
    // Picked again before the change has come back: the pick still counts.
    test::chooseItem(*box, 0);
    QTRY_COMPARE(f.stored(account).assignedTo, std::nullopt);
    QCOMPARE(f.audit().last().section(QLatin1Char('|'), -1), QStringLiteral("Unassigned Juan."));
}

void TestAccountDetailsTab::anAgentSeesTheAssigneeOnly()
{
    // The fixture is signed in with the agent role this time.
    test::AccountDialogFixture f(QStringLiteral("agent"));
    f.addAgent(QStringLiteral("u-ben"), QStringLiteral("Ben"));
    auto row = test::accountRow(QStringLiteral("Juan"));
    row.assignedTo = std::optional<QString>(QStringLiteral("u-ben"));
    row.assignedName = std::optional<QString>(QStringLiteral("Ben"));
    Opened o(f, f.addAccount(row));
    // An agent gets no assignment box; only the assignee chip shows, with the assignee's name.
    QVERIFY(!o.get<QComboBox>(QStringLiteral("assignedAgent"))->isVisibleTo(&o.tab()));
    auto* chip = o.get<IconPill>(QStringLiteral("assigneeChip"));
    QVERIFY(chip->isVisibleTo(&o.tab()));
    QCOMPARE(chip->text(), QStringLiteral("Ben"));
}

void TestAccountDetailsTab::consentAndDoNotContact()
{
    test::AccountDialogFixture f;
    auto row = test::accountRow(QStringLiteral("Juan"));
    row.consentCall = true;
    const CollectionAccount account = f.addAccount(row);
    Opened o(f, account);
    // Consent and do-not-contact are checkable chips, and each click writes its own flag.
    auto* call = o.get<Chip>(QStringLiteral("consentCall"));
    auto* sms = o.get<Chip>(QStringLiteral("consentSms"));
    auto* dnc = o.get<Chip>(QStringLiteral("doNotContact"));
    QVERIFY(call->isChecked());
    QVERIFY(!sms->isChecked());

    QTest::mouseClick(sms, Qt::LeftButton);
    QTRY_VERIFY(f.stored(account).consentSms);
    QVERIFY(f.stored(account).consentCall);  // only the flag given changes
    QCOMPARE(f.audit().last().section(QLatin1Char('|'), -1), QStringLiteral("Updated consent for Juan."));

    QTest::mouseClick(call, Qt::LeftButton);
    QTRY_VERIFY(!f.stored(account).consentCall);
    QVERIFY(f.stored(account).consentSms);

    QTest::mouseClick(dnc, Qt::LeftButton);
    QTRY_VERIFY(f.stored(account).doNotContact);
    // Field 0 of the audit line is the action name.
    QCOMPARE(f.audit().last().section(QLatin1Char('|'), 0, 0), QStringLiteral("set_dnc"));
    // The chip's checked state follows the stored value once the write is done.
    QTRY_VERIFY(dnc->isChecked());
}

void TestAccountDetailsTab::aStatusChangeNamesTheUserAndIsAudited()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Juan"));
    Opened o(f, account);
    auto* status = o.get<QComboBox>(QStringLiteral("status"));
    // The status box offers six statuses, and a new account starts on New.
    QCOMPARE(status->count(), 6);
    QCOMPARE(status->currentText(), QStringLiteral("New"));

    test::chooseData(*status, QStringLiteral("lost"));
    QTRY_COMPARE(f.stored(account).status, QStringLiteral("lost"));
    // The audit message gives the old and new status labels with an arrow between them.
    QCOMPARE(
        f.audit(),
        QStringList{
            QStringLiteral("set_status|collection_account|%1|agent-1|Ana Agent|New \u2192 Lost").arg(account.uuid)});
    // The dialog's shown account and the status chip in its header both follow the stored change.
    QTRY_COMPARE(o.dialog->shownAccount().status, QStringLiteral("lost"));
    QCOMPARE(test::child<StatusChip>(*o.dialog, QStringLiteral("statusChip"))->text(), QStringLiteral("Lost"));

    // Choosing the status already stored changes nothing.
    test::chooseData(*status, QStringLiteral("lost"));
    // Pending database work is drained first, so the absence of a second audit entry is really
    // observed.
    test::drainDatabase(f.temp.db());
    QCOMPARE(f.audit().size(), 1);

    // An arrow key on the closed box opens its list; it writes no other status on the way.
    status->setFocus();
    QTest::keyClick(status, Qt::Key_Down);
    QTest::keyClick(status, Qt::Key_Up);
    test::drainDatabase(f.temp.db());
    QCOMPARE(f.stored(account).status, QStringLiteral("lost"));
    QCOMPARE(f.audit().size(), 1);
    // The key presses left the popup open, so it is closed here.
    status->hidePopup();
}

// Checks that refilling the controls from a changed row does not feed back into writes.
void TestAccountDetailsTab::refillingOnRefreshWritesNothing()
{
    test::AccountDialogFixture f;
    f.addAgent(QStringLiteral("u-ben"), QStringLiteral("Ben"));
    auto row = test::accountRow(QStringLiteral("Juan"));
    row.status = QStringLiteral("ptp");
    row.assignedTo = std::optional<QString>(QStringLiteral("u-ben"));
    row.assignedName = std::optional<QString>(QStringLiteral("Ben"));
    const CollectionAccount account = f.addAccount(row);
    Opened o(f, account);
    QTRY_COMPARE(o.get<QComboBox>(QStringLiteral("assignedAgent"))->currentText(), QStringLiteral("Ben"));

    // Someone else changes the account: every control is refilled from the new row.
    f.temp.run([id = account.id](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE collection_accounts SET status = 'paid', assigned_to = NULL, "
                                 "assigned_name = NULL, consent_sms = 1 WHERE id = ?"),
                  {id});
    });
    // The statement log starts after the outside update, so it counts only what the refill itself
    // runs.
    const test::SqlStatementLog log(f.temp.db());
    QTRY_COMPARE(o.get<QComboBox>(QStringLiteral("status"))->currentText(), QStringLiteral("Paid"));
    QCOMPARE(o.get<QComboBox>(QStringLiteral("assignedAgent"))->currentText(), QStringLiteral("Unassigned"));
    QVERIFY(o.get<Chip>(QStringLiteral("consentSms"))->isChecked());
    test::drainDatabase(f.temp.db());
    // No INSERT or UPDATE and no audit entry: setting the controls from the row must not count as
    // a user edit.
    QCOMPARE(log.count(u"INSERT"), 0);
    QCOMPARE(log.count(u"UPDATE"), 0);
    QVERIFY(f.audit().isEmpty());
}

void TestAccountDetailsTab::aFailedToggleGoesBack()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Juan"));
    Opened o(f, account);
    auto* sms = o.get<Chip>(QStringLiteral("consentSms"));
    // Audit inserts are now refused, so the consent write fails as a whole.
    test::refuseAuditEntries(f.temp.db());
    QTest::mouseClick(sms, Qt::LeftButton);
    // The failure reaches the dialog's message bar as an error.
    QTRY_COMPARE(o.dialog->messageBar().lastText(), QStringLiteral("Error: audit refused"));
    // The chip goes back to unchecked, and the stored flag stays off too.
    QVERIFY(!sms->isChecked());
    QVERIFY(!f.stored(account).consentSms);
}

void TestAccountDetailsTab::arrangementLook_data()
{
    // Each row pairs an arrangement, or none, with the text and colour expected for it.
    QTest::addColumn<std::optional<PaymentArrangement>>("arrangement");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("color");
    QTest::newRow("none") << std::optional<PaymentArrangement>() << "None" << kTheme.hintInk;
    PaymentArrangement pending;
    // 500000 cents is shown as 5,000.00.
    pending.amountCents = 500000;
    pending.status = QStringLiteral("pending");
    QTest::newRow("unsigned: amber") << std::optional(pending) << "\u20B15,000.00 \u00B7 Pending signature"
                                     << kTheme.warning;
    PaymentArrangement active = pending;
    active.status = QStringLiteral("active");
    active.isSigned = true;
    // A signed arrangement gets a check mark after its status.
    QTest::newRow("signed: green") << std::optional(active) << "\u20B15,000.00 \u00B7 Active \u2713" << kTheme.success;
    // The broken row is copied from the active one, so it is still signed and keeps the check mark
    // while its colour turns to danger.
    PaymentArrangement broken = active;
    broken.status = QStringLiteral("broken");
    QTest::newRow("broken: red") << std::optional(broken) << "\u20B15,000.00 \u00B7 Broken \u2713" << kTheme.danger;
}

void TestAccountDetailsTab::arrangementLook()
{
    QFETCH(std::optional<PaymentArrangement>, arrangement);
    QFETCH(QString, text);
    QFETCH(quint32, color);
    // arrangementLook is static and returns the text and colour as a pair.
    QCOMPARE(DetailsTab::arrangementLook(arrangement), std::make_pair(text, color));
}

void TestAccountDetailsTab::arrangementAndTrackerOpenTheirDialogs()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Juan"));
    Opened o(f, account);
    auto* set = o.get<QToolButton>(QStringLiteral("arrangementButton"));
    // With no arrangement the label reads None and the button offers Set.
    QTRY_COMPARE(o.get<QLabel>(QStringLiteral("arrangement"))->text(), QStringLiteral("None"));
    QCOMPARE(set->text(), QStringLiteral("Set"));

    QTest::mouseClick(set, Qt::LeftButton);
    ArrangementDialog* arrangement = nullptr;
    // The double parentheses let the assignment serve as the awaited condition; the dialog is
    // found as a child of the tab.
    QTRY_VERIFY((arrangement = o.tab().findChild<ArrangementDialog*>()));
    test::child<QLineEdit>(*arrangement, QStringLiteral("amount"))->setText(QStringLiteral("5000"));
    QTest::mouseClick(&arrangement->primaryButton(), Qt::LeftButton);
    // A new arrangement has not been signed, so it shows as pending signature.
    QTRY_COMPARE(o.get<QLabel>(QStringLiteral("arrangement"))->text(),
                 QStringLiteral("\u20B15,000.00 \u00B7 Pending signature"));
    // Once an arrangement exists, the same button reads Update.
    QCOMPARE(set->text(), QStringLiteral("Update"));

    QTest::mouseClick(o.get<QToolButton>(QStringLiteral("editTracker")), Qt::LeftButton);
    TrackerFieldsDialog* tracker = nullptr;
    // The tracker dialog is found the same way, as a child of the tab.
    QTRY_VERIFY((tracker = o.tab().findChild<TrackerFieldsDialog*>()));
    test::child<QLineEdit>(*tracker, QStringLiteral("statusField"))->setText(QStringLiteral("Under nego"));
    QTest::mouseClick(&tracker->primaryButton(), Qt::LeftButton);
    QTRY_COMPARE(o.tab().rowText(QStringLiteral("statusField")), std::optional<QString>(QStringLiteral("Under nego")));
    // Saving the tracker status also fills the status date row, which showed a dash before.
    QCOMPARE(o.tab().rowText(QStringLiteral("statusDate")), std::optional<QString>(QStringLiteral("Mar 10, 2026")));
}

// QTEST_MAIN provides main and runs every private slot; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestAccountDetailsTab)
#include "tst_account_details_tab.moc"
