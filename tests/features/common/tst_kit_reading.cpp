/*
 * Checks what QAccessible reports for the kit's widgets: Chip roles and check states, a
 * QTabWidget's tab list and focus, QCalendarWidget month grids after readDaysInFull, and a widget
 * passed to readAsWindow. Roles, names and states are read through queryAccessibleInterface, while
 * focus announcements are collected by test::AccessibleEvents and read as a list of focused names.
 * The Window helper puts the widget under test next to a line edit, so focus can move onto the
 * control and away again inside one active window. The calendar tests match cell names against
 * long dates in a fixed US English locale, and set the calendar to that locale so the comparison
 * does not depend on the machine.
 */
#include "features/common/calendar_reading.h"
#include "features/common/focus_reading.h"
#include "features/common/pill.h"
#include "features/common/window_reading.h"

#include "core/theme/app_theme.h"
#include "support/ui/accessible_events.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace virav;

// What a screen reader hears of the kit's chips, tab bars, month grids and windows: roles, states
// and names read through QAccessible, as the desktop's accessibility bridge reads them.
class TestKitReading : public QObject {
    Q_OBJECT

private slots:
    void chipsReadAsTheChoiceTheyOffer_data();
    void chipsReadAsTheChoiceTheyOffer();
    void aTabIsFocusedOnlyWhileItsTabBarIs();
    void eachDayOfAMonthGridSaysItsWholeDate_data();
    void eachDayOfAMonthGridSaysItsWholeDate();
    void aDaySaysWhatItsReadingGives();
    void theDayUnderTheArrowsIsFocusedOnlyWhileTheGridIs();
    void theArrowsAreReadAsTheDayTheyReach_data();
    void theArrowsAreReadAsTheDayTheyReach();
    void aTopLevelWidgetReadsAsANamedWindow();
};

namespace {

// Several checks compare interface pointers, such as a grid's child against a table cell, and rely
// on Qt handing back the same interface each time it is asked for the same element.
QAccessibleInterface* reading(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// A control to hand the focus to, beside the one under test.
struct Window {
    QWidget window;
    // Members are initialised in declaration order, so window exists before the line edit and the
    // layout take it as their parent.
    QLineEdit* elsewhere = new QLineEdit(&window);
    QVBoxLayout* layout = new QVBoxLayout(&window);

    // addWidget reparents the widget under test into window, so callers create it with new and
    // never delete it themselves.
    explicit Window(QWidget* under)
    {
        layout->addWidget(elsewhere);
        layout->addWidget(under);
        window.resize(700, 500);
        window.show();
        // The window must be active for setFocus calls in the tests to take effect, hence the wait
        // for activation, not just exposure.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

// Table interface of the day grid that calendarGrid finds inside the calendar.
QAccessibleTableInterface* gridOf(const QCalendarWidget& calendar)
{
    return reading(calendarGrid(calendar))->tableInterface();
}

QString longDate(QDate day)
{
    // Fixed to US English so the expected names match a calendar set to the same locale, whatever
    // the system locale is.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, QLocale::LongFormat);
}

// The number Qt gives a cell of a plain table view of that shape, the number its focus events
// name the cell by.
int qtNumberOf(int rows, int columns, int row, int column)
{
    // A throwaway plain QTableView of the same shape: the index its accessible interface gives a
    // cell is the numbering the calendar grid must follow for its focus events to name the right
    // day.
    QStandardItemModel model(rows, columns);
    QTableView view;
    view.setModel(&model);
    QAccessibleInterface* table = reading(&view);
    return table->indexOfChild(table->tableInterface()->cellAt(row, column));
}

}  // namespace

void TestKitReading::chipsReadAsTheChoiceTheyOffer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<bool>("checkable");

    // Each row pairs a chip setup with the role and checkability a screen reader should report for
    // it.
    QTest::newRow("one of several filters that add up") << "plain" << QAccessible::CheckBox << true;
    QTest::newRow("either-or") << "choice" << QAccessible::RadioButton << true;
    QTest::newRow("a filter that goes with a press") << "removable" << QAccessible::Button << false;
}

void TestKitReading::chipsReadAsTheChoiceTheyOffer()
{
    QFETCH(QString, kind);
    QFETCH(QAccessible::Role, role);
    QFETCH(bool, checkable);
    QWidget row;
    // The group is used only by the "choice" row, where joinChoice makes the two chips exclusive.
    QButtonGroup group;
    Chip first(QStringLiteral("Outbound"), AppTheme::light().primary, &row);
    Chip second(QStringLiteral("Inbound"), AppTheme::light().primary, &row);
    if (kind == u"choice") {
        first.joinChoice(group);
        second.joinChoice(group);
    } else if (kind == u"removable") {
        first.setRemovable(true);
        second.setRemovable(true);
    }
    // Only checkable chips get checked, so the expected checked state equals checkable: a
    // removable chip must report neither.
    if (checkable)
        first.setChecked(true);

    QCOMPARE(reading(&first)->role(), role);
    QCOMPARE(reading(&first)->text(QAccessible::Name), QStringLiteral("Outbound"));
    QCOMPARE(reading(&first)->state().checkable, checkable);
    QCOMPARE(reading(&first)->state().checked, checkable);
    QVERIFY(!reading(&second)->state().checked);
    if (kind != u"choice")
        return;
    // Exactly one is on: pressing the other moves the choice, pressing the chosen one keeps it.
    second.click();
    QVERIFY(!first.isChecked());
    QVERIFY(reading(&second)->state().checked);
    second.click();
    QVERIFY(second.isChecked());
}

void TestKitReading::aTabIsFocusedOnlyWhileItsTabBarIs()
{
    readFocusOnTheControlOnly();
    auto* tabs = new QTabWidget;
    // "&Details" carries a mnemonic and "&&" is an escaped ampersand; the accessible names must
    // drop the mnemonic marker and show a single "&".
    tabs->addTab(new QWidget, QStringLiteral("&Details"));
    tabs->addTab(new QWidget, QStringLiteral("Activity && Notes"));
    Window w(tabs);
    QTabBar* bar = tabs->tabBar();
    QAccessibleInterface* list = reading(bar);
    QCOMPARE(list->role(), QAccessible::PageTabList);
    QCOMPARE(list->childCount(), 2);
    QAccessibleInterface* details = list->child(0);
    QAccessibleInterface* activity = list->child(1);
    QCOMPARE(details->role(), QAccessible::PageTab);
    QCOMPARE(details->text(QAccessible::Name), QStringLiteral("Details"));
    QCOMPARE(activity->text(QAccessible::Name), QStringLiteral("Activity & Notes"));
    QCOMPARE(list->indexOfChild(activity), 1);

    w.elsewhere->setFocus();
    QTRY_VERIFY(w.elsewhere->hasFocus());
    // With focus elsewhere the current tab is still selected but must not report focus: focus
    // follows the bar, not the current index.
    QVERIFY(details->state().selected);
    QVERIFY(!details->state().focused);

    // The recorder is created before setFocus so it captures the events the focus change sends.
    test::AccessibleEvents told;
    bar->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(bar->hasFocus());
    QVERIFY(details->state().focused);
    // The focus is told on the current tab last, not on a nameless list.
    QTRY_VERIFY2(!told.focusNames().isEmpty() && told.focusNames().last() == QStringLiteral("Details"),
                 qPrintable(told.focusNames().join(u'|')));
    QVERIFY(!activity->state().focused);
    QCOMPARE(list->focusChild(), details);

    // Pressing through the action interface switches tabs like a click; since the bar keeps focus,
    // the focused state must move to the new tab along with selection.
    activity->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(activity->state().selected && activity->state().focused);
    QVERIFY(!details->state().selected && !details->state().focused);

    // Moving focus off the bar must clear the focused state of whichever tab is current.
    w.elsewhere->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(w.elsewhere->hasFocus());
    QVERIFY(!activity->state().focused);
}

void TestKitReading::eachDayOfAMonthGridSaysItsWholeDate_data()
{
    QTest::addColumn<QDate>("selected");
    QTest::addColumn<Qt::DayOfWeek>("firstDay");
    QTest::addColumn<bool>("weekNumbers");

    // February 2026 starts on a Sunday: the grid opens with a whole week of January.
    QTest::newRow("month starting the week") << QDate(2026, 2, 10) << Qt::Sunday << false;
    // The month begins partway through the week, so the grid opens with a few days of the previous
    // month.
    QTest::newRow("month starting mid-week") << QDate(2026, 12, 17) << Qt::Sunday << false;
    // Weeks start on Monday and the selected month sits at a year boundary, so the grid spans two
    // years.
    QTest::newRow("from Monday, across the year") << QDate(2027, 1, 31) << Qt::Monday << false;
    // ISO week numbers add a column of row headers in front of the days.
    QTest::newRow("with week numbers") << QDate(2026, 3, 1) << Qt::Monday << true;
}

void TestKitReading::eachDayOfAMonthGridSaysItsWholeDate()
{
    QFETCH(QDate, selected);
    QFETCH(Qt::DayOfWeek, firstDay);
    QFETCH(bool, weekNumbers);
    QCalendarWidget calendar;
    calendar.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    calendar.setFirstDayOfWeek(firstDay);
    calendar.setVerticalHeaderFormat(weekNumbers ? QCalendarWidget::ISOWeekNumbers : QCalendarWidget::NoVerticalHeader);
    readDaysInFull(calendar, QStringLiteral("Choose a date"));
    calendar.setSelectedDate(selected);

    QAccessibleInterface* grid = reading(calendarGrid(calendar));
    QCOMPARE(grid->role(), QAccessible::Table);
    QCOMPARE(grid->text(QAccessible::Name), QStringLiteral("Choose a date"));
    // The description is the shown month's full name and year, taken from the selected date.
    QCOMPARE(grid->text(QAccessible::Description), selected.toString(QStringLiteral("MMMM yyyy")));

    QAccessibleTableInterface* table = grid->tableInterface();
    // With week numbers, column 0 holds the row headers, so days begin at column 1.
    const int firstColumn = weekNumbers ? 1 : 0;
    QCOMPARE(table->columnCount(), 7 + firstColumn);
    // One row of weekday headings plus six rows of weeks.
    QCOMPARE(table->rowCount(), 7);
    QStringList headings;
    for (int column = firstColumn; column < table->columnCount(); ++column) {
        QCOMPARE(table->cellAt(0, column)->role(), QAccessible::ColumnHeader);
        headings << table->cellAt(0, column)->text(QAccessible::Name);
    }
    const QStringList week{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    // Rotates the week to begin at firstDay, using Qt's numbering Monday 1 to Sunday 7: for
    // Sunday, mid(6) gives Sunday and mid(0, 6) then appends Monday to Saturday.
    QCOMPARE(headings, week.mid(firstDay - 1) + week.mid(0, firstDay - 1));
    if (weekNumbers) {
        QCOMPARE(table->cellAt(1, 0)->role(), QAccessible::RowHeader);
        QVERIFY(table->cellAt(1, 0)->text(QAccessible::Name).startsWith(QStringLiteral("Week ")));
    }

    // Six weeks of days, each the day after the one before it, the first a weekday of the heading,
    // the shown month in full among them, and the selected day read as selected.
    QDate expected;
    int selectedCells = 0;
    for (int row = 1; row < 7; ++row) {
        for (int column = firstColumn; column < table->columnCount(); ++column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            QCOMPARE(cell->role(), QAccessible::Cell);
            // Checked in both directions, child() and indexOfChild(), because focus events and
            // screen readers move between cells and indexes.
            QCOMPARE(grid->child(qtNumberOf(table->rowCount(), table->columnCount(), row, column)), cell);
            QCOMPARE(grid->indexOfChild(cell), qtNumberOf(table->rowCount(), table->columnCount(), row, column));
            const QString name = cell->text(QAccessible::Name);
            // For the first cell only: its name must match one of the 13 days before the month's
            // first, and that day's weekday must be firstDay; if none matches, the failure prints
            // the cell's name.
            if (!expected.isValid()) {
                const QDate first(selected.year(), selected.month(), 1);
                for (QDate day = first.addDays(-13); day < first; day = day.addDays(1)) {
                    if (longDate(day) == name)
                        expected = day;
                }
                QVERIFY2(expected.isValid(), qPrintable(name));
                QCOMPARE(expected.dayOfWeek(), int(firstDay));
            }
            QCOMPARE(name, longDate(expected));
            if (cell->state().selected) {
                ++selectedCells;
                QCOMPARE(expected, selected);
            }
            // Every following cell must be exactly one day after the cell before it, across month
            // and year ends.
            expected = expected.addDays(1);
        }
    }
    // After 42 cells, expected is past the month's last day, proving that the whole month was
    // shown.
    QVERIFY(expected > QDate(selected.year(), selected.month(), 1).addMonths(1).addDays(-1));
    QCOMPARE(selectedCells, 1);
}

void TestKitReading::aDaySaysWhatItsReadingGives()
{
    QCalendarWidget calendar;
    // Names come from this function rather than dates, so no locale is set: day 17 gets a name and
    // a description, every other day only "Free".
    readDaysInFull(calendar, QStringLiteral("Month"), [](QDate day) {
        return day.day() == 17 ? DayWords{QStringLiteral("Busy 17"), QStringLiteral("2 events")}
                               : DayWords{QStringLiteral("Free")};
    });
    calendar.setSelectedDate(QDate(2026, 12, 17));
    QAccessibleTableInterface* table = gridOf(calendar);
    int busy = 0;
    for (int row = 1; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            if (cell->role() != QAccessible::Cell)
                continue;  // the week numbers
            if (cell->text(QAccessible::Name) == u"Busy 17") {
                ++busy;
                QCOMPARE(cell->text(QAccessible::Description), QStringLiteral("2 events"));
                QVERIFY(cell->state().selected);
            } else {
                QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Free"));
                QCOMPARE(cell->text(QAccessible::Description), QString());
            }
        }
    }
    // Exactly one cell carries the day-17 words, and it is the selected day.
    QCOMPARE(busy, 1);
}

void TestKitReading::theDayUnderTheArrowsIsFocusedOnlyWhileTheGridIs()
{
    auto* calendar = new QCalendarWidget;
    calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    readDaysInFull(*calendar, QStringLiteral("Choose a date"));
    calendar->setSelectedDate(QDate(2026, 12, 17));
    Window w(calendar);
    QAccessibleInterface* grid = reading(calendarGrid(*calendar));
    // Collects the names of all focused children, so comparing the whole list also proves at most
    // one day is focused.
    const auto focusedDays = [grid] {
        QStringList days;
        for (int i = 0; i < grid->childCount(); ++i) {
            if (QAccessibleInterface* day = grid->child(i); day && day->state().focused)
                days << day->text(QAccessible::Name);
        }
        return days;
    };

    calendarGrid(*calendar)->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(calendarGrid(*calendar)->hasFocus());
    QCOMPARE(focusedDays(), QStringList{longDate(QDate(2026, 12, 17))});
    // Right moves the selection one day forward, and the focused day must follow it.
    QTest::keyClick(calendarGrid(*calendar), Qt::Key_Right);
    QCOMPARE(focusedDays(), QStringList{longDate(QDate(2026, 12, 18))});
    QCOMPARE(grid->focusChild()->text(QAccessible::Name), longDate(QDate(2026, 12, 18)));

    w.elsewhere->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(w.elsewhere->hasFocus());
    // Once focus leaves the grid, no day may report focus.
    QCOMPARE(focusedDays(), QStringList{});
}

void TestKitReading::theArrowsAreReadAsTheDayTheyReach_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<Qt::DayOfWeek>("firstDay");
    QTest::addColumn<bool>("weekNumbers");
    QTest::addColumn<QList<int>>("keys");

    // Into the month before and back, down the weeks into the month after and up again.
    const QList<int> around{Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,   Qt::Key_Down, Qt::Key_Right,
                            Qt::Key_Down, Qt::Key_Down,  Qt::Key_Down, Qt::Key_Down, Qt::Key_Down,
                            Qt::Key_Down, Qt::Key_Up,    Qt::Key_Left};
    // Months of 2026 that start on each weekday, their first day the start.
    QTest::newRow("starts on a Monday") << QDate(2026, 6, 1) << Qt::Sunday << false << around;
    QTest::newRow("starts on a Tuesday") << QDate(2026, 9, 1) << Qt::Sunday << false << around;
    QTest::newRow("starts on a Wednesday") << QDate(2026, 4, 1) << Qt::Sunday << false << around;
    QTest::newRow("starts on a Thursday") << QDate(2026, 1, 1) << Qt::Sunday << false << around;
    QTest::newRow("starts on a Friday") << QDate(2026, 5, 1) << Qt::Sunday << false << around;
    QTest::newRow("starts on a Saturday") << QDate(2026, 8, 1) << Qt::Sunday << false << around;
    QTest::newRow("starts on a Sunday") << QDate(2026, 2, 1) << Qt::Sunday << false << around;
    QTest::newRow("weeks from Monday, with numbers") << QDate(2026, 3, 1) << Qt::Monday << true << around;
    // From the last day of the year over its end and back.
    QTest::newRow("over the year's end") << QDate(2026, 12, 31) << Qt::Sunday << false
                                         << QList<int>{Qt::Key_Right, Qt::Key_Down, Qt::Key_Up,
                                                       Qt::Key_Up,    Qt::Key_Left, Qt::Key_Right};
}

// What a screen reader speaks as the arrows move is what the focus event names: the cell the event
// numbers must be the day the arrows reached, whichever week and month it is in.
void TestKitReading::theArrowsAreReadAsTheDayTheyReach()
{
    QFETCH(QDate, start);
    QFETCH(Qt::DayOfWeek, firstDay);
    QFETCH(bool, weekNumbers);
    QFETCH(QList<int>, keys);
    auto* calendar = new QCalendarWidget;
    calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    calendar->setFirstDayOfWeek(firstDay);
    calendar->setVerticalHeaderFormat(weekNumbers ? QCalendarWidget::ISOWeekNumbers
                                                  : QCalendarWidget::NoVerticalHeader);
    readDaysInFull(*calendar, QStringLiteral("Choose a date"));
    calendar->setSelectedDate(start);
    Window w(calendar);
    // Created before the grid takes focus, so it records both the grid's focus event and the day's
    // that follows.
    test::AccessibleEvents told;
    QWidget* grid = calendarGrid(*calendar);
    grid->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(grid->hasFocus());
    // The grid is told focused, then its day: the one the arrows start from.
    QCOMPARE(reading(grid)->focusChild()->text(QAccessible::Name), longDate(start));
    QTRY_VERIFY(!told.focusNames().isEmpty() && told.focusNames().last() == longDate(start));

    QDate expected = start;
    for (const int key : keys) {
        // Cleared before each key so that last() can only name an event caused by that key.
        told.clear();
        QTest::keyClick(grid, Qt::Key(key));
        // Same mapping as the key list's plan: Left -1, Right +1, Up -7, anything else (Down) +7.
        expected = expected.addDays(key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : key == Qt::Key_Up ? -7 : 7);
        // The selection must follow the arrows even into another month, which the calendar then
        // shows.
        QCOMPARE(calendar->selectedDate(), expected);
        QVERIFY2(!told.focusNames().isEmpty(), qPrintable(expected.toString()));
        QCOMPARE(told.focusNames().last(), longDate(expected));
        QCOMPARE(reading(grid)->focusChild()->text(QAccessible::Name), longDate(expected));
    }
}

void TestKitReading::aTopLevelWidgetReadsAsANamedWindow()
{
    // This widget gets a title but no readAsWindow call, so it keeps Qt's Client role.
    QWidget plain;
    plain.setWindowTitle(QStringLiteral("Plain"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("ViRAV"));
    readAsWindow(window);
    QCOMPARE(reading(&window)->role(), QAccessible::Window);
    QCOMPARE(reading(&window)->text(QAccessible::Name), QStringLiteral("ViRAV"));
    // Only the widget asked for: others keep Qt's reading.
    QCOMPARE(reading(&plain)->role(), QAccessible::Client);
}

// QTEST_MAIN creates the QApplication and runs each slot, once per data row where a _data slot
// exists.
QTEST_MAIN(TestKitReading)
#include "tst_kit_reading.moc"
