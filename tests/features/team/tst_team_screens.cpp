/*
 * Drives the time-card and leave screens and their dialogs through real widgets, clicks and key
 * presses, then reads back what the database holds and what the screens show. Each test builds its
 * own TeamScreenFixture, signs someone in, and either shows a screen through Shown or opens a
 * dialog directly. Data that must exist beforehand is written through the team repository and
 * awaited on the UI thread. Results that arrive later are waited for with QTRY_ checks or
 * waitForContent, and drainDatabase runs before any check that nothing was written. Setting the
 * fixture's now and the pickers' answers steers what the dialogs propose and store.
 */
#include "features/common/busy_button.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/pill.h"
#include "features/common/tile_list.h"
#include "features/team/leave_dialog.h"
#include "features/team/leave_screen.h"
#include "features/team/manual_time_card_dialog.h"
#include "features/team/moment_row.h"
#include "features/team/team_screen_fixture.h"
#include "features/team/time_cards_screen.h"
#include "support/ui/refusal_reading.h"
#include "support/ui/shown_text.h"
#include "support/ui/shown_widget.h"
#include "support/ui/widget_lookup.h"
#include "support/worker_gate.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace virav;

namespace {

// Owns the screen and shows it at 1000×700, so visibility and size checks have a real window. The
// screen is deleted when Shown leaves scope.
template <class Screen>
struct Shown {
    std::unique_ptr<Screen> screen;
    explicit Shown(state::ProviderContainer& container) : screen(std::make_unique<Screen>(container))
    {
        screen->resize(1000, 700);
        screen->show();
    }
};

LoadStateView& cardsState(QWidget& screen)
{
    return *test::child<LoadStateView>(screen, QStringLiteral("timeCardsState"));
}

// Reads the titles from the list's model, row by row, so the order is the model's row order.
QStringList tileTitles(QWidget& screen, const char* list)
{
    QStringList titles;
    const TileListModel& model = test::child<TileListView>(screen, QString::fromLatin1(list))->tiles();
    for (int row = 0; row < model.rowCount(); ++row)
        titles << model.rowAt(row).title;
    return titles;
}

// Calls seen() each time the widget receives an event of one type.
class EventRecorder : public QObject {
public:
    EventRecorder(QWidget& widget, QEvent::Type type, std::function<void()> seen) : type_(type), seen_(std::move(seen))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            seen_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> seen_;
};

// Waits up to five seconds for the named load state to show Content. It returns false if time runs
// out, so a screen that settles on Empty gives false; callers who accept Empty check for it
// separately.
bool waitForContent(QWidget& screen, const char* stateName)
{
    auto* states = test::child<LoadStateView>(screen, QString::fromLatin1(stateName));
    return QTest::qWaitFor([states] { return states->showing() == LoadStateView::Showing::Content; }, 5000);
}

}  // namespace

// Each slot builds its own fixture, so tests share no database, session or clock.
class TestTeamScreens : public QObject {
    Q_OBJECT

private slots:
    void clockInAndOutWriteTheCard();
    void twoQuickPressesOpenOneCard();
    void aPressOnAnOutOfDateLabelIsRefusedInAmber();
    void anAgentSeesOnlyTheirOwnCards();
    void aSupervisorSeesEveryCardWithNamesAndWorkedHours();
    void nobodySignedInDrawsNothing();
    void theManualCardProposesTheLastEightHours();
    void aManualCardThatEndsBeforeItStartsIsRefusedInAmber();
    void aManualCardForSomeoneElseIsRefusedForANonManager();
    void leaveFiledUntouchedIsStoredAtTheMomentOpened();
    void leaveDatesMoveTogetherAndAnEndBeforeTheStartIsRefused();
    void leaveDaysCompareAsDays_data();
    void leaveDaysCompareAsDays();
    void aManagerApprovesLeaveAndAnAgentCannot();
    void aManagersOwnLeaveAndCardAreTheirsToDecide();
};

// Clock In writes one open self card at now. Moving now 95 minutes on and clocking out closes that
// same card, which then shows 1h 35m.
void TestTeamScreens::clockInAndOutWriteTheCard()
{
    test::TeamScreenFixture f;
    f.signIn(f.agent);
    Shown<TimeCardsScreen> shown(f.container);
    auto* clock = test::child<QPushButton>(*shown.screen, QStringLiteral("clockButton"));
    // A new agent has no cards, so the screen may settle on Empty rather than Content; either one
    // passes.
    QVERIFY(waitForContent(*shown.screen, "timeCardsState") ||
            cardsState(*shown.screen).showing() == LoadStateView::Showing::Empty);
    QCOMPARE(clock->text(), QStringLiteral("Clock In"));

    QTest::mouseClick(clock, Qt::LeftButton);
    // The label changes only after the write finishes, so the check retries.
    QTRY_COMPARE(clock->text(), QStringLiteral("Clock Out"));
    std::vector<TimeCard> cards = f.storedCards();
    QCOMPARE(cards.size(), size_t(1));
    QCOMPARE(cards[0].userUuid, f.agent.uuid);
    QCOMPARE(cards[0].clockIn, f.now);
    QVERIFY(!cards[0].clockOut);
    QCOMPARE(cards[0].source, QStringLiteral("self"));
    auto* banner = test::child<QLabel>(*shown.screen, QStringLiteral("clockedInBanner"));
    QTRY_VERIFY(banner->isVisible());
    // The elapsed time is zero at clock-in, so the banner reads 0h 0m; the date and time come from
    // fixedNow.
    QCOMPARE(banner->text(), QStringLiteral("Clocked in since Mar 10 \u00B7 6:30 PM \u2014 0h 0m so far"));

    // 95 × 60 = 5700 seconds, so clock-out is 8:05 PM against the 6:30 PM clock-in, which gives 1h
    // 35m.
    f.now = f.now.addSecs(95 * 60);
    // The button was busy after the first press; the second click must wait until it is enabled
    // again.
    QTRY_VERIFY(clock->isEnabled());
    QTest::mouseClick(clock, Qt::LeftButton);
    QTRY_COMPARE(clock->text(), QStringLiteral("Clock In"));
    cards = f.storedCards();
    // Clocking out updates the one card rather than adding a second.
    QCOMPARE(cards.size(), size_t(1));
    QCOMPARE(cards[0].clockOut, std::optional<QDateTime>(f.now));
    QTRY_COMPARE(test::child<TileListView>(*shown.screen, QStringLiteral("timeCardList"))->tiles().rowAt(0).trailing,
                 QStringLiteral("1h 35m"));
    QVERIFY(!banner->isVisible());
}

void TestTeamScreens::twoQuickPressesOpenOneCard()
{
    test::TeamScreenFixture f;
    f.signIn(f.agent);
    Shown<TimeCardsScreen> shown(f.container);
    auto* clock = test::child<QPushButton>(*shown.screen, QStringLiteral("clockButton"));
    // The fixture stores no cards, so this waits for Empty.
    QTRY_VERIFY(cardsState(*shown.screen).showing() == LoadStateView::Showing::Empty);
    QTRY_VERIFY(clock->isEnabled());
    QCOMPARE(clock->text(), QStringLiteral("Clock In"));
    // Busy: disabled, or, where it holds the keyboard focus, enabled but deaf to presses and read
    // as "Working".
    const auto busy = [clock] {
        return !clock->isEnabled() || clock->accessibleDescription() == QStringLiteral("Working");
    };

    // A double-click: the first press runs at once and the button is busy until the card it
    // opened is shown; the second press arrives once the button reads "Clock Out".
    QTest::mouseClick(clock, Qt::LeftButton);
    // Checked right after the click and before further events run: the first press has already
    // made the button busy.
    QVERIFY(busy());
    QTest::mouseClick(clock, Qt::LeftButton);  // a press while busy does nothing
    QTRY_VERIFY(!busy());
    QCOMPARE(clock->text(), QStringLiteral("Clock Out"));
    // Models the second half of a double-click landing on the relabelled button. The checks below
    // require it to leave the card open and post no message.
    QTest::mouseDClick(clock, Qt::LeftButton);
    QTest::mouseRelease(clock, Qt::LeftButton);
    // Drained first, so a late write cannot slip past the card count below.
    test::drainDatabase(f.temp.db());
    QVERIFY(clock->isEnabled());
    const std::vector<TimeCard> cards = f.storedCards();
    QCOMPARE(cards.size(), size_t(1));
    QVERIFY(!cards[0].clockOut);
    QCOMPARE(clock->text(), QStringLiteral("Clock Out"));
    // An empty message bar shows the extra presses were ignored, not refused.
    QVERIFY(shown.screen->messageBar().lastText().isEmpty());
}

// The agent is clocked in through the repository before the screen opens. The gate holds the
// screen's first read, so the button still reads Clock In. Pressing it asks the store to clock in
// again, the refusal comes back as an amber message, and the label then catches up to Clock Out.
void TestTeamScreens::aPressOnAnOutOfDateLabelIsRefusedInAmber()
{
    test::TeamScreenFixture f;
    const auto& repository = f.container.read(teamRepositoryProvider);
    test::awaitOnUiThread(repository->clockIn(f.agent.uuid, {f.agent.uuid, f.agent.name}));
    f.signIn(f.agent);
    // The open card is still being read: the button reads "Clock In" though the agent is in.
    test::WorkerGate gate(f.temp.db());
    Shown<TimeCardsScreen> shown(f.container);
    auto* clock = test::child<QPushButton>(*shown.screen, QStringLiteral("clockButton"));
    QCOMPARE(clock->text(), QStringLiteral("Clock In"));
    QTest::mouseClick(clock, Qt::LeftButton);
    // Released only after the click, so the press is made while the label is still out of date.
    gate.release();
    QTRY_COMPARE(shown.screen->messageBar().lastText(), QStringLiteral("You are already clocked in."));
    QCOMPARE(shown.screen->messageBar().tone(), MessageBar::Tone::Warning);
    QCOMPARE(clock->text(), QStringLiteral("Clock Out"));
    QVERIFY(clock->isEnabled());
    test::drainDatabase(f.temp.db());
    const std::vector<TimeCard> cards = f.storedCards();
    // Still one open card: the refused press wrote nothing.
    QCOMPARE(cards.size(), size_t(1));
    QVERIFY(!cards[0].clockOut);
}

// Both users clock in, but the agent's list holds one tile, and the manual-entry button and
// worked-hours area stay hidden.
void TestTeamScreens::anAgentSeesOnlyTheirOwnCards()
{
    test::TeamScreenFixture f;
    const auto& repository = f.container.read(teamRepositoryProvider);
    test::awaitOnUiThread(repository->clockIn(f.agent.uuid, {f.agent.uuid, f.agent.name}));
    test::awaitOnUiThread(repository->clockIn(f.supervisor.uuid, {f.supervisor.uuid, f.supervisor.name}));
    f.signIn(f.agent);
    Shown<TimeCardsScreen> shown(f.container);
    QVERIFY(waitForContent(*shown.screen, "timeCardsState"));
    QCOMPARE(tileTitles(*shown.screen, "timeCardList"),
             QStringList{QStringLiteral("Mar 10 \u00B7 6:30 PM  \u2192  open")});
    QVERIFY(!test::child<QPushButton>(*shown.screen, QStringLiteral("manualEntryButton"))->isVisible());
    QVERIFY(!test::child<QWidget>(*shown.screen, QStringLiteral("workedHours"))->isVisible());
    QCOMPARE(test::child<QLabel>(*shown.screen, QStringLiteral("subtitle"))->text(),
             QStringLiteral("Your time cards. Clock in/out below."));
}

void TestTeamScreens::aSupervisorSeesEveryCardWithNamesAndWorkedHours()
{
    test::TeamScreenFixture f;
    // Stored with deletedAt set. Its card is still listed, with an em dash in place of the name,
    // in the tile title and in the chip.
    const User gone = test::storeUser(
        f.temp.db(), {.username = QStringLiteral("gone"), .name = QStringLiteral("Gone"), .deletedAt = f.now});
    f.signIn(f.supervisor);
    const auto& repository = f.container.read(teamRepositoryProvider);
    const Actor boss{f.supervisor.uuid, f.supervisor.name};
    const QDateTime nine(QDate(2026, 3, 9), QTime(9, 0));
    // 9:00 AM plus 8 × 3600 seconds is 5:00 PM on 9 March, shown as 8h 0m.
    test::awaitOnUiThread(
        repository->addManualTimeCard({f.agent.uuid, nine, nine.addSecs(8 * 3600), std::nullopt}, boss));
    test::awaitOnUiThread(repository->addManualTimeCard(
        {gone.uuid, nine.addDays(-1), nine.addDays(-1).addSecs(3600), QStringLiteral("late")}, boss));
    Shown<TimeCardsScreen> shown(f.container);
    QVERIFY(waitForContent(*shown.screen, "timeCardsState"));
    // Ana's 9 March card is listed first and the deleted user's 8 March card second.
    QTRY_COMPARE(tileTitles(*shown.screen, "timeCardList"),
                 (QStringList{QStringLiteral("Ana Agent"), QStringLiteral("\u2014")}));
    const Tile first = test::child<TileListView>(*shown.screen, QStringLiteral("timeCardList"))->tiles().rowAt(0);
    QCOMPARE(first.tag, QStringLiteral("manual"));
    QCOMPARE(first.trailing, QStringLiteral("8h 0m"));
    QCOMPARE(first.lines.front().text, QStringLiteral("Mar 9 \u00B7 9:00 AM  \u2192  Mar 9 \u00B7 5:00 PM"));
    QVERIFY(test::child<QPushButton>(*shown.screen, QStringLiteral("manualEntryButton"))->isVisible());
    QTRY_VERIFY(test::child<QWidget>(*shown.screen, QStringLiteral("workedHours"))->isVisible());
    QStringList chips;
    for (const Pill* chip : shown.screen->findChildren<Pill*>(QStringLiteral("workedChip")))
        chips << chip->text();
    // One chip per user, totalling worked time: 8h for Ana and 1h for the deleted user.
    QCOMPARE(chips, (QStringList{QStringLiteral("Ana Agent: 8h 0m"), QStringLiteral("\u2014: 1h 0m")}));

    // A long name is cut so its chip keeps the time; the whole name is in the tooltip.
    const QString longName = QString(110, QLatin1Char('M'));
    // At 110 characters, the name must be cut; the check below needs the ellipsis just before the
    // time.
    const User longNamed = test::storeUser(f.temp.db(), {.username = QStringLiteral("longname"), .name = longName});
    test::awaitOnUiThread(repository->addManualTimeCard(
        {longNamed.uuid, nine.addDays(-2), nine.addDays(-2).addSecs(7200), std::nullopt}, boss));
    // Finds the chip by its tooltip, since the text is cut. It returns null until the new card is
    // shown, which the QTRY_VERIFY below waits for.
    const auto longChip = [&] {
        for (const Pill* chip : shown.screen->findChildren<Pill*>(QStringLiteral("workedChip")))
            if (chip->toolTip().startsWith(longName))
                return chip;
        return static_cast<const Pill*>(nullptr);
    };
    QTRY_VERIFY(longChip());
    QVERIFY(longChip()->text().endsWith(QStringLiteral("\u2026: 2h 0m")));
    QCOMPARE(longChip()->toolTip(), longName + QStringLiteral(": 2h 0m"));
    // Less than 400 pixels wide shows that the cut keeps the chip short.
    QVERIFY(longChip()->sizeHint().width() < 400);

    // A name that looks like markup is a name: its tooltip reads as typed, not in bold.
    const QString markup = QStringLiteral("<b>Boss</b>");
    const User marked = test::storeUser(f.temp.db(), {.username = QStringLiteral("boss"), .name = markup});
    test::awaitOnUiThread(repository->addManualTimeCard(
        {marked.uuid, nine.addDays(-3), nine.addDays(-3).addSecs(3600), std::nullopt}, boss));
    const auto markedChip = [&] {
        for (const Pill* chip : shown.screen->findChildren<Pill*>(QStringLiteral("workedChip")))
            if (chip->text().startsWith(markup))
                return chip;
        return static_cast<const Pill*>(nullptr);
    };
    QTRY_VERIFY(markedChip());
    QCOMPARE(test::shownText(markedChip()->toolTip()), markup + QStringLiteral(": 1h 0m"));
}

// With no one signed in, both screens are built and shown, but their main action buttons stay
// hidden.
void TestTeamScreens::nobodySignedInDrawsNothing()
{
    test::TeamScreenFixture f;
    Shown<TimeCardsScreen> cards(f.container);
    Shown<LeaveScreen> leave(f.container);
    QVERIFY(!test::child<QPushButton>(*cards.screen, QStringLiteral("clockButton"))->isVisible());
    QVERIFY(!test::child<QPushButton>(*leave.screen, QStringLiteral("fileLeaveButton"))->isVisible());
}

// With now at 6:30 PM, the dialog proposes 10:30 AM to 6:30 PM. Saving without changes stores an
// eight-hour manual card for the first staff entry, created by the supervisor.
void TestTeamScreens::theManualCardProposesTheLastEightHours()
{
    test::TeamScreenFixture f;
    f.signIn(f.supervisor);
    Shown<TimeCardsScreen> shown(f.container);
    QVERIFY(waitForContent(*shown.screen, "timeCardsState") ||
            cardsState(*shown.screen).showing() == LoadStateView::Showing::Empty);
    QTest::mouseClick(test::child<QPushButton>(*shown.screen, QStringLiteral("manualEntryButton")), Qt::LeftButton);
    // A QPointer, so the check at the end accepts the dialog whether it is hidden or deleted once
    // saved.
    QPointer<ManualTimeCardDialog> dialog = test::shownChild<ManualTimeCardDialog>(*shown.screen);
    QVERIFY(dialog);
    QCOMPARE(test::child<MomentRow>(*dialog, QStringLiteral("clockIn"))->text(),
             QStringLiteral("Mar 10, 2026 \u00B7 10:30 AM"));
    QCOMPARE(test::child<MomentRow>(*dialog, QStringLiteral("clockOut"))->text(),
             QStringLiteral("Mar 10, 2026 \u00B7 6:30 PM"));
    // Its button is read with the moment it changes.
    QCOMPARE(test::child<QWidget>(*dialog, QStringLiteral("clockOutChange"))->accessibleName(),
             QStringLiteral("Change Clock out, Mar 10, 2026 \u00B7 6:30 PM"));
    // Every user of the staff list, by name, the supervisor entering the card included.
    auto* staff = test::child<QComboBox>(*dialog, QStringLiteral("staff"));
    QCOMPARE(staff->count(), 2);
    QCOMPARE(staff->itemText(1), QStringLiteral("Sam Supervisor"));
    // Ana is the current entry, so saving without touching the combo files the card for her.
    QCOMPARE(staff->currentText(), QStringLiteral("Ana Agent"));
    QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
    QTRY_VERIFY(!dialog || !dialog->isVisible());
    const std::vector<TimeCard> cards = f.storedCards();
    QCOMPARE(cards.size(), size_t(1));
    QCOMPARE(cards[0].userUuid, f.agent.uuid);
    // 8 × 3600 = 28800 seconds, the 10:30 AM to 6:30 PM span proposed.
    QCOMPARE(cards[0].clockIn.secsTo(*cards[0].clockOut), 8 * 3600);
    QCOMPARE(cards[0].source, QStringLiteral("manual"));
    QCOMPARE(cards[0].createdBy, std::optional<QString>(f.supervisor.uuid));
}

void TestTeamScreens::aManualCardThatEndsBeforeItStartsIsRefusedInAmber()
{
    test::TeamScreenFixture f;
    f.signIn(f.supervisor);
    // Built directly, with the agent as the only staff entry, instead of opened from a screen.
    ManualTimeCardDialog dialog(f.container, {f.agent});
    dialog.show();
    f.datePickers->answer = QDate(2026, 3, 10);
    f.timePickers->answer = QTime(9, 15);
    QTest::mouseClick(&test::child<MomentRow>(dialog, QStringLiteral("clockOut"))->changeButton(), Qt::LeftButton);
    QTRY_COMPARE(test::child<MomentRow>(dialog, QStringLiteral("clockOut"))->text(),
                 QStringLiteral("Mar 10, 2026 \u00B7 9:15 AM"));
    // The time picker opened at the row's previous time, 6:30 PM.
    QCOMPARE(f.timePickers->requests, std::vector<QTime>{QTime(18, 30)});
    QCOMPARE(f.datePickers->requests.front().minimum, QDate(2020, 1, 1));
    QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
    // 9:15 AM is before the proposed 10:30 AM clock-in, so saving is refused at once, with no
    // wait.
    QCOMPARE(dialog.messageBar().lastText(), QStringLiteral("The clock-out is before the clock-in."));
    QTRY_COMPARE(test::refusalMisread(test::child<MomentRow>(dialog, QStringLiteral("clockOut"))->changeButton(),
                                      QStringLiteral("The clock-out is before the clock-in.")),
                 QString());
    QCOMPARE(dialog.messageBar().tone(), MessageBar::Tone::Warning);
    // Drained before checking that no card was stored.
    test::drainDatabase(f.temp.db());
    QVERIFY(f.storedCards().empty());

    // A cancelled time pick keeps the value.
    f.timePickers->answer.reset();
    QTest::mouseClick(&test::child<MomentRow>(dialog, QStringLiteral("clockOut"))->changeButton(), Qt::LeftButton);
    QCOMPARE(test::child<MomentRow>(dialog, QStringLiteral("clockOut"))->text(),
             QStringLiteral("Mar 10, 2026 \u00B7 9:15 AM"));
}

// The dialog opens with a supervisor signed in, then the stored role is changed to agent. The
// store's refusal comes back as an error, the dialog stays open, and its button is enabled again.
void TestTeamScreens::aManualCardForSomeoneElseIsRefusedForANonManager()
{
    test::TeamScreenFixture f;
    f.signIn(f.supervisor);
    ManualTimeCardDialog dialog(f.container, {f.agent});
    dialog.show();
    // The supervisor was made an agent after the dialog opened: the store judges the stored role.
    f.temp.run([&](SqlConnection& c) {
        c.update(UsersCompanion{.role = QStringLiteral("agent")}, QStringLiteral("uuid = ?"), {f.supervisor.uuid});
    });
    QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
    // QTRY_VERIFY, because the refusal comes from the store after the save runs, unlike the input
    // checks above.
    QTRY_VERIFY(dialog.messageBar().lastText().startsWith(QStringLiteral("Error: ")));
    QVERIFY(dialog.messageBar().lastText().contains(QStringLiteral("Entering a time card by hand")));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.primaryButton().isEnabled());
    QVERIFY(f.storedCards().empty());
}

// With nothing but the reason touched, the request is stored as a pending vacation whose start and
// end are both the moment the dialog opened. The list then shows it tagged Pending.
void TestTeamScreens::leaveFiledUntouchedIsStoredAtTheMomentOpened()
{
    test::TeamScreenFixture f;
    f.signIn(f.agent);
    Shown<LeaveScreen> shown(f.container);
    QTRY_COMPARE(test::child<LoadStateView>(*shown.screen, QStringLiteral("leaveState"))->showing(),
                 LoadStateView::Showing::Empty);
    QTest::mouseClick(test::child<QPushButton>(*shown.screen, QStringLiteral("fileLeaveButton")), Qt::LeftButton);
    QPointer<LeaveDialog> dialog = test::shownChild<LeaveDialog>(*shown.screen);
    QVERIFY(dialog);
    auto* type = test::child<QComboBox>(*dialog, QStringLiteral("type"));
    // The type combo offers five types, with Vacation selected first.
    QCOMPARE(type->count(), 5);
    QCOMPARE(type->currentText(), QStringLiteral("Vacation"));
    // The spaces around the word are dropped on storing, so the stored reason is "family".
    QTest::keyClicks(test::child<QPlainTextEdit>(*dialog, QStringLiteral("reason")), QStringLiteral("  family  "));
    QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
    QTRY_COMPARE(f.storedLeave().size(), size_t(1));
    const LeaveRequest stored = f.storedLeave()[0];
    QCOMPARE(stored.userUuid, f.agent.uuid);
    // Shown as "Vacation" and stored as "vacation".
    QCOMPARE(stored.type, QStringLiteral("vacation"));
    QCOMPARE(stored.startDate, f.now);
    QCOMPARE(stored.endDate, f.now);
    QCOMPARE(stored.reason, std::optional<QString>(QStringLiteral("family")));
    QCOMPARE(stored.status, QStringLiteral("pending"));
    QTRY_COMPARE(tileTitles(*shown.screen, "leaveList"), QStringList{QStringLiteral("Vacation")});
    QCOMPARE(test::child<TileListView>(*shown.screen, QStringLiteral("leaveList"))->tiles().rowAt(0).tag,
             QStringLiteral("Pending"));
}

// Picking 12 March for From also moves To to that day. Picking 8 March for To then leaves From
// alone, and saving is refused in amber.
void TestTeamScreens::leaveDatesMoveTogetherAndAnEndBeforeTheStartIsRefused()
{
    test::TeamScreenFixture f;
    f.signIn(f.agent);
    LeaveDialog dialog(f.container, f.agent.uuid);
    dialog.show();
    auto* from = test::child<MomentRow>(dialog, QStringLiteral("from"));
    auto* to = test::child<MomentRow>(dialog, QStringLiteral("to"));
    f.datePickers->answer = QDate(2026, 3, 12);
    QTest::mouseClick(&from->changeButton(), Qt::LeftButton);
    // A picked day is set to midnight, not to the 6:30 PM of the untouched rows.
    QCOMPARE(from->value(), QDateTime(QDate(2026, 3, 12), QTime(0, 0)));
    QCOMPARE(to->value(), QDateTime(QDate(2026, 3, 12), QTime(0, 0)));
    f.datePickers->answer = QDate(2026, 3, 8);
    QTest::mouseClick(&to->changeButton(), Qt::LeftButton);
    QCOMPARE(from->text(), QStringLiteral("Mar 12, 2026"));
    QCOMPARE(to->text(), QStringLiteral("Mar 8, 2026"));
    QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
    QCOMPARE(dialog.messageBar().lastText(), QStringLiteral("The leave ends before it starts."));
    QCOMPARE(dialog.messageBar().tone(), MessageBar::Tone::Warning);
    // Retried until refusalMisread, given To's change button and the refusal text, returns an
    // empty string.
    QTRY_COMPARE(test::refusalMisread(to->changeButton(), QStringLiteral("The leave ends before it starts.")),
                 QString());
    test::drainDatabase(f.temp.db());
    // No leave request was stored.
    QVERIFY(f.storedLeave().empty());
}

void TestTeamScreens::leaveDaysCompareAsDays_data()
{
    // A day picked with "Change" is that day's midnight; an untouched row keeps the moment the
    // dialog opened (10 March, 6:30 PM). An invalid day leaves the row untouched.
    QTest::addColumn<QDate>("fromDay");
    QTest::addColumn<QDate>("toDay");
    QTest::addColumn<bool>("filed");
    // To becomes 10 March at midnight, earlier in time than From at 6:30 PM, yet the request files
    // because only the days are compared.
    QTest::newRow("today only: To picked for today") << QDate() << QDate(2026, 3, 10) << true;
    // From is midnight and To is 6:30 PM, both on 10 March.
    QTest::newRow("today only: From picked for today") << QDate(2026, 3, 10) << QDate() << true;
    QTest::newRow("today and tomorrow") << QDate() << QDate(2026, 3, 11) << true;
    // 9 March comes before From's 10 March, so the request is refused.
    QTest::newRow("To picked for yesterday") << QDate() << QDate(2026, 3, 9) << false;
}

void TestTeamScreens::leaveDaysCompareAsDays()
{
    QFETCH(QDate, fromDay);
    QFETCH(QDate, toDay);
    QFETCH(bool, filed);
    test::TeamScreenFixture f;
    f.signIn(f.agent);
    LeaveDialog dialog(f.container, f.agent.uuid);
    dialog.show();
    auto* from = test::child<MomentRow>(dialog, QStringLiteral("from"));
    auto* to = test::child<MomentRow>(dialog, QStringLiteral("to"));
    // An invalid day means the row is not touched, so its value is still the fixture's now.
    const QDateTime expectedFrom = fromDay.isValid() ? QDateTime(fromDay, QTime(0, 0)) : f.now;
    const QDateTime expectedTo = toDay.isValid() ? QDateTime(toDay, QTime(0, 0)) : f.now;
    if (fromDay.isValid()) {
        f.datePickers->answer = fromDay;
        QTest::mouseClick(&from->changeButton(), Qt::LeftButton);
    }
    if (toDay.isValid()) {
        f.datePickers->answer = toDay;
        QTest::mouseClick(&to->changeButton(), Qt::LeftButton);
    }
    QCOMPARE(from->value(), expectedFrom);
    QCOMPARE(to->value(), expectedTo);
    QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
    if (!filed) {
        // The refused case posts an amber message and stores nothing.
        QCOMPARE(dialog.messageBar().lastText(), QStringLiteral("The leave ends before it starts."));
        QCOMPARE(dialog.messageBar().tone(), MessageBar::Tone::Warning);
        test::drainDatabase(f.temp.db());
        QVERIFY(f.storedLeave().empty());
        return;
    }
    // Waits for the dialog to be accepted once the request is stored.
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    const std::vector<LeaveRequest> stored = f.storedLeave();
    QCOMPARE(stored.size(), size_t(1));
    QCOMPARE(stored[0].startDate, expectedFrom);
    QCOMPARE(stored[0].endDate, expectedTo);
}

// The agent sees their own sick leave with no approve button, and the store throws when the agent
// tries to review it. The supervisor sees the tile prefixed with the agent's name, reaches Approve
// from the list with Tab, and presses Space. The approval stores the reviewer and now, and removes
// the button.
void TestTeamScreens::aManagerApprovesLeaveAndAnAgentCannot()
{
    test::TeamScreenFixture f;
    const auto& repository = f.container.read(teamRepositoryProvider);
    test::awaitOnUiThread(repository->fileLeave({f.agent.uuid, QStringLiteral("sick"), f.now, f.now, std::nullopt},
                                                {f.agent.uuid, f.agent.name}));
    // The review buttons are named with this id, as approve<id> and reject<id>.
    const qint64 id = f.storedLeave()[0].id;
    {
        f.signIn(f.agent);
        // This screen is destroyed at the end of the block, before the supervisor's screen is
        // made.
        Shown<LeaveScreen> shown(f.container);
        QVERIFY(waitForContent(*shown.screen, "leaveState"));
        QCOMPARE(tileTitles(*shown.screen, "leaveList"), QStringList{QStringLiteral("Sick")});
        QVERIFY(shown.screen->findChildren<QPushButton*>(QStringLiteral("approve%1").arg(id)).isEmpty());
        // The store refuses an agent's review too.
        QVERIFY_THROWS_EXCEPTION(
            std::exception, test::awaitOnUiThread(repository->reviewLeave(id, true, {f.agent.uuid, f.agent.name})));
        // Still pending after the refused review.
        QCOMPARE(f.storedLeave()[0].status, QStringLiteral("pending"));
    }
    f.signIn(f.supervisor);
    Shown<LeaveScreen> shown(f.container);
    QVERIFY(waitForContent(*shown.screen, "leaveState"));
    QTRY_COMPARE(tileTitles(*shown.screen, "leaveList"), QStringList{QStringLiteral("Ana Agent  \u00B7  Sick")});
    QCOMPARE(test::child<QLabel>(*shown.screen, QStringLiteral("subtitle"))->text(),
             QStringLiteral("All leave requests. Approve or reject below."));
    // By keyboard: the review buttons follow the list in the Tab order.
    auto* list = test::child<TileListView>(*shown.screen, QStringLiteral("leaveList"));
    const auto approve = [&] { return shown.screen->findChild<QPushButton*>(QStringLiteral("approve%1").arg(id)); };
    test::drainDatabase(f.temp.db());
    shown.screen->activateWindow();
    // Keyboard focus checks need an active window, so the test waits for one before moving focus.
    QVERIFY(QTest::qWaitForWindowActive(shown.screen.get()));
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Tab);
    QTRY_VERIFY(approve() && approve()->hasFocus());
    // Space presses the focused button.
    QTest::keyClick(approve(), Qt::Key_Space);
    QTRY_COMPARE(test::child<TileListView>(*shown.screen, QStringLiteral("leaveList"))->tiles().rowAt(0).tag,
                 QStringLiteral("Approved"));
    const LeaveRequest stored = f.storedLeave()[0];
    QCOMPARE(stored.status, QStringLiteral("approved"));
    QCOMPARE(stored.reviewedBy, std::optional<QString>(f.supervisor.uuid));
    // reviewedAt is the fixture's now, 10 March at 6:30 PM.
    QCOMPARE(stored.reviewedAt, std::optional<QDateTime>(f.now));
    // Once the request is approved, its approve button goes away.
    QTRY_VERIFY(shown.screen->findChildren<QPushButton*>(QStringLiteral("approve%1").arg(id)).isEmpty());
}

// An office whose only manager is its super administrator still decides that person's leave and
// corrects their card: their own pending request carries the buttons, their own name is offered.
void TestTeamScreens::aManagersOwnLeaveAndCardAreTheirsToDecide()
{
    test::TeamScreenFixture f;
    const Actor boss{f.supervisor.uuid, f.supervisor.name};
    // The supervisor files their own vacation, acting as themselves.
    test::awaitOnUiThread(
        f.container.read(teamRepositoryProvider)
            ->fileLeave({f.supervisor.uuid, QStringLiteral("vacation"), f.now, f.now, std::nullopt}, boss));
    const qint64 id = f.storedLeave()[0].id;
    f.signIn(f.supervisor);
    {
        Shown<LeaveScreen> shown(f.container);
        QVERIFY(waitForContent(*shown.screen, "leaveState"));
        // Looked up again on every call, so each check sees the button currently shown, or null.
        const auto reject = [&] { return shown.screen->findChild<QPushButton*>(QStringLiteral("reject%1").arg(id)); };
        QTRY_VERIFY(reject());
        QTest::mouseClick(reject(), Qt::LeftButton);
        QTRY_COMPARE(test::child<TileListView>(*shown.screen, QStringLiteral("leaveList"))->tiles().rowAt(0).tag,
                     QStringLiteral("Rejected"));
        // Once the request is rejected, its reject button goes away.
        QTRY_VERIFY(!reject());
    }
    const LeaveRequest decided = f.storedLeave()[0];
    QCOMPARE(decided.status, QStringLiteral("rejected"));
    QCOMPARE(decided.reviewedBy, std::optional<QString>(f.supervisor.uuid));

    // Both users are offered, and the supervisor picks their own name by its text.
    ManualTimeCardDialog dialog(f.container, {f.agent, f.supervisor});
    dialog.show();
    auto* staff = test::child<QComboBox>(dialog, QStringLiteral("staff"));
    staff->setCurrentIndex(staff->findText(QStringLiteral("Sam Supervisor")));
    QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
    QTRY_COMPARE(f.storedCards().size(), size_t(1));
    // The card belongs to the supervisor and records the supervisor as its creator.
    QCOMPARE(f.storedCards()[0].userUuid, f.supervisor.uuid);
    QCOMPARE(f.storedCards()[0].createdBy, std::optional<QString>(f.supervisor.uuid));
}

// A full QApplication is made, unlike the GUI-less sync test, because these tests show widgets.
QTEST_MAIN(TestTeamScreens)
#include "tst_team_screens.moc"
