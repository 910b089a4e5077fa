/*
 * Qt Test cases for the finance value helpers: date presets and range labels, query copies, report
 * group codes, aging buckets, percent rounding, chart axes and ring slices, and calendar day
 * grouping with hidden event kinds. Each slot ending in _data fills a table that QTest feeds, one
 * row at a time, to the slot of the same name without the suffix. initTestCase runs first and
 * fixes the time zone. The two helpers then build local wall-clock times and minimal calendar
 * events, so every expected date is a plain local time.
 */
#include "core/finance/calendar_event.h"
#include "core/finance/chart_values.h"
#include "core/finance/dashboard_data.h"
#include "core/finance/expenses_query.h"
#include "core/finance/report_group.h"

#include <QTest>

using namespace virav;

namespace {

// Builds a QDateTime in local time with no explicit zone, so the expected values follow the TZ
// that initTestCase sets.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Fills only the kind, time and title. The fourth string stays empty and both optionals stay
// unset, because no check here reads them.
CalendarEvent calendarEvent(const QString& type, const QDateTime& date, const QString& title = QString())
{
    return {type, date, title, QString(), std::nullopt, std::nullopt};
}

}  // namespace

class TestFinanceValues : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void presetRanges_data();
    void presetRanges();
    void rangeLabel();
    void copyWith();
    void reportGroups();
    void daysPastDue_data();
    void daysPastDue();
    void roundedPercent_data();
    void roundedPercent();
    void chartAxes();
    void ringSlices();
    void calendarSpanCrossesYears();
    void calendarDays();
    void calendarDaysOverSharedGroups();
    void dayLinesJoinedInPlace_data();
    void dayLinesJoinedInPlace();
};

void TestFinanceValues::initTestCase()
{
    // Runs before every other slot and puts the process in one fixed zone, so the local() values
    // do not depend on the machine's own setting.
    qputenv("TZ", "Asia/Manila");
}

void TestFinanceValues::presetRanges_data()
{
    // The preset travels as an int and is cast back to DatePreset in the test slot.
    QTest::addColumn<int>("preset");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    // The "now" values fall mid-month, so each range must be found from the month and year, not
    // from the day.
    const QDateTime march = local(2026, 3, 10, 9, 30);
    const QDateTime january = local(2026, 1, 15, 8, 0);
    // Ranges are closed at the last second of the period. For March that is the 31st at 23:59:59.
    QTest::newRow("this month") << int(DatePreset::ThisMonth) << march << local(2026, 3, 1)
                                << local(2026, 3, 31, 23, 59, 59);
    QTest::newRow("last month") << int(DatePreset::LastMonth) << march << local(2026, 2, 1)
                                << local(2026, 2, 28, 23, 59, 59);
    // From January, the last month rolls back across the year to December 2025.
    QTest::newRow("last month in January")
        << int(DatePreset::LastMonth) << january << local(2025, 12, 1) << local(2025, 12, 31, 23, 59, 59);
    QTest::newRow("this year") << int(DatePreset::ThisYear) << march << local(2026, 1, 1)
                               << local(2026, 12, 31, 23, 59, 59);
    QTest::newRow("last year") << int(DatePreset::LastYear) << march << local(2025, 1, 1)
                               << local(2025, 12, 31, 23, 59, 59);
    // 2028 is a leap year, so this month ends on the 29th. A "now" late on that last day still
    // yields the whole of February.
    QTest::newRow("leap February") << int(DatePreset::ThisMonth) << local(2028, 2, 29, 23, 0) << local(2028, 2, 1)
                                   << local(2028, 2, 29, 23, 59, 59);
}

void TestFinanceValues::presetRanges()
{
    QFETCH(int, preset);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    const auto range = DatePresets::range(DatePreset(preset), now);
    QVERIFY(range);
    QCOMPARE(range->start, start);
    QCOMPARE(range->end, end);
    // All and Custom have no fixed window and give an empty optional. This is checked again on
    // every row.
    QVERIFY(!DatePresets::range(DatePreset::All, now));
    QVERIFY(!DatePresets::range(DatePreset::Custom, now));
}

void TestFinanceValues::rangeLabel()
{
    // Built from March 10, the query covers March 1 through the end of March 31.
    const ExpensesQuery month = ExpensesQuery::currentMonth(local(2026, 3, 10, 9, 30));
    // The two ends are joined by an en dash, and the year appears only once, after the end date.
    QCOMPARE(DatePresets::rangeLabel(month), QStringLiteral("Mar 1 \u2013 Mar 31, 2026"));
    // A query with neither end set has an empty label.
    QCOMPARE(DatePresets::rangeLabel(month.withRange(std::nullopt, std::nullopt)), QString());
    const DateWindow custom = DatePresets::customRange(QDate(2025, 12, 20), QDate(2026, 1, 5));
    // customRange stretches the end day to its last second, the same way the presets do.
    QCOMPARE(custom.end, local(2026, 1, 5, 23, 59, 59));
    // A range that crosses a year still shows only the end's year: Dec 20 has no 2025.
    QCOMPARE(DatePresets::rangeLabel(month.withRange(custom.start, custom.end)),
             QStringLiteral("Dec 20 \u2013 Jan 5, 2026"));
}

void TestFinanceValues::copyWith()
{
    const ExpensesQuery start{local(2026, 3, 1), local(2026, 3, 31), QStringLiteral("cat"), QStringLiteral("fuel")};
    // Only the designated field is changed. Every other field is carried over from start, as the
    // next four checks confirm.
    const ExpensesQuery onlyTo = start.copyWith({.to = local(2026, 4, 1)});
    QCOMPARE(onlyTo.from, start.from);
    QCOMPARE(onlyTo.to, std::optional<QDateTime>(local(2026, 4, 1)));
    QCOMPARE(onlyTo.categoryUuid, start.categoryUuid);
    QCOMPARE(onlyTo.search, start.search);
    // clearDates wins over a from given in the same call: that from is dropped, and the result has
    // no dates at all.
    const ExpensesQuery cleared =
        start.copyWith({.from = local(2020, 1, 1), .clearDates = true, .clearCategory = true});
    QCOMPARE(cleared.from, std::optional<QDateTime>());
    QCOMPARE(cleared.to, std::optional<QDateTime>());
    QCOMPARE(cleared.categoryUuid, std::optional<QString>());
    // withSearch keeps the blanks around the text, so any trimming is left to the caller.
    QCOMPARE(start.withSearch(QStringLiteral(" a ")).search, QStringLiteral(" a "));
    QCOMPARE(start.withCategory(std::nullopt).categoryUuid, std::optional<QString>());
}

void TestFinanceValues::reportGroups()
{
    // Codes come in a fixed order, and choiceIndex is a position in that list. "other" is the
    // fifth, at index 4.
    QCOMPARE(ReportGroup::codes(), (QStringList{"salary", "compliance", "cos", "purchase_order", "other"}));
    QCOMPARE(ReportGroup::label(QStringLiteral("cos")), QStringLiteral("Cost of Sales"));
    // An unknown code is labelled "Other" but has no choice index, so it never preselects the
    // "other" entry.
    QCOMPARE(ReportGroup::label(QStringLiteral("marketing")), QStringLiteral("Other"));
    QCOMPARE(ReportGroup::choiceIndex(QStringLiteral("marketing")), -1);
    QCOMPARE(ReportGroup::choiceIndex(QStringLiteral("other")), 4);
}

void TestFinanceValues::daysPastDue_data()
{
    // A positive value means the due time lies that many seconds before now. A negative one means
    // it is still ahead.
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<int>("bucket");  // index into AgingBuckets::values()
    const qint64 day = 86400;
    // Bucket edges seen here: under one full day counts as bucket 0, including anything not yet
    // due; 1–30 days is 1, 31–60 is 2, 61–90 is 3, and 91 or more is 4.
    QTest::newRow("due later today") << qint64(-3600) << 0;
    QTest::newRow("due now") << qint64(0) << 0;
    // 86399 seconds is still zero whole days, so partial days are dropped, not rounded up.
    QTest::newRow("a second short of a day") << day - 1 << 0;
    QTest::newRow("a full day ago") << day << 1;
    QTest::newRow("30 days") << 30 * day << 1;
    QTest::newRow("31 days") << 31 * day << 2;
    QTest::newRow("60 days") << 60 * day << 2;
    QTest::newRow("61 days") << 61 * day << 3;
    QTest::newRow("90 days") << 90 * day << 3;
    QTest::newRow("91 days") << 91 * day << 4;
    QTest::newRow("due in two days") << -2 * day << 0;
}

void TestFinanceValues::daysPastDue()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(int, bucket);
    const QDateTime now = local(2026, 3, 10, 9, 30);
    AgingBuckets aging;
    // Seven is added to the bucket for the computed day count. The expected vector holds seven in
    // that single bucket and zero in the other four.
    aging.add(AgingBuckets::daysPastDue(now.addSecs(-secondsAgo), now), 7);
    std::vector<qint64> expected(5, 0);
    expected[size_t(bucket)] = 7;
    QCOMPARE(aging.values(), expected);
}

void TestFinanceValues::roundedPercent_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("percent");
    QTest::newRow("all") << qint64(5) << qint64(5) << qint64(100);
    QTest::newRow("a half rounds up") << qint64(1) << qint64(8) << qint64(13);  // 12.5
    QTest::newRow("below a half") << qint64(1) << qint64(3) << qint64(33);
    QTest::newRow("above a half") << qint64(2) << qint64(3) << qint64(67);
    // A zero total gives 0 rather than dividing by zero.
    QTest::newRow("no total") << qint64(0) << qint64(0) << qint64(0);
    // -12.5 rounds away from zero to -13, mirroring 12.5 → 13 for positive counts.
    QTest::newRow("negative half away from zero") << qint64(-1) << qint64(8) << qint64(-13);
}

void TestFinanceValues::roundedPercent()
{
    QFETCH(qint64, count);
    QFETCH(qint64, total);
    QFETCH(qint64, percent);
    // Qualified with the namespace because this slot has the same name as the free function.
    QCOMPARE(virav::roundedPercent(count, total), percent);
}

void TestFinanceValues::chartAxes()
{
    // An empty report still has all twelve month labels and both series. Its axis top of 1.2
    // matches 1.2 times a largest value of 1.
    CashFlowReport empty;
    const BarChartValues flat = ChartValues::salesVsExpenses(empty);
    QCOMPARE(flat.labels.size(), 12);
    QCOMPARE(flat.labels.front(), QStringLiteral("Jan"));
    QCOMPARE(flat.series.size(), size_t(2));
    QCOMPARE(flat.axisMax, 1.2);

    CashFlowReport year;
    // The two series are filled by month index, so index 2 and index 7 each appear at that same
    // position in their series.
    year.salesByMonth[2] = 500;
    year.expensesByMonth[7] = 1000;
    const BarChartValues bars = ChartValues::salesVsExpenses(year);
    QCOMPARE(bars.series[0][2], qint64(500));
    QCOMPARE(bars.series[1][7], qint64(1000));
    // The axis top is 1.2 times the largest bar in either series: 1000 × 1.2 = 1200.
    QCOMPARE(bars.axisMax, 1200.0);

    // Pairs of month number and value are labelled in the order given, so the labels run from
    // August across the year into January. The axis top is 40 × 1.2 = 48.
    const BarChartValues trend = ChartValues::collectionTrend({{8, 0}, {9, 10}, {10, 0}, {11, 0}, {12, 40}, {1, 25}});
    QCOMPARE(trend.labels, (QStringList{"Aug", "Sep", "Oct", "Nov", "Dec", "Jan"}));
    QCOMPARE(trend.axisMax, 48.0);

    // The scale is the largest value, 200, and a fraction is value divided by scale, so 50 / 200 =
    // 0.25.
    const FillBarValues aging = ChartValues::aging({0, 50, 200, 0, 100});
    QCOMPARE(aging.scale, qint64(200));
    QCOMPARE(aging.fraction(1), 0.25);
    QCOMPARE(aging.fraction(2), 1.0);
    // With no values the scale falls back to 1, so a fraction divides by 1 and gives 0 instead of
    // dividing by zero.
    QCOMPARE(ChartValues::aging({}).scale, qint64(1));
    QCOMPARE(ChartValues::aging({}).fraction(0), 0.0);

    // Each entry is a bucket code, an account count and an amount. The chart plots the amounts, so
    // the top is 900 × 1.2 = 1080, and "current" is shortened to "Cur".
    const BarChartValues portfolio = ChartValues::portfolioByDpd(
        {{"current", 1, 300}, {"30", 0, 0}, {"60", 0, 0}, {"90", 0, 0}, {"120", 0, 0}, {"150", 0, 0}, {"180", 2, 900}});
    QCOMPARE(portfolio.labels, (QStringList{"Cur", "30", "60", "90", "120", "150", "180"}));
    QCOMPARE(portfolio.series[0].size(), size_t(7));
    QCOMPARE(portfolio.axisMax, 1080.0);
}

void TestFinanceValues::ringSlices()
{
    // Buckets with no accounts get no slice. The one remaining bucket holds 100%, and its legend
    // shows the count.
    const auto single = ChartValues::accountsByDpd({{"current", 0, 0}, {"60", 3, 10}, {"90", 0, 0}});
    QCOMPARE(single.size(), size_t(1));
    QCOMPARE(single[0].sliceText, QStringLiteral("100%"));
    QCOMPARE(single[0].legendText, QStringLiteral("60 DPD (3)"));
    // The counts 1 and 7 out of 8 round on their own to 13% and 88%, so slices need not add up to
    // exactly 100.
    const auto split = ChartValues::accountsByDpd({{"current", 1, 0}, {"30", 7, 0}});
    QCOMPARE(split[0].sliceText, QStringLiteral("13%"));
    QCOMPARE(split[0].legendText, QStringLiteral("Current (1)"));
    QCOMPARE(split[1].sliceText, QStringLiteral("88%"));

    // Codes with a zero count are left out. Status slices show the raw count, not a percent.
    CodeCounts statuses(QStringList{"new", "paid"});
    statuses.add(QStringLiteral("paid"), 4);
    const auto byStatus = ChartValues::accountsByStatus(statuses);
    QCOMPARE(byStatus.size(), size_t(1));
    QCOMPARE(byStatus[0].code, QStringLiteral("paid"));
    QCOMPARE(byStatus[0].sliceText, QStringLiteral("4"));

    // Shares are whole percents of the summed counts: 1/3 → 33 and 2/3 → 67.
    QCOMPARE(ChartValues::stageShares({{"new", 1}, {"lost", 2}}), (std::vector<qint64>{33, 67}));
    QCOMPARE(ContactStage::label(QStringLiteral("follow_up")), QStringLiteral("Follow-up"));
    // An unknown stage is returned unchanged, unlike a report group, which falls back to "Other".
    QCOMPARE(ContactStage::label(QStringLiteral("vip")), QStringLiteral("vip"));
}

void TestFinanceValues::calendarSpanCrossesYears()
{
    // The span runs from the first of the month before to the last second of the month after, so
    // January reaches back into the previous December.
    const DateWindow january = calendarSpan(QDate(2026, 1, 1));
    QCOMPARE(january.start, local(2025, 12, 1));
    QCOMPARE(january.end, local(2026, 2, 28, 23, 59, 59));
    const DateWindow december = calendarSpan(QDate(2026, 12, 15));
    QCOMPARE(december.start, local(2026, 11, 1));
    QCOMPARE(december.end, local(2027, 1, 31, 23, 59, 59));
}

void TestFinanceValues::calendarDays()
{
    QCOMPARE(CalendarEventType::codes(), (QStringList{"followup", "ptp", "visit", "arrangement", "leave"}));
    QCOMPARE(CalendarEventType::label(QStringLiteral("visit")), QStringLiteral("Field Visit"));
    // An unknown event kind keeps its raw code as its label.
    QCOMPARE(CalendarEventType::label(QStringLiteral("meeting")), QStringLiteral("meeting"));

    const QDate day(2026, 3, 10);
    const std::vector<CalendarEvent> events{
        calendarEvent("followup", local(2026, 3, 10, 17, 30), "late follow-up"),
        calendarEvent("followup", local(2026, 3, 10, 9, 0), "early follow-up"),
        calendarEvent("ptp", local(2026, 3, 10, 12, 0)),
        calendarEvent("visit", local(2026, 3, 10, 8, 0)),
        calendarEvent("arrangement", local(2026, 3, 10, 0, 0)),
        calendarEvent("leave", local(2026, 3, 10, 0, 0)),
        calendarEvent("leave", local(2026, 3, 11, 0, 0)),
    };
    // No kinds are hidden. Six events fall on March 10, and the seventh, on the 11th, stays out of
    // that day's group.
    const CalendarDays shown(events, {});
    QCOMPARE(shown.group(day).size(), size_t(6));
    // The dots keep the events' input order, not their time order. This day's six events yield
    // four dots: the first four in that order.
    QCOMPARE(shown.dots(day), (QStringList{"followup", "followup", "ptp", "visit"}));
    // dayList sorts by time, so the 9:00 follow-up comes before the 17:30 one, although the input
    // had them the other way round.
    const auto list = shown.dayList(day);
    QCOMPARE(list.size(), size_t(6));
    QVERIFY(std::is_sorted(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.date < b.date; }));
    const auto early =
        std::find_if(list.begin(), list.end(), [](const auto& e) { return e.title == "early follow-up"; });
    const auto late = std::find_if(list.begin(), list.end(), [](const auto& e) { return e.title == "late follow-up"; });
    QVERIFY(early < late);
    QVERIFY(shown.dots(QDate(2026, 3, 12)).isEmpty());

    // Hidden kinds drop out of the dots, the day list and the group alike. March 11 holds only a
    // leave, so its group is empty.
    const CalendarDays noLeave(events, {QStringLiteral("leave"), QStringLiteral("followup")});
    QCOMPARE(noLeave.dots(day), (QStringList{"ptp", "visit", "arrangement"}));
    QCOMPARE(noLeave.dayList(day).size(), size_t(3));
    QVERIFY(noLeave.group(QDate(2026, 3, 11)).empty());
}

// Views with different hidden kinds over one grouping: each shows its own kinds, in time order.
void TestFinanceValues::calendarDaysOverSharedGroups()
{
    const QDate day(2026, 3, 10);
    const std::vector<CalendarEvent> events{
        calendarEvent("ptp", local(2026, 3, 10, 12, 0), "Ana"),
        calendarEvent("followup", local(2026, 3, 10, 9, 0), "Ben"),
        calendarEvent("leave", local(2026, 3, 10, 0, 0), "Lea"),
        calendarEvent("visit", local(2026, 3, 10, 12, 0), "Cy"),
        calendarEvent("followup", local(2026, 3, 11, 8, 0), "Dan"),
    };
    // Events are grouped by day once. Both views share that const grouping and apply their hidden
    // kinds on top of it.
    const auto groups = std::make_shared<const CalendarDayGroups>(events);
    const CalendarDays all(groups, {});
    const CalendarDays noFollowUps(groups, {QStringLiteral("followup")});
    // Each line is the kind's label, a middle dot and the title, in time order. The midnight leave
    // leads, and the two noon events keep their input order.
    QCOMPARE(all.dayLines(day), (QStringList{"Leave · Lea", "Follow-up · Ben", "PTP · Ana", "Field Visit · Cy"}));
    QCOMPARE(noFollowUps.dayLines(day), (QStringList{"Leave · Lea", "PTP · Ana", "Field Visit · Cy"}));
    // The dots again follow input order: with follow-ups removed, they read ptp, leave, visit.
    QCOMPARE(noFollowUps.dots(day), (QStringList{"ptp", "leave", "visit"}));
    QVERIFY(noFollowUps.group(QDate(2026, 3, 11)).empty());
    QCOMPARE(all.group(QDate(2026, 3, 11)).size(), size_t(1));
    QVERIFY(all.dayLines(QDate(2026, 3, 12)).isEmpty());
    // The same as grouping the list afresh with that kind hidden.
    const CalendarDays fresh(events, {QStringLiteral("followup")});
    // A view over shared groups must give the same list and group as a fresh grouping built with
    // the same hidden kinds.
    QCOMPARE(noFollowUps.dayList(day), fresh.dayList(day));
    QCOMPARE(noFollowUps.group(day), fresh.group(day));
}

void TestFinanceValues::dayLinesJoinedInPlace_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("lines");
    const QDate day(2026, 3, 10);
    // On March 10, "meeting" has no label and appears as its raw code. PTP appears twice, and its
    // second line after the meeting is still labelled.
    QTest::newRow("every kind") << day << QStringList()
                                << QStringList{"Leave · Lea", "Follow-up · Ben", "PTP · Ana", "meeting · Mo",
                                               "PTP · Cy"};
    QTest::newRow("follow-ups hidden") << day << QStringList{"followup"}
                                       << QStringList{"Leave · Lea", "PTP · Ana", "meeting · Mo", "PTP · Cy"};
    // Hiding every kind present on the day leaves no lines at all.
    QTest::newRow("the day's kinds hidden")
        << day << QStringList{"followup", "ptp", "leave", "meeting"} << QStringList();
    QTest::newRow("a day without events") << QDate(2026, 3, 12) << QStringList() << QStringList();
}

// A day's lines joined straight into a text are its lines joined, whatever kinds are hidden, with
// a kind met again after another (and one without a label) named as before.
void TestFinanceValues::dayLinesJoinedInPlace()
{
    QFETCH(QDate, day);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, lines);
    const std::vector<CalendarEvent> events{
        calendarEvent("ptp", local(2026, 3, 10, 12, 0), "Ana"),
        calendarEvent("followup", local(2026, 3, 10, 9, 0), "Ben"),
        calendarEvent("meeting", local(2026, 3, 10, 12, 30), "Mo"),
        calendarEvent("ptp", local(2026, 3, 10, 13, 0), "Cy"),
        calendarEvent("leave", local(2026, 3, 10, 0, 0), "Lea"),
        calendarEvent("followup", local(2026, 3, 11, 8, 0), "Dan"),
    };
    // The hidden kinds from the table row are turned into the set that the view takes.
    const CalendarDays days(events, QSet<QString>(hidden.begin(), hidden.end()));
    QCOMPARE(days.dayLines(day), lines);
    // The text already holds a prefix. The call appends to it without clearing it, puts the
    // separator only between lines, and returns the number of lines added.
    QString text = QStringLiteral("before: ");
    QCOMPARE(days.appendDayLines(day, u"; ", text), lines.size());
    QCOMPARE(text, QStringLiteral("before: ") + lines.join(QStringLiteral("; ")));
}

// Runs the slots under a core application with no GUI.
QTEST_GUILESS_MAIN(TestFinanceValues)
#include "tst_finance_values.moc"
