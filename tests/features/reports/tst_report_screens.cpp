#include "app/theme_installer.h"
#include "core/collections/cf_rates.h"
#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "features/common/app_database_provider.h"
#include "features/common/data_table_view.h"
#include "features/common/date_range_dialog.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/pill.h"
#include "features/common/tile_list.h"
#include "features/reports/agent_report_table.h"
#include "features/reports/commission/cf_rates_note.h"
#include "features/reports/commission/commission_screen.h"
#include "features/reports/commission/commission_table.h"
#include "features/reports/field_visits_screen.h"
#include "features/reports/report_providers.h"
#include "features/reports/report_range_pick.h"
#include "features/reports/report_stat_tile.h"
#include "features/reports/reports_screen.h"
#include "features/reports/visit_tile.h"
#include "support/collections_rows.h"
#include "support/report_rows.h"
#include "support/temp_database.h"
#include "support/ui/assistive_input.h"
#include "support/ui/file_dialogs_stand_in.h"
#include "support/ui/gallery.h"
#include "support/ui/stand_in_date_pickers.h"
#include "support/ui/test_session.h"
#include "support/ui/user_input.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "tables/app_settings_table.h"
#include "tables/collection_payments_table.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using namespace virav;

namespace {

// The fixed now is March 10, so the default report period is March 2026. Tomorrow, March 11, is
// the last day a picker offers unless the period reaches further.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30));

QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Declaration order matters: temp, files and pickers must exist before the container's overrides
// take them.
struct Fixture {
    test::TempDatabase temp;
    // Shared with the container's override, so the test keeps a handle to script answers and to
    // read the requests made.
    std::shared_ptr<test::FileDialogsStandIn> files = std::make_shared<test::FileDialogsStandIn>();
    std::shared_ptr<test::StandInDatePickers> pickers = std::make_shared<test::StandInDatePickers>();
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()),
         sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); }),
         clockProvider.overrideWithValue([] { return kNow; }),
         fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(files)),
         datePickersProvider.overrideWithValue(std::shared_ptr<DatePickers>(pickers))}};
    // Export targets are written under this directory, which goes away with the fixture.
    QTemporaryDir dir;

    explicit Fixture(bool seeded = true)
    {
        // Hooked up first so that screens reload after the seeding and after any write a test
        // makes.
        refreshOnDatabaseChanges(container, temp.db());
        // Signed in as an admin, a role that may read the reports.
        static_cast<test::TestSession&>(container.notifier(sessionProvider))
            .signIn(QStringLiteral("u1"), QStringLiteral("admin"), QStringLiteral("Office Admin"));
        // Fixture(false) leaves the database empty for tests that need no rows or that seed their
        // own.
        if (seeded)
            test::ReportPortfolio::seed(temp);
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Waits until queued database work, change notices included, has run.
    void settle() { test::drainDatabase(temp.db()); }
};

QString fileText(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as "<missing>", which matches no expected content, so a
    // check fails instead of seeing empty text.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

// The tiles' "label=value" texts in screen order.
QStringList tileTexts(const ReportsScreen& screen)
{
    QStringList texts;
    for (const ReportStatTile* tile : screen.findChildren<ReportStatTile*>())
        texts << tile->label() + u'=' + tile->value();
    return texts;
}

// The cells of a table model, row by row, joined with "|".
template <class Row>
QStringList modelRows(const RowTableModel<Row>& model)
{
    QStringList rows;
    // Reads the display text of each cell, so the compared strings are the formatted figures the
    // user sees.
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.data(model.index(row, column)).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

QStringList tileTitles(const FieldVisitsScreen& screen)
{
    QStringList titles;
    // Titles come in the list's row order.
    for (const Tile& tile : screen.list().tiles().rows())
        titles << tile.title;
    return titles;
}

}  // namespace

// Each slot builds its own Fixture, so no test sees another's rows, range or files.
class TestReportScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void summaryTilesMatchTheRows();
    void agentRowsMatchTheRows();
    void rangePickChangesTheFigures();
    void rangePickOffersTheSelectableDays_data();
    void rangePickOffersTheSelectableDays();
    void cancelledRangePickChangesNothing();
    void emptyRangeShowsZerosAndTheEmptyText();
    void failingReportShowsTheErrorAndNoTiles();
    void callLogExportWritesEveryRecordOfTheRange();
    void callLogExportGoesPastTheScreensCap();
    void callLogExportOfAnEmptyRangeWritesTheHeader();
    void cancelledCallLogExportWritesNothing();
    void refusedCallLogPathShowsTheErrorAndLeavesNoFile();

    void visitListShowsEveryLiveVisit();
    void visitChipsFilterTheList();
    void visitTileSubtitleSkipsWhatIsMissing_data();
    void visitTileSubtitleSkipsWhatIsMissing();
    void noVisitsShowsTheEmptyState();
    void failingVisitListShowsTheError();

    void commissionRowsPerAgentWithTheTotal();
    void commissionPayoutsWithABaseAllowance();
    void aNegativeBaseAllowanceCountsAsZero();
    void commissionColumnsFitWithoutCuttingFigures_data();
    void commissionColumnsFitWithoutCuttingFigures();
    void commissionRateFieldReadsAsTyped_data();
    void commissionRateFieldReadsAsTyped();
    void commissionExportWritesTheExactFile();
    void commissionExportOfAnEmptyPeriodIsDisabled();
    void refusedCommissionPathShowsTheErrorAndLeavesNoFile();
    void commissionRangePickSetsWholeDays();
    void feeRateNoteShowsTheStoredRates();
    void commissionFieldsShowTheParametersInForce();
    void commissionFieldsFollowAssistiveTechnology_data();
    void commissionFieldsFollowAssistiveTechnology();
};

void TestReportScreens::initTestCase()
{
    // Set before any date is formatted. tzset makes the C library pick up the new TZ, so local
    // dates render the same on every machine.
    qputenv("TZ", "Asia/Manila");
    tzset();
    // Colours compared later come from AppTheme::light(), so that theme must be the one installed.
    ThemeInstaller::apply(*qApp, AppTheme::light());
}

void TestReportScreens::summaryTilesMatchTheRows()
{
    Fixture f;
    ReportsScreen screen(f.container);
    screen.show();
    // Waits for all eleven tiles before comparing their texts.
    QTRY_COMPARE(tileTexts(screen).size(), 11);
    // Connect rate is connected over contacts: 3 of 12 shows 25%.
    QCOMPARE(tileTexts(screen),
             (QStringList{"Contacts=12", "Connect rate=25%", "Connected=3", "Unconnected=8", "RPC=1", "TPC=1", "PTP=1",
                          "PTP kept=1", "PTP broken=1", "Payments=5", "Collected=\u20B124,834.50"}));
    const auto tiles = screen.findChildren<ReportStatTile*>();
    // Tone is checked on a sample of the tiles: Contacts, Unconnected, TPC, PTP and Collected.
    QCOMPARE(tiles.at(0)->tone(), TextTone::Primary);
    QCOMPARE(tiles.at(3)->tone(), TextTone::Danger);
    QCOMPARE(tiles.at(5)->tone(), TextTone::Accent);
    QCOMPARE(tiles.at(6)->tone(), TextTone::Highlight);
    QCOMPARE(tiles.at(10)->tone(), TextTone::Success);
    // With no range set, the button shows the default month taken from kNow.
    QCOMPARE(test::child<QPushButton>(screen, "rangeButton")->text(),
             QStringLiteral("Mar 1, 2026 \u2013 Mar 31, 2026"));
}

void TestReportScreens::agentRowsMatchTheRows()
{
    Fixture f;
    ReportsScreen screen(f.container);
    screen.show();
    const auto& model = screen.agentTable().model();
    // There are four agent rows, built from the seeded calls and payments.
    QTRY_COMPARE(model.rowCount(), 4);
    // Connect% rounds connected over attempts: Ana's 1 of 8 is 12.5% and shows 13%, and Ben's 2 of
    // 3 shows 67%.
    QCOMPARE(modelRows(model), (QStringList{
                                   "Ana Reyes|8|1|13%|1|0|0|0|2|\u20B121,234.50",
                                   "Ben Cruz|3|2|67%|0|1|1|1|1|\u20B1500.00",
                                   "System|1|0|0%|0|0|0|0|1|\u20B1100.00",
                                   "Santos, Cara|0|0|0%|0|0|0|0|1|\u20B13,000.00",
                               }));
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Connect%"));
    // Figures are right-aligned; column 3 of the first row is checked as an example.
    QVERIFY(model.data(model.index(0, 3), Qt::TextAlignmentRole).value<Qt::Alignment>().testFlag(Qt::AlignRight));
}

void TestReportScreens::rangePickChangesTheFigures()
{
    Fixture f;
    ReportsScreen screen(f.container);
    screen.show();
    QTRY_COMPARE(tileTexts(screen).value(0), QStringLiteral("Contacts=12"));
    f.pickers->rangeAnswer = DateRange{QDate(2026, 2, 1), QDate(2026, 2, 28)};
    QTest::mouseClick(test::child<QPushButton>(screen, "rangeButton"), Qt::LeftButton);

    // The picked days become a whole-day range ending at 23:59:59 on February 28.
    QTRY_COMPARE(f.container.read(reportRangeProvider), (ReportRange{at(2026, 2, 1), at(2026, 2, 28, 23, 59, 59)}));
    // February holds one contact, and it was connected, hence 100%; the 700.00 collected is all
    // Ben's.
    QTRY_COMPARE(tileTexts(screen).value(0), QStringLiteral("Contacts=1"));
    QCOMPARE(tileTexts(screen).value(1), QStringLiteral("Connect rate=100%"));
    QCOMPARE(tileTexts(screen).value(10), QStringLiteral("Collected=\u20B1700.00"));
    QTRY_COMPARE(modelRows(screen.agentTable().model()),
                 QStringList{QStringLiteral("Ben Cruz|1|1|100%|0|0|0|0|1|\u20B1700.00")});
    QCOMPARE(test::child<QPushButton>(screen, "rangeButton")->text(),
             QStringLiteral("Feb 1, 2026 \u2013 Feb 28, 2026"));
}

void TestReportScreens::rangePickOffersTheSelectableDays_data()
{
    // Each row gives the range in force, then the first and last day the picker must offer.
    QTest::addColumn<ReportRange>("current");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // From January 1, 2020 to tomorrow (March 11), widened to take in the period as it stands.
    QTest::newRow("this month reaches past tomorrow")
        << ReportRange{at(2026, 3, 1), at(2026, 3, 31, 23, 59, 59)} << QDate(2020, 1, 1) << QDate(2026, 3, 31);
    // This range ends before tomorrow, so the picker stops at March 11.
    QTest::newRow("a past range") << ReportRange{at(2025, 1, 3), at(2025, 1, 5, 23, 59, 59)} << QDate(2020, 1, 1)
                                  << QDate(2026, 3, 11);
    // This range starts before January 1, 2020, so the first selectable day moves back to its
    // start.
    QTest::newRow("before the first day")
        << ReportRange{at(2019, 12, 1), at(2019, 12, 31, 23, 59, 59)} << QDate(2019, 12, 1) << QDate(2026, 3, 11);
}

void TestReportScreens::rangePickOffersTheSelectableDays()
{
    QFETCH(ReportRange, current);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    // No seeded rows, because only the picker's request and the resulting range are checked.
    Fixture f(false);
    // Set before the screen exists, so the screen opens on this range.
    f.container.notifier(reportRangeProvider).set(current.from, current.to);
    ReportsScreen screen(f.container);
    screen.show();
    // The answer lies inside every row's bounds, so the pick is accepted.
    f.pickers->rangeAnswer = DateRange{QDate(2025, 1, 3), QDate(2025, 1, 5)};
    QTest::mouseClick(test::child<QPushButton>(screen, "rangeButton"), Qt::LeftButton);

    // One click opens the picker exactly once.
    QTRY_COMPARE(f.pickers->rangeRequests.size(), size_t(1));
    const DateRange days{current.from.date(), current.to.date()};
    const test::StandInDatePickers::RangeRequest request = f.pickers->rangeRequests.front();
    // The picker opens on the period as it stands.
    QCOMPARE(request, (test::StandInDatePickers::RangeRequest{days, first, last}));
    QTRY_COMPARE(f.container.read(reportRangeProvider), (ReportRange{at(2025, 1, 3), at(2025, 1, 5, 23, 59, 59)}));
    QCOMPARE(test::child<QPushButton>(screen, "rangeButton")->text(), QStringLiteral("Jan 3, 2025 \u2013 Jan 5, 2025"));

    // The calendars show it whole, and OK alone gives it back unchanged.
    DateRangeDialog calendars(request.initial, request.minimum, request.maximum);
    QCOMPARE(calendars.range(), days);
    QCOMPARE(ReportRangePick::fromDays(calendars.range()), current);
}

void TestReportScreens::cancelledRangePickChangesNothing()
{
    Fixture f(false);
    ReportsScreen screen(f.container);
    screen.show();
    const ReportRange before = f.container.read(reportRangeProvider);
    // No rangeAnswer is scripted here, so the picker comes back without a range, as a cancel
    // would.
    QTest::mouseClick(test::child<QPushButton>(screen, "rangeButton"), Qt::LeftButton);
    QTRY_COMPARE(f.pickers->rangeRequests.size(), size_t(1));
    // Settling first means any late write would already have happened before the range is
    // compared.
    f.settle();
    QCOMPARE(f.container.read(reportRangeProvider), before);
}

void TestReportScreens::emptyRangeShowsZerosAndTheEmptyText()
{
    Fixture f;
    // January holds none of the seeded rows.
    f.container.notifier(reportRangeProvider).set(at(2026, 1, 1), at(2026, 1, 31, 23, 59, 59));
    ReportsScreen screen(f.container);
    screen.show();
    QTRY_COMPARE(tileTexts(screen).size(), 11);
    QCOMPARE(tileTexts(screen),
             (QStringList{"Contacts=0", "Connect rate=\u2014", "Connected=0", "Unconnected=0", "RPC=0", "TPC=0",
                          "PTP=0", "PTP kept=0", "PTP broken=0", "Payments=0", "Collected=\u20B10.00"}));
    // The agent table switches to its empty state and shows its empty widget.
    QTRY_COMPARE(screen.agentTable().states().showing(), LoadStateView::Showing::Empty);
    QVERIFY(test::child<QWidget>(screen, "agentReportEmpty")->isVisible());
}

void TestReportScreens::failingReportShowsTheErrorAndNoTiles()
{
    Fixture f;
    // Renaming the payments table makes the report queries fail.
    f.temp.run([](SqlConnection& c) { c.execute(QStringLiteral("ALTER TABLE collection_payments RENAME TO gone")); });
    ReportsScreen screen(f.container);
    screen.show();
    // The failure reaches the agent table's load state as text prefixed with "Error: ".
    QTRY_COMPARE(screen.agentTable().states().showing(), LoadStateView::Showing::Error);
    QVERIFY(screen.agentTable().states().errorText().startsWith(QStringLiteral("Error: ")));
    f.settle();
    // No tiles are shown once loading failed, while the tile area still keeps its 80-pixel minimum
    // height.
    QVERIFY(tileTexts(screen).isEmpty());
    QCOMPARE(test::child<QWidget>(screen, "reportTiles")->minimumHeight(), 80);
}

void TestReportScreens::callLogExportWritesEveryRecordOfTheRange()
{
    Fixture f;
    ReportsScreen screen(f.container);
    screen.show();
    f.files->answer(f.path(QStringLiteral("calls.csv")));
    QTest::mouseClick(test::child<QPushButton>(screen, "exportCallLogsButton"), Qt::LeftButton);

    // The message counts the records written, and its tone marks success.
    QTRY_COMPARE(screen.messageBar().lastText(), QStringLiteral("Exported 12 call log(s)."));
    QCOMPARE(screen.messageBar().tone(), MessageBar::Tone::Success);
    // One save dialog was requested, and its title, proposed file name and csv filter are checked.
    QCOMPARE(f.files->requests().size(), size_t(1));
    QCOMPARE(f.files->requests().front().title, QStringLiteral("Export daily call logs"));
    QCOMPARE(f.files->requests().front().proposedName, QStringLiteral("call-logs.csv"));
    QCOMPARE(f.files->requests().front().extensions, QStringList{QStringLiteral("csv")});

    const QString text = fileText(f.path(QStringLiteral("calls.csv")));
    // The file starts with the 11-column header and has no newline after the last record.
    QVERIFY(text.startsWith(
        QStringLiteral("Date,Customer,Agent,Type,Direction,Disposition,Connected,Group,AttemptNo,Response,Remarks\n")));
    QVERIFY(!text.endsWith(u'\n'));
    // Newest first: the field attempt of an account not on this PC, then Ben's SMS, ...
    QVERIFY(text.contains(QStringLiteral("\n2026-03-07 14:00,\u2014,,field,out,,No,,,,\n")));
    QVERIFY(text.endsWith(u'\n' + test::ReportPortfolio::connectedCallLogLine()));
    // Twelve records, one of them over two lines.
    QCOMPARE(text.count(u'\n'), 13);
}

void TestReportScreens::callLogExportGoesPastTheScreensCap()
{
    Fixture f(false);
    // Seeds 2050 calls so that the export must read past what the screen lists.
    test::seedManyCalls(f.temp, 2050);
    ReportsScreen screen(f.container);
    screen.show();
    f.files->answer(f.path(QStringLiteral("many.csv")));
    QTest::mouseClick(test::child<QPushButton>(screen, "exportCallLogsButton"), Qt::LeftButton);

    QTRY_COMPARE(screen.messageBar().lastText(), QStringLiteral("Exported 2050 call log(s)."));
    const QString text = fileText(f.path(QStringLiteral("many.csv")));
    // The header plus 2050 records, with no trailing newline, gives exactly 2050 line breaks.
    QCOMPARE(text.count(u'\n'), 2050);
    QVERIFY(text.endsWith(QStringLiteral("\n2026-03-15 08:00,\u2014,Many Calls,call,,,,,,,")));
}

void TestReportScreens::callLogExportOfAnEmptyRangeWritesTheHeader()
{
    Fixture f;
    // An empty January period.
    f.container.notifier(reportRangeProvider).set(at(2026, 1, 1), at(2026, 1, 31, 23, 59, 59));
    ReportsScreen screen(f.container);
    screen.show();
    f.files->answer(f.path(QStringLiteral("empty.csv")));
    QTest::mouseClick(test::child<QPushButton>(screen, "exportCallLogsButton"), Qt::LeftButton);

    QTRY_COMPARE(screen.messageBar().lastText(), QStringLiteral("Exported 0 call log(s)."));
    // The file holds only the header line, with no trailing newline.
    QCOMPARE(
        fileText(f.path(QStringLiteral("empty.csv"))),
        QStringLiteral("Date,Customer,Agent,Type,Direction,Disposition,Connected,Group,AttemptNo,Response,Remarks"));
}

void TestReportScreens::cancelledCallLogExportWritesNothing()
{
    Fixture f;
    ReportsScreen screen(f.container);
    screen.show();
    // No answer is scripted, so the save dialog comes back without a path.
    QTest::mouseClick(test::child<QPushButton>(screen, "exportCallLogsButton"), Qt::LeftButton);
    QTRY_COMPARE(f.files->requests().size(), size_t(1));
    f.settle();
    // Nothing is written and no message is shown; the temporary directory stays empty.
    QVERIFY(screen.messageBar().lastText().isEmpty());
    QVERIFY(QDir(f.dir.path()).isEmpty());
}

void TestReportScreens::refusedCallLogPathShowsTheErrorAndLeavesNoFile()
{
    Fixture f;
    // A file stands where the folder should be, so nothing can be written under it.
    QFile blocker(f.path(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ReportsScreen screen(f.container);
    screen.show();
    // The path runs through a plain file, so it cannot be opened for writing.
    f.files->answer(f.path(QStringLiteral("blocker/calls.csv")));
    QTest::mouseClick(test::child<QPushButton>(screen, "exportCallLogsButton"), Qt::LeftButton);

    QTRY_VERIFY(screen.messageBar().lastText().startsWith(QStringLiteral("Error: ")));
    QCOMPARE(screen.messageBar().tone(), MessageBar::Tone::Error);
    // Only the blocker is left, hidden files included, so the failed export leaves no partial file
    // behind.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("blocker")});
}

void TestReportScreens::visitListShowsEveryLiveVisit()
{
    Fixture f;
    FieldVisitsScreen screen(f.container);
    screen.show();
    // Waits until the list has loaded before reading its tiles.
    QTRY_COMPARE(screen.states().showing(), LoadStateView::Showing::Content);
    // The three seeded visits, in the order the list shows them.
    QTRY_COMPARE(tileTitles(screen), (QStringList{"JOSE REYES", "ANA BAUTISTA", "MARIA SANTOS"}));
    // Row 0 is the completed visit. It has a check icon in the success colour, a subtitle of area,
    // disposition and result joined with middle dots, and three trailing lines: status, date and a
    // further text.
    const Tile& completed = screen.list().tiles().rowAt(0);
    QCOMPARE(completed.icon, std::optional(LineIcon::CheckCircle));
    QCOMPARE(completed.iconColor, AppTheme::light().success);
    QCOMPARE(completed.lines.front().text, QStringLiteral("Makati \u00B7 Promise to Pay \u00B7 Will pay on the 15th"));
    QCOMPARE(completed.trailingLines.size(), size_t(3));
    QCOMPARE(completed.trailingLines[0].text, QStringLiteral("Completed"));
    QCOMPARE(completed.trailingLines[1].text, QStringLiteral("Mar 5, 2026"));
    QCOMPARE(completed.trailingLines[2].text, QStringLiteral("Signed PTP"));
    // The scheduled visit has a calendar icon, its status in the warning colour and only two
    // trailing lines.
    const Tile& scheduled = screen.list().tiles().rowAt(2);
    QCOMPARE(scheduled.icon, std::optional(LineIcon::Calendar));
    QCOMPARE(scheduled.trailingLines[0].color, AppTheme::light().warning);
    QCOMPARE(scheduled.trailingLines.size(), size_t(2));
    // The "all" chip starts checked, matching the unset status filter.
    QVERIFY(test::child<Chip>(screen, "visitChip_all")->isChecked());
}

void TestReportScreens::visitChipsFilterTheList()
{
    Fixture f;
    FieldVisitsScreen screen(f.container);
    screen.show();
    QTRY_COMPARE(tileTitles(screen).size(), 3);
    auto* cancelled = test::child<Chip>(screen, "visitChip_cancelled");
    // One filter at a time: read as radio buttons, not as check boxes that could all be on.
    QCOMPARE(QAccessible::queryAccessibleInterface(cancelled)->role(), QAccessible::RadioButton);
    QVERIFY(QAccessible::queryAccessibleInterface(test::child<Chip>(screen, "visitChip_all"))->state().checked);
    // Choosing a chip sets fieldStatusProvider to that status, and the list reloads to the one
    // cancelled visit.
    QTest::mouseClick(cancelled, Qt::LeftButton);

    QTRY_COMPARE(tileTitles(screen), QStringList{QStringLiteral("ANA BAUTISTA")});
    QCOMPARE(f.container.read(fieldStatusProvider), std::optional(QStringLiteral("cancelled")));
    const Tile& tile = screen.list().tiles().rowAt(0);
    // A cancelled visit shows the busy-event icon, with the icon and status both in the hint
    // colour.
    QCOMPARE(tile.icon, std::optional(LineIcon::EventBusy));
    QCOMPARE(tile.iconColor, AppTheme::light().hintInk);
    QCOMPARE(tile.trailingLines[0].text, QStringLiteral("Cancelled"));
    QCOMPARE(tile.trailingLines[0].color, AppTheme::light().hintInk);
    // Pressing the chip that is on keeps it on.
    QTest::mouseClick(cancelled, Qt::LeftButton);
    QVERIFY(cancelled->isChecked());
    QCOMPARE(f.container.read(fieldStatusProvider), std::optional(QStringLiteral("cancelled")));

    // The "all" chip clears the filter back to nullopt and unchecks the chip that was on.
    QTest::mouseClick(test::child<Chip>(screen, "visitChip_all"), Qt::LeftButton);
    QTRY_COMPARE(tileTitles(screen).size(), 3);
    QVERIFY(!cancelled->isChecked());
    QCOMPARE(f.container.read(fieldStatusProvider), std::nullopt);
}

void TestReportScreens::visitTileSubtitleSkipsWhatIsMissing_data()
{
    // Each row gives the three optional parts and the subtitle they must make.
    QTest::addColumn<std::optional<QString>>("area");
    QTest::addColumn<std::optional<QString>>("disposition");
    QTest::addColumn<std::optional<QString>>("result");
    QTest::addColumn<QString>("subtitle");
    const auto none = std::optional<QString>();
    // A known disposition code is shown by its label, and the parts are joined with middle dots.
    QTest::newRow("all three") << std::optional<QString>("Pasig") << std::optional<QString>("found")
                               << std::optional<QString>("Met the debtor")
                               << "Pasig \u00B7 Found / Contacted \u00B7 Met the debtor";
    // An empty area is skipped just like a missing one.
    QTest::newRow("empty area") << std::optional<QString>("") << std::optional<QString>("moved") << none
                                << "Moved / Relocated";
    QTest::newRow("no area") << none << none << std::optional<QString>("Gate locked") << "Gate locked";
    // An unknown code is shown exactly as stored.
    QTest::newRow("unknown disposition") << none << std::optional<QString>("odd_code") << none << "odd_code";
    // With nothing set, the subtitle is empty.
    QTest::newRow("nothing") << none << none << none << "";
}

void TestReportScreens::visitTileSubtitleSkipsWhatIsMissing()
{
    QFETCH(std::optional<QString>, area);
    QFETCH(std::optional<QString>, disposition);
    QFETCH(std::optional<QString>, result);
    QFETCH(QString, subtitle);
    FieldVisit visit;
    visit.area = area;
    visit.disposition = disposition;
    visit.result = result;
    QCOMPARE(VisitTile::subtitle(visit), subtitle);
    // The tile carries one line for a non-empty subtitle and none for an empty one.
    QCOMPARE(VisitTile::of({QStringLiteral("X"), visit}).lines.size(), size_t(subtitle.isEmpty() ? 0 : 1));
}

void TestReportScreens::noVisitsShowsTheEmptyState()
{
    Fixture f(false);
    FieldVisitsScreen screen(f.container);
    screen.show();
    // With no rows, the list shows its empty state with the text and the hint below.
    QTRY_COMPARE(screen.states().showing(), LoadStateView::Showing::Empty);
    auto* empty = test::child<QWidget>(screen, "visitsEmpty");
    QVERIFY(empty->isVisible());
    QStringList texts;
    for (const QLabel* label : empty->findChildren<QLabel*>())
        texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("No field visits.")));
    QVERIFY(texts.contains(QStringLiteral("Schedule visits from an account's Field button.")));
}

void TestReportScreens::failingVisitListShowsTheError()
{
    Fixture f(false);
    // Renaming the visits table makes the list query fail.
    f.temp.run([](SqlConnection& c) { c.execute(QStringLiteral("ALTER TABLE field_visits RENAME TO gone")); });
    FieldVisitsScreen screen(f.container);
    screen.show();
    QTRY_COMPARE(screen.states().showing(), LoadStateView::Showing::Error);
    QVERIFY(screen.states().errorText().startsWith(QStringLiteral("Error: ")));
}

void TestReportScreens::commissionRowsPerAgentWithTheTotal()
{
    Fixture f;
    CommissionScreen screen(f.container);
    screen.show();
    const auto& model = screen.table().model();
    // Four agent rows plus the TOTAL row.
    QTRY_COMPARE(model.rowCount(), 5);
    // CF is 15% of collected at the seeded rates, and commission is the 5% default rate applied to
    // collected. Ana's 21,234.50 × 5% = 1,061.725 shows as 1,061.73, and 24,834.50 × 15% =
    // 3,725.175 shows as 3,725.18. TOTAL leaves the rate column blank.
    QCOMPARE(modelRows(model), (QStringList{
                                   "Ana Reyes|2|\u20B121,234.50|\u20B13,185.18|15.0%|\u20B11,061.73|\u20B10.00|"
                                   "\u20B11,061.73",
                                   "Santos, Cara|1|\u20B13,000.00|\u20B1450.00|15.0%|\u20B1150.00|\u20B10.00|"
                                   "\u20B1150.00",
                                   "Ben Cruz|1|\u20B1500.00|\u20B175.00|15.0%|\u20B125.00|\u20B10.00|\u20B125.00",
                                   "Unassigned|1|\u20B1100.00|\u20B115.00|15.0%|\u20B15.00|\u20B10.00|\u20B15.00",
                                   "TOTAL|5|\u20B124,834.50|\u20B13,725.18||\u20B11,241.73|\u20B10.00|\u20B11,241.73",
                               }));
    // The TOTAL row stands out: bold on a gold tint.
    QVERIFY(model.data(model.index(4, 1), Qt::BackgroundRole).isValid());
    // Agent rows have no background of their own.
    QVERIFY(!model.data(model.index(0, 1), Qt::BackgroundRole).isValid());
    QCOMPARE(model.data(model.index(4, 2), Qt::FontRole).value<QFont>().weight(), QFont::Bold);
    auto* exportButton = test::child<QPushButton>(screen, "exportCsvButton");
    // Export is offered once rows have loaded.
    QTRY_VERIFY(exportButton->isVisible() && exportButton->isEnabled());
}

void TestReportScreens::commissionPayoutsWithABaseAllowance()
{
    Fixture f;
    CommissionScreen screen(f.container);
    screen.show();
    QTRY_COMPARE(screen.table().model().rowCount(), 5);
    // Typing 500 pesos sets the allowance to 50000 cents.
    test::retype(*test::child<QLineEdit>(screen, "baseAllowanceField"), QStringLiteral("500"));

    QTRY_COMPARE(f.container.read(commissionParamsProvider).baseAllowanceCents, qint64(50000));
    const auto payouts = [&screen] {
        QStringList texts;
        const auto& model = screen.table().model();
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.data(model.index(row, 7)).toString();
        return texts;
    };
    // Each agent gets the larger of commission and allowance; the TOTAL pays out their sum, not
    // the larger of the total commission (1,241.73) and the total allowance (2,000.00).
    QTRY_COMPARE(payouts(),
                 (QStringList{"\u20B11,061.73", "\u20B1500.00", "\u20B1500.00", "\u20B1500.00", "\u20B12,561.73"}));
    // The allowance column totals 4 × 500.00 = 2,000.00.
    QCOMPARE(screen.table().model().data(screen.table().model().index(4, 6)).toString(),
             QStringLiteral("\u20B12,000.00"));
}

void TestReportScreens::aNegativeBaseAllowanceCountsAsZero()
{
    Fixture f;
    CommissionScreen screen(f.container);
    screen.show();
    QTRY_COMPARE(screen.table().model().rowCount(), 5);
    // The negative entry is kept as typed, -50000 cents; only the figures treat it as zero.
    test::retype(*test::child<QLineEdit>(screen, "baseAllowanceField"), QStringLiteral("-500"));
    QTRY_COMPARE(f.container.read(commissionParamsProvider).baseAllowanceCents, qint64(-50000));
    const auto& model = screen.table().model();
    // The table and the file agree: no agent is paid less than the commission, nor the TOTAL.
    QTRY_COMPARE(model.data(model.index(4, 6)).toString(), QStringLiteral("\u20B10.00"));
    QCOMPARE(model.data(model.index(4, 7)).toString(), QStringLiteral("\u20B11,241.73"));
    QCOMPARE(model.data(model.index(1, 6)).toString(), QStringLiteral("\u20B10.00"));
    QCOMPARE(model.data(model.index(1, 7)).toString(), QStringLiteral("\u20B1150.00"));
    auto* exportButton = test::child<QPushButton>(screen, "exportCsvButton");
    // Settling lets a pending reload finish, so the click is not lost to it.
    f.settle();
    QTRY_VERIFY(exportButton->isEnabled());
    f.files->answer(f.path(QStringLiteral("commission.csv")));
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QTRY_COMPARE(screen.messageBar().tone(), MessageBar::Tone::Success);
    // The file's TOTAL row shows an allowance of 0.00 and a payout equal to the commission.
    // Figures with thousands separators are quoted because they contain a comma.
    QVERIFY(fileText(f.path(QStringLiteral("commission.csv")))
                .endsWith(QStringLiteral("\nTOTAL,5,\"24,834.50\",\"3,725.18\",,\"1,241.73\",0.00,\"1,241.73\"")));
}

void TestReportScreens::commissionColumnsFitWithoutCuttingFigures_data()
{
    // Each row gives the long-named agent's payment, the screen width and whether all columns fit
    // without horizontal scrolling.
    QTest::addColumn<qint64>("longNameCents");
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<bool>("fitsWithoutScrolling");
    // The smallest window, 960 wide, with the sidebar hidden.
    QTest::newRow("a month of ordinary figures") << qint64(1234550) << 960 << true;
    // Beside the sidebar (256 wide) the agent's name gives way first; figures are never cut: with
    // the name at its narrowest, the table scrolls sideways rather.
    QTest::newRow("a payment in the millions beside the sidebar") << qint64(123456789) << 960 - 256 << false;
}

void TestReportScreens::commissionColumnsFitWithoutCuttingFigures()
{
    QFETCH(qint64, longNameCents);
    QFETCH(int, screenWidth);
    QFETCH(bool, fitsWithoutScrolling);
    Fixture f;
    const QString longName =
        QStringLiteral("Maria Clara Delos Santos-Villanueva y Macapagal de la Cruz, Senior Field Collector");
    // Adds one more agent with a very long name and one March payment, which makes six rows.
    f.temp.run([&longName, longNameCents](SqlConnection& c) {
        auto account = test::accountRow(longName);
        account.uuid = QStringLiteral("acc-long");
        c.insert(account);
        auto payment = CollectionPaymentsCompanion::insert(QStringLiteral("pay-long"), QStringLiteral("acc-long"),
                                                           QDateTime(QDate(2026, 3, 9), QTime(16, 0)));
        payment.agentUuid = std::optional(QStringLiteral("agent-long"));
        payment.agentName = std::optional(longName);
        payment.amountCents = longNameCents;
        payment.cfRateBps = 3500;
        c.insert(payment);
    });
    CommissionScreen screen(f.container);
    // Resized before showing, so the first layout already uses this width.
    screen.resize(screenWidth, 600);
    screen.show();
    const auto& model = screen.table().model();
    QTRY_COMPARE(model.rowCount(), 6);
    // Lets pending layout passes run before column widths are read.
    test::settleLayouts();
    const DataTableView& view = screen.table().view();
    // The padding the check allows per cell: the focus frame margin plus one, on each side.
    const int margins = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    // Every figure column from 1 on must fit its text, measured in the cell's own font weight so
    // that the bold TOTAL row counts.
    for (int column = 1; column < model.columnCount(); ++column) {
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, column);
            QFont font = view.font();
            if (const QVariant weight = model.data(index, Qt::FontRole); weight.isValid())
                font.setWeight(weight.value<QFont>().weight());
            const QString text = model.data(index).toString();
            if (QFontMetrics(font).horizontalAdvance(text) + margins > view.columnWidth(column))
                QFAIL(qPrintable(QStringLiteral("%1 is cut in column %2").arg(text).arg(column)));
        }
    }
    // The agent's name takes what the figures leave and ends in an ellipsis.
    const int agentRow = [&model, &longName] {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.data(model.index(row, 0)).toString() == longName)
                return row;
        }
        return -1;
    }();
    QVERIFY(agentRow >= 0);
    // The name column is narrower than the full name, so the name is elided.
    QVERIFY(view.columnWidth(0) < QFontMetrics(view.font()).horizontalAdvance(longName));
    // The name is cut, not lost: whole in its tooltip and to assistive technology.
    const QModelIndex name = model.index(agentRow, 0);
    QCOMPARE(model.data(name, Qt::AccessibleTextRole).toString(), longName);
    QCOMPARE(test::toolTipOver(const_cast<DataTableView&>(view), name), longName);
    // The name gives way before the table scrolls, but never to less than a few letters.
    QFont bold = view.font();
    bold.setWeight(QFont::DemiBold);
    // Even at its narrowest, the name column fits "MARIA…" in DemiBold.
    QVERIFY(QFontMetrics(bold).horizontalAdvance(QStringLiteral("MARIA\u2026")) + margins <= view.columnWidth(0));
    // When the table scrolls, the name column has already shrunk below the width of "MARIA
    // SANTOS".
    if (!fitsWithoutScrolling)
        QVERIFY(view.columnWidth(0) < QFontMetrics(bold).horizontalAdvance(QStringLiteral("MARIA SANTOS")) + margins);
    int columns = 0;
    for (int column = 0; column < model.columnCount(); ++column)
        columns += view.columnWidth(column);
    // A scroll bar maximum of zero means no horizontal scrolling. When everything fits, the column
    // widths add up exactly to the viewport width.
    QCOMPARE(view.horizontalScrollBar()->maximum() == 0, fitsWithoutScrolling);
    if (fitsWithoutScrolling)
        QCOMPARE(columns, view.viewport()->width());
}

void TestReportScreens::commissionRateFieldReadsAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("totalCommission");
    // 2.5% of the 24,834.50 collected is 620.8625, shown as 620.86.
    QTest::newRow("two and a half") << "2.5" << 2.5 << "\u20B1620.86";
    // An empty or unparsable entry reads as a rate of 0.
    QTest::newRow("cleared") << "" << 0.0 << "\u20B10.00";
    QTest::newRow("not a number") << "abc" << 0.0 << "\u20B10.00";
    // A negative rate is stored as typed but yields no commission.
    QTest::newRow("negative counts as none") << "-5" << -5.0 << "\u20B10.00";
}

void TestReportScreens::commissionRateFieldReadsAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(double, rate);
    QFETCH(QString, totalCommission);
    Fixture f;
    CommissionScreen screen(f.container);
    screen.show();
    QTRY_COMPARE(screen.table().model().rowCount(), 5);
    test::retype(*test::child<QLineEdit>(screen, "agentRateField"), typed);

    QTRY_COMPARE(f.container.read(commissionParamsProvider).agentRatePct, rate);
    const auto& model = screen.table().model();
    QTRY_COMPARE(model.data(model.index(4, 5)).toString(), totalCommission);
}

void TestReportScreens::commissionExportWritesTheExactFile()
{
    Fixture f;
    CommissionScreen screen(f.container);
    screen.show();
    QTRY_COMPARE(screen.table().model().rowCount(), 5);
    test::retype(*test::child<QLineEdit>(screen, "baseAllowanceField"), QStringLiteral("500"));
    // The allowance must reach the TOTAL row (4 × 500.00) before exporting.
    QTRY_COMPARE(screen.table().model().data(screen.table().model().index(4, 6)).toString(),
                 QStringLiteral("\u20B12,000.00"));
    auto* exportButton = test::child<QPushButton>(screen, "exportCsvButton");
    // A change notice still on its way reloads the report, and a click during a reload does nothing.
    f.settle();
    QTRY_VERIFY(exportButton->isEnabled());
    f.files->answer(f.path(QStringLiteral("commission.csv")));
    QTest::mouseClick(exportButton, Qt::LeftButton);

    // The message counts the agent rows only, leaving out TOTAL.
    QTRY_COMPARE(screen.messageBar().lastText(), QStringLiteral("Exported commission report: 4 agent row(s)."));
    QCOMPARE(screen.messageBar().tone(), MessageBar::Tone::Success);
    QCOMPARE(f.files->requests().front().title, QStringLiteral("Export commission report"));
    QCOMPARE(f.files->requests().front().proposedName, QStringLiteral("commission-report.csv"));
    // Figures are written without the peso sign and with two decimals, the rate as well (15.00).
    // Values holding a comma are quoted, and the last line has no newline.
    QCOMPARE(fileText(f.path(QStringLiteral("commission.csv"))),
             QStringLiteral("Agent,Payments,Collected (AC),Actual CF,Eff Rate %,Commission,Base Allowance,Payout\n"
                            "Ana Reyes,2,\"21,234.50\",\"3,185.18\",15.00,\"1,061.73\",500.00,\"1,061.73\"\n"
                            "\"Santos, Cara\",1,\"3,000.00\",450.00,15.00,150.00,500.00,500.00\n"
                            "Ben Cruz,1,500.00,75.00,15.00,25.00,500.00,500.00\n"
                            "Unassigned,1,100.00,15.00,15.00,5.00,500.00,500.00\n"
                            "TOTAL,5,\"24,834.50\",\"3,725.18\",,\"1,241.73\",\"2,000.00\",\"2,561.73\""));
}

void TestReportScreens::commissionExportOfAnEmptyPeriodIsDisabled()
{
    Fixture f;
    CommissionScreen screen(f.container);
    screen.show();
    QTRY_COMPARE(screen.table().model().rowCount(), 5);
    // January has no payments.
    f.pickers->rangeAnswer = DateRange{QDate(2026, 1, 1), QDate(2026, 1, 31)};
    QTest::mouseClick(test::child<QPushButton>(screen, "rangeButton"), Qt::LeftButton);

    // The empty period shows the empty state, with the export button still visible but disabled.
    QTRY_COMPARE(screen.table().states().showing(), LoadStateView::Showing::Empty);
    QVERIFY(test::child<QWidget>(screen, "commissionEmpty")->isVisible());
    auto* exportButton = test::child<QPushButton>(screen, "exportCsvButton");
    QTRY_VERIFY(exportButton->isVisible());
    QVERIFY(!exportButton->isEnabled());
}

void TestReportScreens::refusedCommissionPathShowsTheErrorAndLeavesNoFile()
{
    Fixture f;
    // A file stands where the folder should be, so the export path cannot be created.
    QFile blocker(f.path(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CommissionScreen screen(f.container);
    screen.show();
    auto* exportButton = test::child<QPushButton>(screen, "exportCsvButton");
    // Settling lets a pending reload finish before waiting for the button to be enabled.
    f.settle();
    QTRY_VERIFY(exportButton->isVisible() && exportButton->isEnabled());
    f.files->answer(f.path(QStringLiteral("blocker/commission.csv")));
    QTest::mouseClick(exportButton, Qt::LeftButton);

    // On failure, the check prints the message bar's actual text.
    QTRY_VERIFY2(screen.messageBar().lastText().startsWith(QStringLiteral("Error: ")),
                 qPrintable(screen.messageBar().lastText()));
    QCOMPARE(screen.messageBar().tone(), MessageBar::Tone::Error);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("blocker")});
}

void TestReportScreens::commissionRangePickSetsWholeDays()
{
    Fixture f;
    CommissionScreen screen(f.container);
    screen.show();
    // A single day is picked.
    f.pickers->rangeAnswer = DateRange{QDate(2026, 3, 6), QDate(2026, 3, 6)};
    QTest::mouseClick(test::child<QPushButton>(screen, "rangeButton"), Qt::LeftButton);

    // The single day becomes 00:00 to 23:59:59 on March 6.
    QTRY_COMPARE(f.container.read(commissionParamsProvider).from, at(2026, 3, 6));
    QCOMPARE(f.container.read(commissionParamsProvider).to, at(2026, 3, 6, 23, 59, 59));
    // The picker opened on the default March period. Its end lies past tomorrow, so the last
    // selectable day is March 31.
    QCOMPARE(f.pickers->rangeRequests.front(),
             (test::StandInDatePickers::RangeRequest{
                 {QDate(2026, 3, 1), QDate(2026, 3, 31)}, QDate(2020, 1, 1), QDate(2026, 3, 31)}));
    QCOMPARE(test::child<QPushButton>(screen, "rangeButton")->text(), QStringLiteral("Mar 6, 2026 \u2013 Mar 6, 2026"));
    // Only Ana's 20,000.00 was paid that day.
    QTRY_COMPARE(modelRows(screen.table().model()).value(0),
                 QStringLiteral("Ana Reyes|1|\u20B120,000.00|\u20B13,000.00|15.0%|\u20B11,000.00|\u20B10.00|"
                                "\u20B11,000.00"));
}

void TestReportScreens::feeRateNoteShowsTheStoredRates()
{
    // Unseeded, so the note shows the default rates.
    Fixture f(false);
    {
        // This first screen is scoped so it is destroyed before the settings change.
        CommissionScreen screen(f.container);
        screen.show();
        auto* note = screen.findChild<CfRatesNote*>();
        QTRY_COMPARE(note->chipTexts(), (QStringList{"Current: 15%", "30 DPD: 15%", "60 DPD: 18%", "90 DPD: 20%",
                                                     "120 DPD: 25%", "150 DPD: 30%", "180 DPD: 35%"}));
    }
    // The stored values are hundredths of a percent: 1000 shows 10%, 1750 rounds to 18% and 4000
    // shows 40%. Keys that are not stored keep their defaults.
    f.temp.db().runAndWait([](SqlConnection& c) {
        c.insertOrUpdate(AppSettingsCompanion{.key = CfRates::kSettingsKey,
                                              .value = QStringLiteral(R"({"current":1000,"30":1750,"180":4000})")});
    });
    CommissionScreen screen(f.container);
    screen.show();
    auto* note = screen.findChild<CfRatesNote*>();
    QTRY_COMPARE(note->chipTexts(), (QStringList{"Current: 10%", "30 DPD: 18%", "60 DPD: 18%", "90 DPD: 20%",
                                                 "120 DPD: 25%", "150 DPD: 30%", "180 DPD: 40%"}));
    // There is one Pill per chip, seven in all.
    QCOMPARE(note->findChildren<Pill*>().size(), 7);
    // Each chip is read from the screen's tree as the text it shows.
    QStringList read;
    // Walks the accessibility tree depth-first with an explicit stack, collecting every static
    // text whose name contains ": ".
    std::vector<QAccessibleInterface*> open{QAccessible::queryAccessibleInterface(&screen)};
    while (!open.empty()) {
        QAccessibleInterface* face = open.back();
        open.pop_back();
        if (face->role() == QAccessible::StaticText && face->text(QAccessible::Name).contains(QStringLiteral(": ")))
            read << face->text(QAccessible::Name);
        for (int i = 0; i < face->childCount(); ++i) {
            if (QAccessibleInterface* child = face->child(i))
                open.push_back(child);
        }
    }
    // Every chip text must appear among the texts read from the tree.
    for (const QString& chip : note->chipTexts())
        QVERIFY2(read.contains(chip), qPrintable(chip));
}

void TestReportScreens::commissionFieldsShowTheParametersInForce()
{
    // Unseeded, because only the parameters in force are checked.
    Fixture f(false);
    {
        CommissionScreen screen(f.container);
        // A fresh container gives the default 5% rate and a zero allowance.
        QCOMPARE(test::child<QLineEdit>(screen, "agentRateField")->text(), QStringLiteral("5"));
        QCOMPARE(test::child<QLineEdit>(screen, "baseAllowanceField")->text(), QStringLiteral("0"));
        test::retype(*test::child<QLineEdit>(screen, "agentRateField"), QStringLiteral("7.5"));
        test::retype(*test::child<QLineEdit>(screen, "baseAllowanceField"), QStringLiteral("1234.5"));
    }
    // The earlier screen is gone, but the typed values live on in the parameters provider, which
    // this screen reads its fields from. The 1234.5 typed comes back formatted as 1,234.50.
    CommissionScreen again(f.container);
    QCOMPARE(test::child<QLineEdit>(again, "agentRateField")->text(), QStringLiteral("7.5"));
    QCOMPARE(test::child<QLineEdit>(again, "baseAllowanceField")->text(), QStringLiteral("1,234.50"));
}

void TestReportScreens::commissionFieldsFollowAssistiveTechnology_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<test::AssistiveEdit>("how");
    // Each row names the field and the accessibility route used to set its text.
    QTest::newRow("rate, value") << "agentRateField" << test::AssistiveEdit::Value;
    QTest::newRow("rate, editable text") << "agentRateField" << test::AssistiveEdit::EditableText;
    QTest::newRow("allowance, value") << "baseAllowanceField" << test::AssistiveEdit::Value;
}

void TestReportScreens::commissionFieldsFollowAssistiveTechnology()
{
    QFETCH(QString, field);
    QFETCH(test::AssistiveEdit, how);
    Fixture f(false);
    CommissionScreen screen(f.container);
    screen.show();
    // Setting the text must succeed through the chosen route.
    QVERIFY(test::setTextAssistively(*test::child<QLineEdit>(screen, field), QStringLiteral("7.5"), how));
    const CommissionParams params = f.container.read(commissionParamsProvider);
    // The same "7.5" means a 7.5% rate in one field and 750 cents of allowance in the other.
    if (field == u"agentRateField")
        QCOMPARE(params.agentRatePct, 7.5);
    else
        QCOMPARE(params.baseAllowanceCents, qint64(750));
}

// A full QApplication main, since these tests create and show widgets.
QTEST_MAIN(TestReportScreens)
#include "tst_report_screens.moc"
