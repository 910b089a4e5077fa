/*
 * Tests the collections account detail dialog against a temporary test database, covering what it
 * shows, what its actions write, its focus order, its accessibility and how it sizes itself. Each
 * test builds a test::AccountDialogFixture, stores rows through it, and then opens the dialog,
 * either directly or through Opened, which parents it to a 1280×800 window. Each data-driven case
 * pairs a _data slot that fills QTest columns with a slot that fetches them. Reads and writes
 * finish asynchronously, so tests wait with QTRY_ macros, test::settle and test::drainDatabase
 * before they check the screen, the stored rows or the audit log.
 */
#include "core/theme/app_theme.h"
#include "features/collections/account/account_detail_dialog.h"
#include "features/collections/account/activity_tab.h"
#include "features/collections/account/details_tab.h"
#include "features/collections/account/dpd_tab.h"
#include "features/collections/account/field_visit_tab.h"
#include "features/collections/account/header_strip.h"
#include "features/collections/actions/endorse_dialog.h"
#include "features/collections/actions/field_dialog.h"
#include "features/collections/actions/log_activity_dialog.h"
#include "features/collections/actions/record_payment_dialog.h"
#include "features/collections/state/account_detail_providers.h"
#include "features/common/busy_button.h"
#include "features/common/load_state_view.h"
#include "features/common/tile_list.h"
#include "support/collections_rows.h"
#include "support/provider_await.h"
#include "support/sql_statement_log.h"
#include "support/ui/account_dialog_fixture.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "support/user_rows.h"
#include "support/worker_gate.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>

#include <QTest>

using namespace virav;

using Amounts = std::array<qint64, DpdTab::kBuckets>;
using Fills = std::array<double, DpdTab::kBuckets>;
using Pills = std::vector<HeaderPill>;
// QTest::addColumn and QFETCH need these custom column types known to the meta-type system.
// Without these declarations the _data slots below would not compile.
Q_DECLARE_METATYPE(CollectionAccountsCompanion)
Q_DECLARE_METATYPE(Pills)
Q_DECLARE_METATYPE(Amounts)
Q_DECLARE_METATYPE(Fills)

namespace {

// The expected pill and tile colours come from the light theme. The comparisons only hold while
// the dialog under test paints with these same values.
const AppTheme kTheme = AppTheme::light();

// The dialog over a window of the usual size, shown, with its first reads settled.
struct Opened {
    // The window is declared before the dialog, so it is destroyed after the dialog.
    QWidget window;
    // The unique_ptr releases the dialog first because members are destroyed in reverse order. The
    // dialog therefore leaves the window's children before the window deletes its own children,
    // and it is never deleted twice.
    std::unique_ptr<AccountDetailDialog> dialog;

    // openDetailDialog is called only after the resize. The dialog takes its size from its parent
    // window, so the order matters.
    Opened(test::AccountDialogFixture& f, const CollectionAccount& account)
    {
        window.resize(1280, 800);
        dialog = f.openDetailDialog(account, &window);
    }
};

// Collects each tile's accessible text in row order. Tests then compare whole tile lists,
// including their order, with a single QStringList.
QStringList tileTexts(const TileListView& list)
{
    QStringList texts;
    for (const Tile& tile : list.tiles().rows())
        texts << tile.accessibleText();
    return texts;
}

// These values produce the expected header text: 123456 cents reads "₱1,234.56", and 45 days with
// bucket "60" reads "45d · 60 DPD".
CollectionAccountsCompanion baseRow()
{
    auto row = test::accountRow(QStringLiteral("Juan dela Cruz"));
    row.outstandingCents = 123456;
    row.agingDays = 45;
    row.dpdBucket = QStringLiteral("60");
    return row;
}

}  // namespace

// QTest runs the private slots in the order they are declared. Each slot named with _data supplies
// the rows for the slot of the same name without the suffix.
class TestAccountDetailDialog : public QObject {
    Q_OBJECT

private slots:
    void contentFollowsTheWindow_data();
    void contentFollowsTheWindow();
    void headerPills_data();
    void headerPills();
    void agingBarsAgainstTheLargestBucket_data();
    void agingBarsAgainstTheLargestBucket();
    void dpdTabShowsTheFigures();
    void historyTiles();
    void emptyHistoryTellsWhatToDo();
    void promiseKeptAndBroken_data();
    void promiseKeptAndBroken();
    void aDoublePressMarksAPromiseOnce();
    void fieldVisitTabListsVisits();
    void openingWritesNothing();
    void showsTheNewStateAfterEachAction();
    void demandLetterIsUnusableWithoutTheLetterPreview();
    void tabRunsThroughThePageBeforeTheActions();
    void theDetailsTabIsFocusedOnlyWhileTheTabBarIs();
    void theDialogAndItsActionsFitTheWindow_data();
    void theDialogAndItsActionsFitTheWindow();
    void aLongNameKeepsTheDialogInShape_data();
    void aLongNameKeepsTheDialogInShape();
};

// In the expected sizes the content is 60 px narrower and 190 px shorter than the window, for
// example 1280×800 gives 1220×610. The height never drops below 400, so 700×500 gives 640×400
// rather than 640×310. The size stops at 1600×1200, so a 2000×1500 window gives 1600×1200.
void TestAccountDetailDialog::contentFollowsTheWindow_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("content");
    QTest::newRow("medium") << QSize(1280, 800) << QSize(1220, 610);
    QTest::newRow("small") << QSize(700, 700) << QSize(640, 510);
    QTest::newRow("smallest window") << QSize(960, 600) << QSize(900, 410);
    QTest::newRow("lower than the smallest") << QSize(700, 500) << QSize(640, 400);
    QTest::newRow("large") << QSize(2000, 1500) << QSize(1600, 1200);
}

// Checks the static contentSize rule first, then the same size on a dialog that is never shown.
// This proves the constructor applies the rule from its parent's size alone.
void TestAccountDetailDialog::contentFollowsTheWindow()
{
    QFETCH(QSize, window);
    QFETCH(QSize, content);
    QCOMPARE(AccountDetailDialog::contentSize(window), content);

    test::AccountDialogFixture f;
    QWidget parent;
    parent.resize(window);
    AccountDetailDialog dialog(f.container, f.addAccount(QStringLiteral("Ana")), &parent);
    QCOMPARE(dialog.content().size(), content);
}

// Every row starts from baseRow, so balance and aging never change. Only the assignee pill and the
// optional pills (promise, follow-up, endorsement) vary between rows.
void TestAccountDetailDialog::headerPills_data()
{
    QTest::addColumn<CollectionAccountsCompanion>("row");
    QTest::addColumn<std::vector<HeaderPill>>("pills");

    const HeaderPill balance{QStringLiteral("balance"), LineIcon::Wallet, QStringLiteral("\u20B11,234.56"),
                             kTheme.primary};
    const HeaderPill aging{QStringLiteral("aging"), LineIcon::Timer, QStringLiteral("45d \u00B7 60 DPD"),
                           kTheme.warning};
    const HeaderPill unassigned{QStringLiteral("assignee"), LineIcon::Person, QStringLiteral("Unassigned"),
                                kTheme.hintInk};
    // Takes the vector by value and returns the copy with one more pill, so the shared plain list
    // is never changed.
    const auto with = [](std::vector<HeaderPill> pills, HeaderPill more) {
        pills.push_back(std::move(more));
        return pills;
    };
    const std::vector<HeaderPill> plain{balance, aging, unassigned};

    QTest::newRow("always three") << baseRow() << plain;

    auto assigned = baseRow();
    // Both an id and a name are set. headerPills stores a user with that id, so the pill shows the
    // name in the success colour.
    assigned.assignedTo = std::optional<QString>(QStringLiteral("agent-9"));
    assigned.assignedName = std::optional<QString>(QStringLiteral("Maria"));
    QTest::newRow("assigned, green") << assigned
                                     << std::vector<HeaderPill>{
                                            balance,
                                            aging,
                                            {QStringLiteral("assignee"), LineIcon::Person, "Maria", kTheme.success}};

    // Only the id is set. The row expects "Unassigned" in hint ink, the same pill as when nobody
    // is assigned.
    auto uuidOnly = baseRow();
    uuidOnly.assignedTo = std::optional<QString>(QStringLiteral("agent-9"));
    QTest::newRow("an assignee without a name reads Unassigned") << uuidOnly << plain;

    // A promise pill needs an amount. 500000 cents reads "₱5,000.00", and the date is added after
    // a middle dot.
    auto promise = baseRow();
    promise.ptpAmountCents = std::optional<qint64>(500000);
    promise.ptpDate = std::optional<QDateTime>(QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
    QTest::newRow("promise with its date")
        << promise
        << with(plain, {QStringLiteral("ptp"), LineIcon::Handshake,
                        QStringLiteral("PTP \u20B15,000.00 \u00B7 Mar 20, 2026"), kTheme.secondary});

    auto amountOnly = baseRow();
    amountOnly.ptpAmountCents = std::optional<qint64>(500000);
    QTest::newRow("promise without a date") << amountOnly
                                            << with(plain, {QStringLiteral("ptp"), LineIcon::Handshake,
                                                            QStringLiteral("PTP \u20B15,000.00"), kTheme.secondary});

    // A date alone adds no pill, so the expected list stays plain.
    auto dateOnly = baseRow();
    dateOnly.ptpDate = std::optional<QDateTime>(QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
    QTest::newRow("a date without an amount is no promise") << dateOnly << plain;

    // These two rows only agree while f.now falls on Mar 10, 2026, after midnight and before
    // 17:00. A follow-up at 00:00 is then already past and shows in red, while one at 17:00 shows
    // in amber.
    auto overdue = baseRow();
    overdue.nextFollowUp = std::optional<QDateTime>(QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    QTest::newRow("follow-up at midnight today is past: red")
        << overdue
        << with(plain,
                {QStringLiteral("followUp"), LineIcon::Calendar, QStringLiteral("F/U Mar 10, 2026"), kTheme.danger});

    auto later = baseRow();
    later.nextFollowUp = std::optional<QDateTime>(QDateTime(QDate(2026, 3, 10), QTime(17, 0)));
    QTest::newRow("follow-up later today: amber") << later
                                                  << with(plain, {QStringLiteral("followUp"), LineIcon::Calendar,
                                                                  QStringLiteral("F/U Mar 10, 2026"), kTheme.warning});

    // "tele" adds no endorsement pill. "legal" shows as "Legal", and a team not in the list shows
    // as stored, all in teal.
    auto tele = baseRow();
    tele.endorsedTeam = std::optional<QString>(QStringLiteral("tele"));
    QTest::newRow("tele is no endorsement") << tele << plain;

    auto legal = baseRow();
    legal.endorsedTeam = std::optional<QString>(QStringLiteral("legal"));
    QTest::newRow("endorsed to legal") << legal
                                       << with(plain, {QStringLiteral("endorsement"), LineIcon::ForwardToInbox,
                                                       QStringLiteral("Legal"), kTheme.teal});

    auto unknown = baseRow();
    unknown.endorsedTeam = std::optional<QString>(QStringLiteral("collections_b"));
    QTest::newRow("an unlisted team as stored") << unknown
                                                << with(plain, {QStringLiteral("endorsement"), LineIcon::ForwardToInbox,
                                                                QStringLiteral("collections_b"), kTheme.teal});
}

// Compares the pill list twice: first from the static HeaderStrip::pillsFor at the fixture's
// clock, then from the strip of an opened dialog. This catches the widget showing something other
// than the rule.
void TestAccountDetailDialog::headerPills()
{
    QFETCH(CollectionAccountsCompanion, row);
    QFETCH(std::vector<HeaderPill>, pills);
    test::AccountDialogFixture f;
    // The assignee is one of the office's people: an account of someone unknown here is nobody's.
    if (row.assignedTo.isPresent() && !row.assignedTo.isNull())
        test::storeUser(f.temp.db(), {.username = QStringLiteral("maria"), .uuid = row.assignedTo.value()});
    // The user row has to be stored before the account so that the dialog's assignee lookup can
    // find the name.
    const CollectionAccount account = f.addAccount(row);
    QCOMPARE(HeaderStrip::pillsFor(account, f.now), pills);

    Opened opened(f, account);
    QCOMPARE(opened.dialog->headerStrip().pills(), pills);
    // The balance pill's accessible name is its amount text only, without the "balance" key.
    const auto* balance = test::child<QWidget>(opened.dialog->headerStrip(), QStringLiteral("balancePill"));
    QCOMPARE(balance->accessibleName(), QStringLiteral("\u20B11,234.56"));
}

// Each bar's fill is its amount divided by the largest bucket. For example, 100 against 400 gives
// 0.25. Amounts at or below zero give 0. When every bucket is zero, every fill is zero, so nothing
// is divided by zero. A lone 1 centavo is its own largest bucket and fills 1.
void TestAccountDetailDialog::agingBarsAgainstTheLargestBucket_data()
{
    QTest::addColumn<Amounts>("amounts");
    QTest::addColumn<Fills>("fills");
    QTest::newRow("all zero: seven empty bars") << Amounts{} << Fills{};
    QTest::newRow("the largest is full") << Amounts{100, 400, 200, 0, 0, 0, 0} << Fills{0.25, 1, 0.5, 0, 0, 0, 0};
    QTest::newRow("a negative amount is empty") << Amounts{-300, 0, 0, 0, 0, 0, 50} << Fills{0, 0, 0, 0, 0, 0, 1};
    QTest::newRow("one centavo fills its bar") << Amounts{0, 0, 0, 0, 0, 1, 0} << Fills{0, 0, 0, 0, 0, 1, 0};
}

void TestAccountDetailDialog::agingBarsAgainstTheLargestBucket()
{
    QFETCH(Amounts, amounts);
    QFETCH(Fills, fills);
    QCOMPARE(DpdTab::fills(amounts), fills);
}

void TestAccountDetailDialog::dpdTabShowsTheFigures()
{
    test::AccountDialogFixture f;
    auto row = baseRow();
    // currDue goes into bar 0 and due60 into bar 2. With 10000 against 40000 cents, bar 0 fills
    // 0.25 and bar 2 fills 1.0.
    row.currDueCents = 10000;
    row.due60Cents = 40000;
    row.pastDueCents = 40000;
    row.minDueCents = 5000;
    // 5000000 cents reads "₱50,000.00" on the creditLimit label.
    row.creditLimitCents = 5000000;
    row.grandTotalCents = 123456;
    Opened opened(f, f.addAccount(row));
    opened.dialog->showTab(AccountDetailDialog::Dpd);
    DpdTab& tab = opened.dialog->dpdTab();

    QCOMPARE(test::child<QLabel>(tab, QStringLiteral("agingStat"))->text(), QStringLiteral("45 days"));
    QCOMPARE(test::child<QLabel>(tab, QStringLiteral("bucketStat"))->text(), QStringLiteral("60 DPD"));
    QCOMPARE(test::child<QLabel>(tab, QStringLiteral("outstandingStat"))->text(), QStringLiteral("\u20B11,234.56"));
    QCOMPARE(tab.bar(0).fill(), 0.25);
    QCOMPARE(tab.bar(2).fill(), 1.0);
    QCOMPARE(tab.bar(2).accessibleName(), QStringLiteral("60 DPD \u20B1400.00"));
    // Bar 6 has no amount in this row, so it reads ₱0.00.
    QCOMPARE(tab.bar(6).amountText(), QStringLiteral("\u20B10.00"));
    QCOMPARE(test::child<QLabel>(tab, QStringLiteral("creditLimit"))->text(), QStringLiteral("\u20B150,000.00"));
    // No due date stored: no due date line.
    QVERIFY(test::child<QLabel>(tab, QStringLiteral("paymentDueDate"))->parentWidget()->isHidden());
}

void TestAccountDetailDialog::historyTiles()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Juan"));
    auto call = test::activityRow(account.uuid, QStringLiteral("call"));
    call.disposition = std::optional<QString>(QStringLiteral("rpc"));
    call.remarks = std::optional<QString>(QStringLiteral("Will pay Friday"));
    call.followUpDate = std::optional<QDateTime>(QDateTime(QDate(2026, 3, 13), QTime(0, 0)));
    call.agentName = std::optional<QString>(QStringLiteral("Ana Agent"));
    // The call's occurredAt is later than the note's, and it is listed first. 14:05 is shown as
    // "2:05 PM".
    call.occurredAt = QDateTime(QDate(2026, 3, 9), QTime(14, 5));
    test::insertRow(f.temp, call);
    auto note = test::activityRow(account.uuid, QStringLiteral("note"));
    note.occurredAt = QDateTime(QDate(2026, 3, 8), QTime(8, 0));
    // The note has no agent name, and its tile ends "by system". It has no disposition, remarks or
    // follow-up, so those lines are left out.
    test::insertRow(f.temp, note);

    Opened opened(f, account);
    opened.dialog->showTab(AccountDetailDialog::History);
    const ActivityTab& tab = opened.dialog->historyTab();
    // The history tab loads asynchronously. Tiles are compared only after the state view switches
    // to Content.
    QTRY_COMPARE(tab.states().showing(), LoadStateView::Showing::Content);
    QCOMPARE(tileTexts(tab.list()),
             (QStringList{QStringLiteral("Call\nRight Party Contact\nMar 9, 2026 \u00B7 2:05 PM\nWill pay Friday\n"
                                         "Next follow-up: Mar 13, 2026\nby Ana Agent"),
                          QStringLiteral("Note\nMar 8, 2026 \u00B7 8:00 AM\nby system")}));
    // A call tile carries the phone icon.
    QCOMPARE(tab.list().tiles().rowAt(0).icon, std::optional(LineIcon::Phone));
}

void TestAccountDetailDialog::emptyHistoryTellsWhatToDo()
{
    test::AccountDialogFixture f;
    Opened opened(f, f.addAccount(QStringLiteral("Juan")));
    opened.dialog->showTab(AccountDetailDialog::History);
    const ActivityTab& tab = opened.dialog->historyTab();
    // With no activity rows, the tab settles on Empty and shows a hint pointing at the Log Action
    // button. The test searches every label's text, not one named label.
    QTRY_COMPARE(tab.states().showing(), LoadStateView::Showing::Empty);
    QStringList texts;
    for (const QLabel* label : tab.findChildren<QLabel*>())
        texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("No activity yet.")));
    QVERIFY(texts.contains(QStringLiteral("Click \"Log Action\" to record a call, PTP, or note.")));
}

// Kept leaves the account status at "ptp". Broken sets it back to "in_progress". Each row also
// gives the mark the tile ends with and the detail text written to the audit log.
void TestAccountDetailDialog::promiseKeptAndBroken_data()
{
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("detail");
    QTest::newRow("kept leaves the status") << true << "ptp"
                                            << "\u2713 PTP kept"
                                            << "PTP kept.";
    QTest::newRow("broken puts it back to work") << false << "in_progress"
                                                 << "\u2717 PTP broken"
                                                 << "PTP broken.";
}

void TestAccountDetailDialog::promiseKeptAndBroken()
{
    QFETCH(bool, kept);
    QFETCH(QString, status);
    QFETCH(QString, line);
    QFETCH(QString, detail);
    test::AccountDialogFixture f;
    auto row = test::accountRow(QStringLiteral("Juan"));
    row.status = QStringLiteral("ptp");
    const CollectionAccount account = f.addAccount(row);
    // A call that carries a promised amount counts as a promise.
    auto promise = test::activityRow(account.uuid, QStringLiteral("call"));
    promise.ptpAmountCents = std::optional<qint64>(250000);
    promise.ptpDate = std::optional<QDateTime>(QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
    // The button names include the returned row id, for example "ptpKept7". The id is needed to
    // find the right button.
    const qint64 id = test::insertRow(f.temp, promise);

    Opened opened(f, account);
    opened.dialog->showTab(AccountDetailDialog::History);
    const ActivityTab& tab = opened.dialog->historyTab();
    QTRY_COMPARE(tab.states().showing(), LoadStateView::Showing::Content);
    // 250000 cents reads "₱2,500.00" in the tile text, followed by the promise date.
    QVERIFY(tileTexts(tab.list()).front().contains(QStringLiteral("Promised \u20B12,500.00 by Mar 20, 2026")));
    auto* button =
        test::child<QPushButton>(tab, (kept ? QStringLiteral("ptpKept%1") : QStringLiteral("ptpBroken%1")).arg(id));
    QTest::mouseClick(button, Qt::LeftButton);

    // After the click the tile ends with the ✓ or ✗ line. Then no buttons remain on the tab, so
    // the same promise cannot be marked again.
    QTRY_VERIFY(tileTexts(tab.list()).front().endsWith(line));
    QTRY_COMPARE(tab.findChildren<QPushButton*>().size(), 0);
    // The result is checked in three places: the stored activity row, the stored account, and the
    // account the open dialog shows. The dialog's copy is polled because it refreshes after the
    // write.
    QCOMPARE(test::rowById<CollectionActivity>(f.temp, id)->ptpKept, std::optional<bool>(kept));
    QCOMPARE(f.stored(account).status, status);
    QTRY_COMPARE(opened.dialog->shownAccount().status, status);
    // The last audit line is pipe-separated: action, entity type, account uuid, the fixture's
    // agent id and name, and the detail.
    QCOMPARE(f.audit().last(),
             QStringLiteral("ptp_result|collection_account|%1|agent-1|Ana Agent|%2").arg(account.uuid, detail));
}

void TestAccountDetailDialog::aDoublePressMarksAPromiseOnce()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Juan"));
    const qint64 id = test::insertRow(f.temp, test::activityRow(account.uuid, QStringLiteral("ptp")));
    Opened opened(f, account);
    opened.dialog->showTab(AccountDetailDialog::History);
    const ActivityTab& tab = opened.dialog->historyTab();
    QTRY_COMPARE(tab.states().showing(), LoadStateView::Showing::Content);
    auto* kept = test::child<QPushButton>(tab, QStringLiteral("ptpKept%1").arg(id));
    auto* broken = test::child<QPushButton>(tab, QStringLiteral("ptpBroken%1").arg(id));

    // The gate holds back the database worker, so the first click's write stays pending. While it
    // waits, the disabled buttons and the ignored further clicks can be checked.
    test::WorkerGate gate(f.temp.db());
    QTest::mouseClick(kept, Qt::LeftButton);
    QVERIFY(!kept->isEnabled());
    QVERIFY(!broken->isEnabled());
    QTest::mouseClick(kept, Qt::LeftButton);
    QTest::mouseClick(broken, Qt::LeftButton);
    // Once released, the first write goes through, and ptpKept ends up true, not false, even
    // though Broken was clicked after it.
    gate.release();

    QTRY_COMPARE(test::rowById<CollectionActivity>(f.temp, id)->ptpKept, std::optional<bool>(true));
    // Settles the UI and drains the database first. Any second write that was queued would have
    // landed by now, so a count of one proves none was sent.
    test::settle();
    test::drainDatabase(f.temp.db());
    QCOMPARE(f.audit().filter(QStringLiteral("ptp_result")).size(), 1);
}

void TestAccountDetailDialog::fieldVisitTabListsVisits()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Juan"));
    Opened opened(f, account);
    opened.dialog->showTab(AccountDetailDialog::FieldVisit);
    const FieldVisitTab& tab = opened.dialog->fieldVisitTab();
    // The tab is Empty before any visit exists and shows the "No field visits yet." label.
    QTRY_COMPARE(tab.states().showing(), LoadStateView::Showing::Empty);
    QCOMPARE(test::child<QLabel>(tab, QStringLiteral("noVisits"))->text(), QStringLiteral("No field visits yet."));

    auto done = FieldVisitsCompanion::insert(QStringLiteral("v1"), account.uuid);
    done.disposition = std::optional<QString>(QStringLiteral("found"));
    done.status = QStringLiteral("completed");
    done.area = std::optional<QString>(QStringLiteral("Makati"));
    done.result = std::optional<QString>(QStringLiteral("Talked to the debtor"));
    done.visitedAt = std::optional<QDateTime>(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    // A completed visit with signedPtp set gets the signed-document badge and the success colour.
    // Its tile lists the disposition, date, area and result.
    done.signedPtp = true;
    done.createdAt = QDateTime(QDate(2026, 3, 9), QTime(10, 0));
    test::insertRow(f.temp, done);
    // A visit with only the defaults shows just "scheduled" in the warning colour. Its createdAt
    // of 11:00 is later than 10:00, and it is listed first.
    auto planned = FieldVisitsCompanion::insert(QStringLiteral("v2"), account.uuid);
    planned.createdAt = QDateTime(QDate(2026, 3, 9), QTime(11, 0));
    test::insertRow(f.temp, planned);

    // Written behind the dialog's back: the tab follows the table.
    QTRY_COMPARE(tab.states().showing(), LoadStateView::Showing::Content);
    QCOMPARE(tileTexts(tab.list()),
             (QStringList{QStringLiteral("scheduled"),
                          QStringLiteral("Found / Contacted\nMar 9, 2026\nMakati\nTalked to the debtor")}));
    QCOMPARE(tab.list().tiles().rowAt(1).badge, std::optional(LineIcon::SignedDocument));
    QCOMPARE(tab.list().tiles().rowAt(0).iconColor, kTheme.warning);
    QCOMPARE(tab.list().tiles().rowAt(1).iconColor, kTheme.success);
}

void TestAccountDetailDialog::openingWritesNothing()
{
    test::AccountDialogFixture f;
    auto row = baseRow();
    row.clientId = std::optional<qint64>(1);
    row.rawData = std::optional<QString>(QStringLiteral(R"({"Name":"Juan"})"));
    const CollectionAccount account = f.addAccount(row);
    test::insertRow(f.temp, test::activityRow(account.uuid, QStringLiteral("ptp")));
    // The log starts after the account and activity are inserted, so it counts only what the
    // dialog itself sends.
    const test::SqlStatementLog log(f.temp.db());

    Opened opened(f, account);
    // Opens every tab so that tabs built only on first view also run their reads.
    for (int tab = 0; tab < AccountDetailDialog::TabCount; ++tab)
        opened.dialog->showTab(AccountDetailDialog::Tab(tab));
    QTRY_COMPARE(opened.dialog->historyTab().states().showing(), LoadStateView::Showing::Content);
    // Draining the database before counting catches writes that were queued but not yet run.
    test::drainDatabase(f.temp.db());

    QCOMPARE(log.count(u"INSERT"), 0);
    QCOMPARE(log.count(u"UPDATE"), 0);
    QCOMPARE(log.count(u"DELETE"), 0);
    // At least one read of collection_accounts must have happened. Otherwise zero writes would
    // prove nothing.
    QVERIFY(log.count(u"FROM collection_accounts") > 0);
}

void TestAccountDetailDialog::showsTheNewStateAfterEachAction()
{
    test::AccountDialogFixture f;
    auto row = baseRow();
    row.area = std::optional<QString>(QStringLiteral("Makati"));
    const CollectionAccount account = f.addAccount(row);
    Opened opened(f, account);
    AccountDetailDialog& dialog = *opened.dialog;
    // Returns the text of the first pill with the given key, or an empty string if the strip has
    // no such pill.
    const auto pillText = [&](const QString& name) -> QString {
        for (const HeaderPill& pill : dialog.headerStrip().pills()) {
            if (pill.name == name)
                return pill.text;
        }
        return {};
    };
    const auto press = [&](const QString& name) {
        QTest::mouseClick(test::child<QPushButton>(dialog, name), Qt::LeftButton);
    };

    // A logged call: one attempt more, and the call in the history.
    press(QStringLiteral("logAction"));
    LogActivityDialog* log = nullptr;
    QTRY_VERIFY((log = dialog.findChild<LogActivityDialog*>()));
    // Waits until the log dialog's check() returns a value before pressing its primary button. The
    // call is logged with whatever the form holds by default.
    QTRY_VERIFY(log->check().has_value());
    QTest::mouseClick(&log->primaryButton(), Qt::LeftButton);
    QTRY_COMPARE(dialog.detailsTab().findChild<QLabel*>(QStringLiteral("attempts"))->text(),
                 QStringLiteral("Attempts: 1"));
    dialog.showTab(AccountDetailDialog::History);
    QTRY_COMPARE(dialog.historyTab().list().tiles().rowCount(), 1);

    // A payment: the balance pill and the status follow.
    press(QStringLiteral("paymentAction"));
    RecordPaymentDialog* payment = nullptr;
    QTRY_VERIFY((payment = dialog.findChild<RecordPaymentDialog*>()));
    // Typing "1,000" pays ₱1,000.00 off ₱1,234.56, leaving the expected "₱234.56". The payment
    // also adds a second history tile after the call.
    QTest::keyClicks(test::child<QLineEdit>(*payment, QStringLiteral("amount")), QStringLiteral("1,000"));
    QTest::mouseClick(&payment->primaryButton(), Qt::LeftButton);
    QTRY_COMPARE(pillText(QStringLiteral("balance")), QStringLiteral("\u20B1234.56"));
    QTRY_COMPARE(dialog.historyTab().list().tiles().rowCount(), 2);

    // An endorsement: its pill appears.
    press(QStringLiteral("endorseAction"));
    EndorseDialog* endorse = nullptr;
    QTRY_VERIFY((endorse = dialog.findChild<EndorseDialog*>()));
    // The endorse dialog is accepted with its defaults, and the endorsement pill then reads
    // "Digital (blast)".
    QTest::mouseClick(&endorse->primaryButton(), Qt::LeftButton);
    QTRY_COMPARE(pillText(QStringLiteral("endorsement")), QStringLiteral("Digital (blast)"));

    // A field visit: listed in the Field Visit tab.
    dialog.showTab(AccountDetailDialog::FieldVisit);
    press(QStringLiteral("fieldAction"));
    FieldDialog* field = nullptr;
    QTRY_VERIFY((field = dialog.findChild<FieldDialog*>()));
    QTest::mouseClick(test::child<QPushButton>(*field, QStringLiteral("saveVisit")), Qt::LeftButton);
    QTRY_COMPARE(dialog.fieldVisitTab().list().tiles().rowCount(), 1);
    QCOMPARE(dialog.fieldVisitTab().list().tiles().rowAt(0).title, QStringLiteral("Found / Contacted"));
    // Closes the field dialog, which this flow leaves open after saving.
    field->reject();
}

void TestAccountDetailDialog::demandLetterIsUnusableWithoutTheLetterPreview()
{
    test::AccountDialogFixture f;
    Opened opened(f, f.addAccount(QStringLiteral("Juan")));
    // The demand letter button stays disabled, and its tooltip gives the reason.
    const auto* letter = test::child<QPushButton>(*opened.dialog, QStringLiteral("demandLetter"));
    QVERIFY(!letter->isEnabled());
    QCOMPARE(letter->toolTip(), QStringLiteral("Demand letters are not available here."));
}

void TestAccountDetailDialog::tabRunsThroughThePageBeforeTheActions()
{
    test::AccountDialogFixture f;
    Opened opened(f, f.addAccount(QStringLiteral("Juan")));
    opened.dialog->activateWindow();
    // Focus-chain checks need the dialog to be the active window. Without that, visibility and
    // focus do not reflect what a user would meet.
    QVERIFY(QTest::qWaitForWindowActive(opened.dialog.get()));
    // Walks the focus chain from the tab bar round until it comes back to it. Only visible,
    // enabled widgets that accept Tab and have no focus proxy are kept, because those are the
    // stops Tab actually lands on.
    const auto tabStops = [&opened] {
        // The controls Tab reaches, in order, from the tab bar on.
        QStringList names;
        QWidget* start = opened.dialog->findChild<QTabBar*>();
        for (QWidget* each = start->nextInFocusChain(); each != start; each = each->nextInFocusChain()) {
            if (each->isVisible() && each->isEnabled() && (each->focusPolicy() & Qt::TabFocus) && !each->focusProxy())
                names << each->objectName();
        }
        return names;
    };
    // The given control must come before smsAction. The last two stops must be logAction and then
    // closeButton. On failure the whole list of stops is printed.
    const auto checkOrder = [&tabStops](const QString& field) {
        const QStringList stops = tabStops();
        const qsizetype fieldAt = stops.indexOf(field);
        QVERIFY2(fieldAt >= 0 && fieldAt < stops.indexOf(QStringLiteral("smsAction")), qPrintable(stops.join(u',')));
        QCOMPARE(stops.mid(stops.size() - 2), (QStringList{"logAction", "closeButton"}));
    };
    // The agent box shows once the assignable agents are read.
    QTRY_VERIFY(test::child<QComboBox>(*opened.dialog, QStringLiteral("assignedAgent"))->isVisible());
    checkOrder(QStringLiteral("assignedAgent"));
    // A tab built later, when first chosen, also comes before the actions.
    opened.dialog->findChild<QTabWidget*>()->setCurrentIndex(AccountDetailDialog::Sms);
    checkOrder(QStringLiteral("smsMessage"));
}

// A screen reader asks each object whether it is focused: the current tab answers yes only while
// the tab bar has the focus, never after the user has moved on into the page.
void TestAccountDetailDialog::theDetailsTabIsFocusedOnlyWhileTheTabBarIs()
{
    test::AccountDialogFixture f;
    Opened opened(f, f.addAccount(QStringLiteral("Juan")));
    opened.dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(opened.dialog.get()));
    auto* bar = opened.dialog->findChild<QTabBar*>();
    QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(bar);
    // The tab bar's accessible children are indexed by tab, so the Details enum value also selects
    // the Details child.
    QAccessibleInterface* details = tabs->child(AccountDetailDialog::Details);
    QCOMPARE(details->text(QAccessible::Name), QStringLiteral("Details"));
    QVERIFY(details->state().selected);

    bar->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(bar->hasFocus());
    QVERIFY(details->state().focused);
    // Tab moves the focus into the page. Details stays selected but must no longer report itself
    // as focused.
    QTest::keyClick(bar, Qt::Key_Tab);
    QTRY_VERIFY(!bar->hasFocus());
    QVERIFY(details->state().selected);
    QVERIFY(!details->state().focused);
}

void TestAccountDetailDialog::theDialogAndItsActionsFitTheWindow_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("smallest window") << QSize(960, 600);
    QTest::newRow("larger window") << QSize(1280, 800);
}

void TestAccountDetailDialog::theDialogAndItsActionsFitTheWindow()
{
    // Each row is a window size. The dialog must fit inside it, and the demand letter, log and
    // close buttons must lie wholly within the dialog.
    QFETCH(QSize, window);
    test::AccountDialogFixture f;
    QWidget parent;
    parent.resize(window);
    parent.show();
    AccountDetailDialog dialog(f.container, f.addAccount(QStringLiteral("Juan")), &parent);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY2(dialog.height() <= window.height(), qPrintable(QString::number(dialog.height())));
    QVERIFY(dialog.width() <= window.width());
    for (const QString& action :
         {QStringLiteral("demandLetter"), QStringLiteral("logAction"), QStringLiteral("closeButton")}) {
        const auto* button = test::child<QWidget>(dialog, action);
        // The button's top-left corner is mapped into dialog coordinates. The test checks the
        // button's whole rectangle, not only its corner, against the dialog.
        QVERIFY2(dialog.rect().contains(QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size())),
                 qPrintable(action));
    }
}

void TestAccountDetailDialog::aLongNameKeepsTheDialogInShape_data()
{
    QTest::addColumn<QString>("name");
    // One row has 300 'M' characters with nowhere to wrap. The other repeats a three-word name 20
    // times, with the last space removed by trimmed().
    QTest::newRow("300 characters without a space") << QString(300, QLatin1Char('M'));
    QTest::newRow("many words") << QStringLiteral("Juan dela Cruz ").repeated(20).trimmed();
}

void TestAccountDetailDialog::aLongNameKeepsTheDialogInShape()
{
    QFETCH(QString, name);
    test::AccountDialogFixture f;
    QWidget parent;
    parent.resize(parent.screen()->availableGeometry().size());  // the dialog follows its window
    parent.show();
    AccountDetailDialog dialog(f.container, f.addAccount(name), &parent);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY2(dialog.width() <= dialog.screen()->availableGeometry().width(),
             qPrintable(QString::number(dialog.width())));
    const auto box = [&dialog](const QWidget* widget) {
        return QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
    };
    const QRect tabs = box(test::child<QWidget>(dialog, QStringLiteral("detailTabs")));
    // The action bar is taken as the parent of logAction. It must not overlap the tabs and must
    // stay inside the dialog, however wide the name would make the title.
    const QRect actions = box(test::child<QWidget>(dialog, QStringLiteral("logAction"))->parentWidget());
    QVERIFY(!actions.intersects(tabs));
    QVERIFY(dialog.rect().contains(actions));
    auto* title = test::child<QLabel>(dialog, QStringLiteral("customerName"));
    // The title label keeps the full name in its accessible name and tooltip, and it stays inside
    // the dialog.
    QCOMPARE(title->accessibleName(), name);
    QCOMPARE(title->toolTip(), name);
    QVERIFY(dialog.rect().contains(box(title)));
}

// TestAccountDetailDialog is declared with Q_OBJECT in this .cpp. The generated .moc file must be
// included here for its slots to work.
QTEST_MAIN(TestAccountDetailDialog)
#include "tst_account_detail_dialog.moc"
