/*
 * Drives the expenses screen, the expense form, the category dialogs and the cash-flow screen
 * through their widgets, and checks both what they show and the rows stored in a temporary
 * database. Fixture wires a provider container to that database, a fixed clock, a signed-in admin,
 * an attachment folder under a temporary directory, and file-dialog, date-picker and file-opener
 * objects the test reads and answers. Tests first insert rows directly, then open a screen with
 * openExpenses or openCashFlow, which wait until it has loaded. They then find controls by object
 * name. Screens live in unique_ptrs, so a test can reset one and reopen it to see what outlives
 * the page.
 */
#include "core/finance/chart_values.h"
#include "core/money/money.h"
#include "core/platform/uuid.h"
#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "core/theme/app_theme.h"
#include "features/common/app_database_provider.h"
#include "features/common/confirm_dialog.h"
#include "features/common/date_field.h"
#include "features/common/date_pickers.h"
#include "features/common/file_dialogs.h"
#include "features/common/file_opener_provider.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/tile_list.h"
#include "features/finance/cash_flow_providers.h"
#include "features/finance/cash_flow_screen.h"
#include "features/finance/cash_position_dialogs.h"
#include "features/finance/category_dialog.h"
#include "features/finance/expense_form_dialog.h"
#include "features/finance/expenses_providers.h"
#include "features/finance/expenses_screen.h"
#include "features/finance/expenses_table.h"
#include "features/finance/sales_expenses_chart.h"
#include "support/audit_log_reader.h"
#include "support/collections_rows.h"
#include "support/crm_rows.h"
#include "support/recording_file_opener.h"
#include "support/temp_database.h"
#include "support/ui/assistive_input.h"
#include "support/ui/file_dialogs_stand_in.h"
#include "support/ui/gallery.h"
#include "support/ui/refusal_reading.h"
#include "support/ui/shown_widget.h"
#include "support/ui/stand_in_date_pickers.h"
#include "support/ui/test_session.h"
#include "support/ui/user_input.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "tables/expense_categories_table.h"
#include "tables/fund_accounts_table.h"
#include "tables/liabilities_table.h"
#include "tables/operational_expenses_table.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <limits>
#include <memory>

using namespace virav;

namespace {

// "This month" is March 2026 and "today" is 10 March for every screen and picker.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30));
// The signed-in user's uuid, expected in createdBy and in the audit trail.
const QString kUserUuid = QStringLiteral("user-1");

// Unlike the gallery's helper, this one takes the year and defaults to noon; on(2026, 3, 10) is
// 12:00 on 10 March.
QDateTime on(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

// Declaration order matters: the container's initializer reads temp, store and the three shared
// pointers, so they must be declared above it.
struct Fixture {
    test::TempDatabase temp;
    QTemporaryDir store;
    // The fixture and the container share one object each. A test sets answers here, such as
    // files->answer or pickers->rangeAnswer, and reads the requests the screens made.
    std::shared_ptr<test::FileDialogsStandIn> files = std::make_shared<test::FileDialogsStandIn>();
    std::shared_ptr<test::StandInDatePickers> pickers = std::make_shared<test::StandInDatePickers>();
    std::shared_ptr<test::RecordingFileOpener> opener = std::make_shared<test::RecordingFileOpener>();
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()), clockProvider.overrideWithValue([] { return kNow; }),
         sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); }),
         fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(files)),
         datePickersProvider.overrideWithValue(std::shared_ptr<DatePickers>(pickers)),
         fileOpenerProvider.overrideWithValue(std::shared_ptr<platform::FileOpener>(opener)),
         expenseAttachmentStoreProvider.overrideWithValue(
             ExpenseAttachmentStore(QDir(store.path()).filePath(QStringLiteral("expense_attachments"))))}};
    // Kept here so rows(), choose() and waitListed() can reach the open screen, and so reset()
    // closes it before it is reopened.
    std::unique_ptr<ExpensesScreen> expenses;
    std::unique_ptr<CashFlowScreen> cashFlow;

    Fixture()
    {
        refreshOnDatabaseChanges(container, temp.db());
        // The cast holds because sessionProvider is overridden to make a test::TestSession. The
        // admin "Ana Admin" with kUserUuid is the name the audit trail is checked for.
        static_cast<test::TestSession&>(container.notifier(sessionProvider))
            .signIn(kUserUuid, QStringLiteral("admin"), QStringLiteral("Ana Admin"));
    }

    // Inserts a category with the given report group and returns its new uuid, which expenses take
    // as categoryUuid.
    QString category(const QString& title, const QString& group = QStringLiteral("other"))
    {
        const QString uuid = platform::newUuid();
        auto row = ExpenseCategoriesCompanion::insert(uuid, title);
        row.reportGroup = group;
        test::insertRow(temp, row);
        return uuid;
    }

    // Returns the row id from insertRow. Tests pass it to stored() and splice it into UPDATE
    // statements.
    qint64 expense(const QDateTime& date, const QString& title, qint64 cents,
                   const std::optional<QString>& categoryUuid = std::nullopt,
                   const std::optional<QString>& description = std::nullopt)
    {
        auto row = OperationalExpensesCompanion::insert(platform::newUuid(), date, title);
        row.amountCents = cents;
        row.categoryUuid = categoryUuid;
        row.description = description;
        return test::insertRow(temp, row);
    }

    // The query has no deleted_at condition, so a soft-deleted expense is still read back;
    // deleteAsksFirstAndSoftDeletes depends on that.
    OperationalExpense stored(qint64 id)
    {
        return *temp.run([id](SqlConnection& c) {
            return c.selectRow<OperationalExpense>(QStringLiteral("SELECT * FROM operational_expenses WHERE id = ?"),
                                                   {id});
        });
    }

    std::vector<OperationalExpense> storedExpenses() { return test::allRows<OperationalExpense>(temp); }

    // Replaces any screen opened before, sizes it to 1100 by 760 and returns only after the first
    // list has arrived.
    ExpensesScreen& openExpenses()
    {
        expenses = std::make_unique<ExpensesScreen>(container);
        expenses->resize(1100, 760);
        expenses->show();
        waitListed();
        return *expenses;
    }

    // Needs expenses to be open. The states view can still show Content from an earlier list after
    // a filter change. The wait therefore also requires expenseListRowsProvider to be done
    // loading, and it gives up after five seconds.
    void waitListed()
    {
        test::drainDatabase(temp.db());
        const auto& states = *test::child<LoadStateView>(*expenses, QStringLiteral("expensesStates"));
        // The rows are made on the thread pool once the expenses are read.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !container.read(expenseListRowsProvider).isLoading() &&
                       (states.showing() == LoadStateView::Showing::Content ||
                        states.showing() == LoadStateView::Showing::Empty);
            },
            5000));
    }

    // Waits only for Content, because the report always fills the page even for an empty year. On
    // a timeout qFail records the failure and the screen is still returned.
    CashFlowScreen& openCashFlow()
    {
        cashFlow = std::make_unique<CashFlowScreen>(container);
        cashFlow->resize(1100, 900);
        cashFlow->show();
        test::drainDatabase(temp.db());
        const auto& states = *test::child<LoadStateView>(*cashFlow, QStringLiteral("cashFlowStates"));
        if (!QTest::qWaitFor([&] { return states.showing() == LoadStateView::Showing::Content; }, 5000))
            QTest::qFail("the report never arrived", __FILE__, __LINE__);
        return *cashFlow;
    }

    // The expenses table's model; listedTitles and the cell checks read it in display order.
    const RowTableModel<ExpenseListRow>& rows() { return expenses->table().model(); }
    // Titles in model order, which the tests expect newest first; for example Internet on 31 March
    // comes before Rent on 1 March.
    QStringList listedTitles()
    {
        QStringList titles;
        for (const ExpenseListRow& row : rows().rows())
            titles << row.expense.title;
        return titles;
    }
    QString text(QWidget& root, const char* name)
    {
        return test::child<QLabel>(root, QString::fromLatin1(name))->text();
    }
    void click(QWidget& root, const char* name)
    {
        QTest::mouseClick(test::child<QAbstractButton>(root, QString::fromLatin1(name)), Qt::LeftButton);
    }
    // Picks the entry whose visible text matches and then waits for the list to reload, so the
    // next check sees the filtered rows.
    void choose(const char* box, const QString& text)
    {
        auto* combo = test::child<QComboBox>(*expenses, QString::fromLatin1(box));
        test::chooseItem(*combo, combo->findText(text));
        waitListed();
    }

    // Can return null if no form appears, which is why callers QVERIFY the result.
    ExpenseFormDialog* openNewForm()
    {
        click(*expenses, "newExpenseButton");
        return test::shownChild<ExpenseFormDialog>(*expenses);
    }
};

// Fills and sends the form; returns once it closed or refused.
void fillForm(ExpenseFormDialog& dialog, const QString& amount, const QString& title,
              const QString& description = QString())
{
    test::retype(*test::child<QLineEdit>(dialog, QStringLiteral("amountField")), amount);
    test::retype(*test::child<QLineEdit>(dialog, QStringLiteral("titleField")), title);
    auto* notes = test::child<QPlainTextEdit>(dialog, QStringLiteral("descriptionField"));
    notes->setFocus();
    notes->selectAll();
    test::typeLines(*notes, description);
}

}  // namespace

class TestFinanceScreens : public QObject {
    Q_OBJECT

private slots:
    // TZ and tzset() make local dates read in the Asia/Manila zone, so month edges such as
    // midnight on 1 April fall where the tests expect.
    void initTestCase()
    {
        qputenv("TZ", "Asia/Manila");
        tzset();
    }

    void expensesOpenOnThisMonthWithTotalAndCount();
    void expensesTabGoesDownThePage();
    void everyExpenseColumnHeadingIsRead();
    void expensesFiltersAreLabelled_data();
    void expensesFiltersAreLabelled();
    void theAmountColumnShowsTheWidestFigureWhole();
    void presetsSetTheRange();
    void customRangeCancelledChangesNothing();
    void arrowingOntoCustomAsksForNoDates();
    void searchNarrowsAtEachKeystroke_data();
    void searchNarrowsAtEachKeystroke();
    void categoryFilterAndDeletedCategoryShowDash();
    void addExpenseThroughTheForm();
    void formRefusesWhatItCannotSave_data();
    void formRefusesWhatItCannotSave();
    void formProblemsGoAsSoonAsTheFieldIsPutRight_data();
    void formProblemsGoAsSoonAsTheFieldIsPutRight();
    void theFormKeepsItsFieldsWholeInItsWindow_data();
    void theFormKeepsItsFieldsWholeInItsWindow();
    void editKeepsAnUntouchedDeletedCategory();
    void anUnreadableDateIsChosenBeforeSaving();
    void deleteAsksFirstAndSoftDeletes();
    void attachmentsAreCopiedListedAndOpened();
    void exportWritesTheQuerysCsv();
    void categoriesAddRenameRefuseAndDelete();
    void categoryWithUnknownGroupKeepsIt();
    void cashFlowFiguresAndChart();
    void cashFlowEmptyYearAndYearList();
    void fundsAndLiabilitiesAddAndDelete();
    void aLongLiabilityGroupKeepsItsCardInView();
    void newRowsShowWithoutARestart();
};

// Starts from the screen itself and presses Tab seven times, once per control expected, noting
// where focus lands. The loop stops early if nothing has focus, and the compare then fails.
void TestFinanceScreens::expensesTabGoesDownThePage()
{
    Fixture f;
    f.expense(on(2026, 3, 10), QStringLiteral("Rent"), 100'000);
    ExpensesScreen& screen = f.openExpenses();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QTRY_COMPARE(f.rows().rowCount(), 1);
    // From the top of the page.
    screen.setFocus();
    QTRY_VERIFY(screen.hasFocus());
    QStringList met;
    for (int i = 0; i < 7 && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        met << QApplication::focusWidget()->objectName();
    }
    // The header's buttons, the filters, then the table; the summary has no control.
    QCOMPARE(met, (QStringList{"categoriesButton", "exportButton", "newExpenseButton", "presetBox", "categoryBox",
                               "searchField", screen.table().view().objectName()}));
}

// On Linux a drop-down is read by its choice ("This month"); what it chooses comes from its label.
void TestFinanceScreens::expensesFiltersAreLabelled_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("label");
    QTest::newRow("period") << "presetBox"
                            << "Period";
    QTest::newRow("category") << "categoryBox"
                              << "Category";
}

// labelsOf gives the texts of the labels tied to the box; each filter must have exactly one.
void TestFinanceScreens::expensesFiltersAreLabelled()
{
    QFETCH(QString, box);
    QFETCH(QString, label);
    Fixture f;
    ExpensesScreen& screen = f.openExpenses();
    QCOMPARE(test::labelsOf(*test::child<QComboBox>(screen, box)), QStringList{label});
}

// A figure is never cut in the list, however large: the column is as wide as its widest amount.
void TestFinanceScreens::theAmountColumnShowsTheWidestFigureWhole()
{
    Fixture f;
    f.expense(on(2026, 3, 2), QStringLiteral("Small"), 500);
    // 100,000,000,000 cents is ₱1,000,000,000.00, the widest figure the column has to hold.
    f.expense(on(2026, 3, 3), QStringLiteral("Huge"), 100'000'000'000);
    ExpensesScreen& screen = f.openExpenses();
    // The screen is shrunk before measuring, so the column has to stay wide even in a small
    // window.
    screen.resize(960, 600);
    QTRY_COMPARE(f.rows().rowCount(), 2);
    const DataTableView& view = screen.table().view();
    const QString widest = Money::format(100'000'000'000);
    QCOMPARE(widest, QStringLiteral("\u20B11,000,000,000.00"));
    const QModelIndex huge =
        f.rows().index(f.listedTitles().indexOf(QStringLiteral("Huge")), ExpensesTable::AmountColumn);
    QCOMPARE(huge.data().toString(), widest);
    // The cell as wide as the figure laid out in it takes: nothing is elided.
    QTRY_VERIFY(view.columnWidth(ExpensesTable::AmountColumn) >= view.sizeHintForIndex(huge).width());
}

// The narrow column of attachment counts draws no heading, but a screen reader still says one.
void TestFinanceScreens::everyExpenseColumnHeadingIsRead()
{
    Fixture f;
    f.expense(on(2026, 3, 2), QStringLiteral("Rent"), 500);
    ExpensesScreen& screen = f.openExpenses();
    QTRY_COMPARE(f.rows().rowCount(), 1);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(screen.findChild<DataTableView*>());
    QStringList headings;
    for (int i = 0; i < table->childCount(); ++i) {
        if (table->child(i)->role() == QAccessible::ColumnHeader)
            headings << table->child(i)->text(QAccessible::Name);
    }
    QCOMPARE(headings, (QStringList{"Date", "Category", "Title", "Amount", "Attachments", "Action"}));
}

// The dates test both edges of March: 1 March at 00:00 and 31 March at 23:59:59 are listed; 1
// April at 00:00 and 14 February are not. The soft-deleted row is also hidden. The total is
// 1,500,000 + 250,050 = 1,750,050 cents.
void TestFinanceScreens::expensesOpenOnThisMonthWithTotalAndCount()
{
    Fixture f;
    f.expense(on(2026, 3, 1, 0), QStringLiteral("Rent"), 1'500'000);
    f.expense(QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)), QStringLiteral("Internet"), 250'050);
    f.expense(QDateTime(QDate(2026, 4, 1), QTime(0, 0, 0)), QStringLiteral("April"), 100);
    f.expense(on(2026, 2, 14), QStringLiteral("February"), 200);
    const qint64 gone = f.expense(on(2026, 3, 5), QStringLiteral("Deleted"), 300);
    // Soft-deletes by writing deleted_at straight into the row, without going through the screen.
    f.temp.run([gone](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE operational_expenses SET deleted_at = 1 WHERE id = %1").arg(gone));
    });
    ExpensesScreen& screen = f.openExpenses();
    QCOMPARE(f.listedTitles(), (QStringList{QStringLiteral("Internet"), QStringLiteral("Rent")}));
    QCOMPARE(test::child<QComboBox>(screen, QStringLiteral("presetBox"))->currentText(), QStringLiteral("This month"));
    QCOMPARE(f.text(screen, "rangeLabel"), QStringLiteral("Mar 1 \u2013 Mar 31, 2026"));
    QTRY_COMPARE(f.text(screen, "totalLabel"), Money::format(1'750'050));
    QCOMPARE(f.text(screen, "entriesLabel"), QStringLiteral("2 entries"));
    // Row 0 is Internet, the later of the two, so its 250,050 cents read as ₱2,500.50 and its
    // missing category as an em dash.
    QCOMPARE(f.rows().data(f.rows().index(0, ExpensesTable::DateColumn)).toString(), QStringLiteral("Mar 31, 2026"));
    QCOMPARE(f.rows().data(f.rows().index(0, ExpensesTable::AmountColumn)).toString(),
             QStringLiteral("\u20B12,500.50"));
    QCOMPARE(f.rows().data(f.rows().index(0, ExpensesTable::CategoryColumn)).toString(), QStringLiteral("\u2014"));
}

// All four presets over dates in December 2025, February and March 2026: All lists three and hides
// the range label, Last month lists February, Last year lists December, and This year lists the
// two from 2026.
void TestFinanceScreens::presetsSetTheRange()
{
    Fixture f;
    f.expense(on(2026, 2, 14), QStringLiteral("February"), 200);
    f.expense(on(2025, 12, 31), QStringLiteral("December"), 300);
    f.expense(on(2026, 3, 2), QStringLiteral("March"), 400);
    ExpensesScreen& screen = f.openExpenses();
    f.choose("presetBox", QStringLiteral("All"));
    QCOMPARE(f.listedTitles(),
             (QStringList{QStringLiteral("March"), QStringLiteral("February"), QStringLiteral("December")}));
    QVERIFY(!test::child<QLabel>(screen, QStringLiteral("rangeLabel"))->isVisible());
    QCOMPARE(screen.preset(), DatePreset::All);
    f.choose("presetBox", QStringLiteral("Last month"));
    QCOMPARE(f.listedTitles(), QStringList{QStringLiteral("February")});
    // The count keeps the plural form even for one entry.
    QCOMPARE(f.text(screen, "entriesLabel"), QStringLiteral("1 entries"));
    f.choose("presetBox", QStringLiteral("Last year"));
    QCOMPARE(f.listedTitles(), QStringList{QStringLiteral("December")});
    f.choose("presetBox", QStringLiteral("This year"));
    QCOMPARE(f.listedTitles().size(), 2);

    // The filter outlives the page; the new page's selector starts at "This month" again.
    f.choose("presetBox", QStringLiteral("All"));
    // After the reset, the new page's box reads "This month" while the list still holds all three
    // rows, so the chosen filter lives in the container rather than in the page.
    f.expenses.reset();
    ExpensesScreen& again = f.openExpenses();
    QCOMPARE(test::child<QComboBox>(again, QStringLiteral("presetBox"))->currentText(), QStringLiteral("This month"));
    QCOMPARE(f.listedTitles().size(), 3);
}

// rangeAnswer is unset on the first pick, so the range dialog is cancelled: one request is made
// and the box falls back to "This month". The request's initial range runs from 1 March to kNow's
// date, 10 March. The answered single day of 20 January then becomes the Custom range.
void TestFinanceScreens::customRangeCancelledChangesNothing()
{
    Fixture f;
    f.expense(on(2026, 1, 20), QStringLiteral("January"), 100);
    f.expense(on(2026, 3, 2), QStringLiteral("March"), 400);
    ExpensesScreen& screen = f.openExpenses();
    f.choose("presetBox", QStringLiteral("Custom..."));
    QCOMPARE(f.pickers->rangeRequests.size(), size_t(1));
    QCOMPARE(f.pickers->rangeRequests[0].initial, (DateRange{QDate(2026, 3, 1), QDate(2026, 3, 10)}));
    QCOMPARE(f.pickers->rangeRequests[0].minimum, QDate(2000, 1, 1));
    QCOMPARE(f.pickers->rangeRequests[0].maximum, QDate(2100, 1, 1));
    QCOMPARE(test::child<QComboBox>(screen, QStringLiteral("presetBox"))->currentText(), QStringLiteral("This month"));
    QCOMPARE(f.listedTitles(), QStringList{QStringLiteral("March")});

    f.pickers->rangeAnswer = DateRange{QDate(2026, 1, 20), QDate(2026, 1, 20)};
    f.choose("presetBox", QStringLiteral("Custom..."));
    QCOMPARE(screen.preset(), DatePreset::Custom);
    QCOMPARE(f.listedTitles(), QStringList{QStringLiteral("January")});
    QCOMPARE(f.text(screen, "rangeLabel"), QStringLiteral("Jan 20 \u2013 Jan 20, 2026"));
}

// An arrow key on the closed period box stepped onto "Custom..." and opened "Choose dates" at once.
void TestFinanceScreens::arrowingOntoCustomAsksForNoDates()
{
    Fixture f;
    ExpensesScreen& screen = f.openExpenses();
    auto* box = test::child<QComboBox>(screen, QStringLiteral("presetBox"));
    // End, Down and PageDown on the closed box must neither move the choice nor ask for dates.
    // hidePopup closes any list a key opened before the next key.
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Down, Qt::Key_PageDown}) {
        QTest::keyClick(box, key);
        QCOMPARE(f.pickers->rangeRequests.size(), size_t(0));
        QCOMPARE(box->currentText(), QStringLiteral("This month"));
        box->hidePopup();
    }
    // Enter on it in the open list asks.
    QTest::keyClick(box, Qt::Key_End);
    QTRY_VERIFY(box->view()->isVisible());
    box->view()->setCurrentIndex(box->model()->index(box->findText(QStringLiteral("Custom...")), 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    QTRY_COMPARE(f.pickers->rangeRequests.size(), size_t(1));
}

// The search text goes in one key at a time. Rows: blanks match everything, "%" lists all four,
// "_" stands for one character as in SQL LIKE, case is ignored, quotes match literally, the
// description is searched, and "zzz" lists nothing.
void TestFinanceScreens::searchNarrowsAtEachKeystroke_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    const QStringList all{QStringLiteral("Rent"), QStringLiteral("abc"), QStringLiteral("Water \"main\""),
                          QStringLiteral("Notes only")};
    QTest::newRow("blank") << QStringLiteral("   ") << all;
    QTest::newRow("percent matches all") << QStringLiteral("%") << all;
    QTest::newRow("underscore is one character") << QStringLiteral("a_c") << QStringList{QStringLiteral("abc")};
    QTest::newRow("case-insensitive") << QStringLiteral("RENT") << QStringList{QStringLiteral("Rent")};
    QTest::newRow("quotes") << QStringLiteral("\"main\"") << QStringList{QStringLiteral("Water \"main\"")};
    QTest::newRow("description") << QStringLiteral("landlord") << QStringList{QStringLiteral("Notes only")};
    QTest::newRow("nothing") << QStringLiteral("zzz") << QStringList{};
}

void TestFinanceScreens::searchNarrowsAtEachKeystroke()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    Fixture f;
    f.expense(on(2026, 3, 5), QStringLiteral("Rent"), 400);
    f.expense(on(2026, 3, 4), QStringLiteral("abc"), 300);
    f.expense(on(2026, 3, 3), QStringLiteral("Water \"main\""), 200);
    f.expense(on(2026, 3, 2), QStringLiteral("Notes only"), 100, std::nullopt, QStringLiteral("paid to the landlord"));
    ExpensesScreen& screen = f.openExpenses();
    auto* search = test::child<QLineEdit>(screen, QStringLiteral("searchField"));
    QCOMPARE(search->placeholderText(), QStringLiteral("Search..."));
    QTest::keyClicks(search, typed);
    f.waitListed();
    QCOMPARE(f.listedTitles(), listed);
    // The expected total is summed from whatever rows are listed, so each row of data also checks
    // that the total follows the search.
    qint64 total = 0;
    for (const ExpenseListRow& row : f.rows().rows())
        total += row.expense.amountCents;
    QTRY_COMPARE(f.text(screen, "totalLabel"), Money::format(total));
    // Clearing the field brings all four back, so the search never sticks.
    search->clear();
    f.waitListed();
    QCOMPARE(f.listedTitles().size(), 4);
}

// The "Old" category is soft-deleted while an expense still points to it. The filter box offers
// only "All" and "Office Rent", and that expense shows an em dash for its category.
void TestFinanceScreens::categoryFilterAndDeletedCategoryShowDash()
{
    Fixture f;
    const QString rent = f.category(QStringLiteral("Office Rent"));
    const QString gone = f.category(QStringLiteral("Old"));
    f.expense(on(2026, 3, 5), QStringLiteral("March rent"), 400, rent);
    f.expense(on(2026, 3, 4), QStringLiteral("Old thing"), 300, gone);
    f.temp.run([gone](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE expense_categories SET deleted_at = 1 WHERE uuid = '%1'").arg(gone));
    });
    ExpensesScreen& screen = f.openExpenses();
    auto* box = test::child<QComboBox>(screen, QStringLiteral("categoryBox"));
    QTRY_COMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), QStringLiteral("All"));
    // Row 1 is "Old thing", dated 4 March, so it sorts below "March rent", dated 5 March.
    QCOMPARE(f.rows().rows()[1].category, QStringLiteral("\u2014"));
    QCOMPARE(f.rows().rows()[0].category, QStringLiteral("Office Rent"));
    f.choose("categoryBox", QStringLiteral("Office Rent"));
    QCOMPARE(f.listedTitles(), QStringList{QStringLiteral("March rent")});
    f.choose("categoryBox", QStringLiteral("All"));
    QCOMPARE(f.listedTitles().size(), 2);
}

// Adds an expense through the dialog. "₱1,234.5" is stored as 123,450 cents and "  March rent " is
// trimmed. A description of blanks is stored as nullopt. The date is kNow, when the dialog opened.
// Return in the title field submits the form, and an audit line names the user and the title.
void TestFinanceScreens::addExpenseThroughTheForm()
{
    Fixture f;
    const QString rent = f.category(QStringLiteral("Office Rent"));
    f.openExpenses();
    ExpenseFormDialog* dialog = f.openNewForm();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("New Expense"));
    QCOMPARE(test::child<QPushButton>(*dialog, QStringLiteral("saveButton"))->text(), QStringLiteral("Add"));
    auto* category = test::child<QComboBox>(*dialog, QStringLiteral("categoryBox"));
    QTRY_COMPARE(category->count(), 2);
    // Entry 0 means no category, so choosing entry 1 picks the only category, Office Rent.
    QCOMPARE(category->itemText(0), QStringLiteral("(No category)"));
    test::chooseItem(*category, 1);
    fillForm(*dialog, QStringLiteral("\u20B11,234.5"), QStringLiteral("  March rent "), QStringLiteral("   "));
    QTest::keyClick(test::child<QLineEdit>(*dialog, QStringLiteral("titleField")), Qt::Key_Return);
    QTRY_COMPARE(f.storedExpenses().size(), size_t(1));
    const OperationalExpense stored = f.storedExpenses()[0];
    QCOMPARE(stored.amountCents, 123'450);
    QCOMPARE(stored.title, QStringLiteral("March rent"));
    QCOMPARE(stored.description, std::nullopt);
    QCOMPARE(stored.categoryUuid, std::optional(rent));
    QCOMPARE(stored.expenseDate, kNow);  // the date and time the dialog opened
    QCOMPARE(stored.createdBy, std::optional(kUserUuid));
    QCOMPARE(stored.attachments, std::nullopt);
    QVERIFY(
        test::auditTrail(f.temp.db())
            .contains(QStringLiteral("create|expense|%1|user-1|Ana Admin|New expense: March rent").arg(stored.uuid)));
    f.waitListed();
    QCOMPARE(f.listedTitles(), QStringList{QStringLiteral("March rent")});
    QTRY_COMPARE(f.text(*f.expenses, "totalLabel"), Money::format(123'450));
}

// A row is refused when either problem text is set; saved is checked only for rows with no
// problem. "zero" saves 0, "minus twenty" saves -2000, and "200 characters among blanks" is
// trimmed to 200 and saved at 700 cents.
void TestFinanceScreens::formRefusesWhatItCannotSave_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("amountProblem");
    QTest::addColumn<QString>("titleProblem");
    QTest::addColumn<qint64>("saved");
    const QString invalid = QStringLiteral("Invalid amount");
    const QString required = QStringLiteral("Title is required");
    QTest::newRow("empty amount") << QString() << QStringLiteral("x") << invalid << QString() << qint64(0);
    QTest::newRow("letters") << QStringLiteral("abc") << QStringLiteral("x") << invalid << QString() << qint64(0);
    QTest::newRow("1e400") << QStringLiteral("1e400") << QStringLiteral("x") << invalid << QString() << qint64(0);
    // 1,000,000,000,000 is one peso above the limit the message names, ₱999,999,999,999.99.
    QTest::newRow("too large") << QStringLiteral("1000000000000") << QStringLiteral("x")
                               << QStringLiteral("Enter an amount of at most \u20B1999,999,999,999.99.") << QString()
                               << qint64(0);
    QTest::newRow("blank title") << QStringLiteral("5") << QStringLiteral("   ") << QString() << required << qint64(0);
    const QString tooLong = QStringLiteral("The title can have at most 200 characters.");
    QTest::newRow("201 characters") << QStringLiteral("5") << QString(201, u'x') << QString() << tooLong << qint64(0);
    QTest::newRow("201 characters in words")
        << QStringLiteral("5") << QStringLiteral("Fuel ").repeated(41).trimmed() << QString() << tooLong << qint64(0);
    QTest::newRow("200 characters") << QStringLiteral("7") << QString(200, u'x') << QString() << QString()
                                    << qint64(700);
    QTest::newRow("200 characters among blanks")
        << QStringLiteral("7") << QStringLiteral("  ") + QString(200, u'x') + QStringLiteral("  ") << QString()
        << QString() << qint64(700);
    QTest::newRow("both") << QStringLiteral("x") << QString() << invalid << required << qint64(0);
    QTest::newRow("minus twenty") << QStringLiteral("-20") << QStringLiteral("Refund") << QString() << QString()
                                  << qint64(-2000);
    QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("Free") << QString() << QString() << qint64(0);
}

void TestFinanceScreens::formRefusesWhatItCannotSave()
{
    QFETCH(QString, amount);
    QFETCH(QString, title);
    QFETCH(QString, amountProblem);
    QFETCH(QString, titleProblem);
    QFETCH(qint64, saved);
    Fixture f;
    f.openExpenses();
    ExpenseFormDialog* dialog = f.openNewForm();
    QVERIFY(dialog);
    fillForm(*dialog, amount, title);
    f.click(*dialog, "saveButton");
    test::drainDatabase(f.temp.db());
    // The expected problems decide the branch, so the saved branch returns before the problem
    // lines are read.
    const bool refused = !amountProblem.isEmpty() || !titleProblem.isEmpty();
    if (!refused) {
        QTRY_COMPARE(f.storedExpenses().size(), size_t(1));
        QCOMPARE(f.storedExpenses()[0].amountCents, saved);
        return;
    }
    QVERIFY(dialog->isVisible());
    QVERIFY(f.storedExpenses().empty());
    auto* amountLine = test::child<QLabel>(*dialog, QStringLiteral("amountProblem"));
    auto* titleLine = test::child<QLabel>(*dialog, QStringLiteral("titleProblem"));
    // A hidden problem line counts as empty, so each row states only the lines it expects to see.
    QCOMPARE(amountLine->isVisible() ? amountLine->text() : QString(), amountProblem);
    QCOMPARE(titleLine->isVisible() ? titleLine->text() : QString(), titleProblem);
    // The refusal is said under the field; nothing reaches the message bar, and the dialog keeps
    // to its width.
    QCOMPARE(dialog->messageBar().lastText(), QString());
    // QVERIFY2 prints the actual width when the dialog grows past 600.
    QVERIFY2(dialog->width() <= 600, qPrintable(QString::number(dialog->width())));
}

// Each row fixes one field after a refused save. The assistive row sets the text the way a screen
// reader would, so a field changed without typing must also clear its problem.
void TestFinanceScreens::formProblemsGoAsSoonAsTheFieldIsPutRight_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("assistive");
    QTest::newRow("amount, typed") << "amountField"
                                   << "amountProblem"
                                   << "12" << false;
    QTest::newRow("title, typed") << "titleField"
                                  << "titleProblem"
                                  << "Fuel" << false;
    QTest::newRow("title, set by assistive technology") << "titleField"
                                                        << "titleProblem"
                                                        << "Fuel" << true;
}

void TestFinanceScreens::formProblemsGoAsSoonAsTheFieldIsPutRight()
{
    QFETCH(QString, field);
    QFETCH(QString, line);
    QFETCH(QString, right);
    QFETCH(bool, assistive);
    Fixture f;
    f.openExpenses();
    ExpenseFormDialog* dialog = f.openNewForm();
    QVERIFY(dialog);
    // "x" and a blank title make both fields refuse at once, so the test can see one problem go
    // while the other stays.
    fillForm(*dialog, QStringLiteral("x"), QString());
    f.click(*dialog, "saveButton");
    auto* problem = test::child<QLabel>(*dialog, line);
    QVERIFY(problem->isVisible());

    auto* edit = test::child<QLineEdit>(*dialog, field);
    if (assistive)
        QVERIFY(test::setTextAssistively(*edit, right));
    else
        test::retype(*edit, right);
    // Gone at once, before the next "Add"; the other field keeps its own until it is put right.
    QVERIFY(!problem->isVisible());
    // The other line is the one not being fixed, and it must still be visible.
    const QString other = line == u"amountProblem" ? QStringLiteral("titleProblem") : QStringLiteral("amountProblem");
    QVERIFY(test::child<QLabel>(*dialog, other)->isVisible());
}

// Zero or six attachment chips, in the smallest window and in a larger one.
void TestFinanceScreens::theFormKeepsItsFieldsWholeInItsWindow_data()
{
    QTest::addColumn<int>("attachments");
    QTest::addColumn<QSize>("window");
    QTest::newRow("no chips, smallest window") << 0 << QSize(960, 600);
    QTest::newRow("two rows of chips, smallest window") << 6 << QSize(960, 600);
    QTest::newRow("two rows of chips, larger window") << 6 << QSize(1280, 800);
}

void TestFinanceScreens::theFormKeepsItsFieldsWholeInItsWindow()
{
    QFETCH(int, attachments);
    QFETCH(QSize, window);
    Fixture f;
    const qint64 id = f.expense(on(2026, 3, 4), QStringLiteral("Printer"), 100'000);
    QStringList chips;
    for (int each = 0; each < attachments; ++each)
        chips << QStringLiteral(R"({"name":"receipt-%1-march.pdf","storedName":"u%1.pdf"})").arg(each);
    f.temp.run([id, chips](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE operational_expenses SET attachments = '[%1]' WHERE id = %2")
                      .arg(chips.join(QLatin1Char(',')))
                      .arg(id));
    });
    // The dialog is parented to a window of the tested size, so its own size can be checked
    // against that window.
    QWidget parent;
    parent.resize(window);
    parent.show();
    ExpenseFormDialog dialog(f.container, f.stored(id), &parent);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* category = test::child<QComboBox>(dialog, QStringLiteral("categoryBox"));
    QTRY_VERIFY(category->isVisible());
    QCOMPARE(dialog.findChildren<QWidget*>(QStringLiteral("attachmentChip")).size(), attachments);
    // An amount too large: its refusal takes two lines under the field.
    test::retype(*test::child<QLineEdit>(dialog, QStringLiteral("amountField")), QStringLiteral("1000000000000"));
    f.click(dialog, "saveButton");
    auto* amountProblem = test::child<QLabel>(dialog, QStringLiteral("amountProblem"));
    QTRY_VERIFY(amountProblem->isVisible());
    // Layouts are settled before any geometry is read.
    test::settleLayouts();

    QVERIFY2(dialog.height() <= window.height(), qPrintable(QString::number(dialog.height())));
    QVERIFY(dialog.width() <= window.width());
    const auto inDialog = [&dialog](const QWidget& widget) {
        return QRect(widget.mapTo(&dialog, QPoint(0, 0)), widget.size());
    };
    QVERIFY(dialog.rect().contains(inDialog(dialog.buttonBox())));
    // Each field keeps the height it asks for: none is squeezed until its text is cut.
    for (const char* name : {"amountField", "categoryBox", "titleField", "descriptionField"}) {
        const QWidget* field = test::child<QWidget>(dialog, QString::fromLatin1(name));
        QVERIFY2(field->height() >= std::min(field->sizeHint().height(), field->maximumHeight()), name);
    }
    // The problem label is as tall as its text needs at its width, and it does not overlap the
    // amount field.
    QVERIFY(amountProblem->height() >= amountProblem->heightForWidth(amountProblem->width()));
    QVERIFY(
        !inDialog(*amountProblem).intersects(inDialog(*test::child<QWidget>(dialog, QStringLiteral("amountField")))));
}

// Edits an expense whose category was soft-deleted and which has a team user and one attachment.
// The box shows no choice (index -1) for the missing category. Saving only a new title keeps that
// category uuid and the attachment JSON, clears team_user_uuid, and marks the row pending.
void TestFinanceScreens::editKeepsAnUntouchedDeletedCategory()
{
    Fixture f;
    const QString gone = f.category(QStringLiteral("Old"));
    const qint64 id = f.expense(on(2026, 3, 4), QStringLiteral("Printer"), 100'000, gone, QStringLiteral("ink"));
    f.temp.run([gone, id](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE expense_categories SET deleted_at = 1 WHERE uuid = '%1'").arg(gone));
        c.execute(QStringLiteral("UPDATE operational_expenses SET team_user_uuid = 'team-9', attachments = "
                                 "'[{\"name\":\"a.pdf\",\"storedName\":\"u1.pdf\"}]' WHERE id = %1")
                      .arg(id));
    });
    ExpensesScreen& screen = f.openExpenses();
    auto& view = screen.table().view();
    view.setFocus();
    view.setCurrentIndex(view.model()->index(0, 0));
    // Return on a row opens the edit form for it.
    QTest::keyClick(&view, Qt::Key_Return);
    ExpenseFormDialog* dialog = test::shownChild<ExpenseFormDialog>(screen);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Expense"));
    // 100,000 cents are shown as "1000.00" in the field, with no thousands separator and no sign.
    QCOMPARE(test::child<QLineEdit>(*dialog, QStringLiteral("amountField"))->text(), QStringLiteral("1000.00"));
    QCOMPARE(test::child<QPlainTextEdit>(*dialog, QStringLiteral("descriptionField"))->toPlainText(),
             QStringLiteral("ink"));
    QTRY_VERIFY(test::child<QComboBox>(*dialog, QStringLiteral("categoryBox"))->isVisible());
    QCOMPARE(test::child<QComboBox>(*dialog, QStringLiteral("categoryBox"))->currentIndex(), -1);
    QCOMPARE(dialog->attachments().size(), size_t(1));
    test::retype(*test::child<QLineEdit>(*dialog, QStringLiteral("titleField")), QStringLiteral("Printer ink"));
    f.click(*dialog, "saveButton");
    QTRY_COMPARE(f.stored(id).title, QStringLiteral("Printer ink"));
    const OperationalExpense saved = f.stored(id);
    QCOMPARE(saved.categoryUuid, std::optional(gone));
    QCOMPARE(saved.teamUserUuid, std::nullopt);
    QCOMPARE(saved.attachments, std::optional(QStringLiteral("[{\"name\":\"a.pdf\",\"storedName\":\"u1.pdf\"}]")));
    QCOMPARE(saved.syncStatus, QStringLiteral("pending"));
}

void TestFinanceScreens::anUnreadableDateIsChosenBeforeSaving()
{
    Fixture f;
    const qint64 id = f.expense(on(2026, 3, 4), QStringLiteral("Printer"), 100'000);
    // A row pulled from another PC can hold seconds that make no date.
    const auto storedSeconds = [&f, id] {
        return f.temp.run([id](SqlConnection& c) {
            return *c.selectFirst(QStringLiteral("SELECT expense_date AS d FROM operational_expenses WHERE id = ?"),
                                  {id})
                        ->integer(u"d");
        });
    };
    // The largest qint64, stored as the expense date, reads back as an invalid QDateTime.
    const qint64 unreadable = std::numeric_limits<qint64>::max();
    f.temp.run([id, unreadable](SqlConnection& c) {
        c.execute(
            QStringLiteral("UPDATE operational_expenses SET expense_date = %1 WHERE id = %2").arg(unreadable).arg(id));
    });
    const OperationalExpense pulled = f.stored(id);
    QVERIFY(!pulled.expenseDate.isValid());

    ExpenseFormDialog dialog(f.container, pulled);
    dialog.show();
    auto* date = test::child<DateField>(dialog, QStringLiteral("expenseDate"));
    // An invalid date shows the prompt text instead of a day.
    QCOMPARE(date->text(), QStringLiteral("Choose a date"));
    // A screen reader reads the button with its caption and what it shows.
    QCOMPARE(QAccessible::queryAccessibleInterface(&date->field())->text(QAccessible::Name),
             QStringLiteral("Date: Choose a date"));
    test::retype(*test::child<QLineEdit>(dialog, QStringLiteral("titleField")), QStringLiteral("Printer ink"));
    // Saving with no date is refused with a warning in the message bar. The stored seconds and the
    // title stay as they were.
    f.click(dialog, "saveButton");
    QCOMPARE(dialog.messageBar().lastText(), QStringLiteral("Choose the expense's date."));
    QCOMPARE(dialog.messageBar().tone(), MessageBar::Tone::Warning);
    test::drainDatabase(f.temp.db());
    QCOMPARE(storedSeconds(), unreadable);
    QCOMPARE(f.stored(id).title, QStringLiteral("Printer"));

    // The picker opens at today, and the chosen day is saved.
    f.pickers->answer = QDate(2026, 3, 5);
    QTest::mouseClick(&date->field(), Qt::LeftButton);
    QCOMPARE(f.pickers->requests.back().initial, kNow.date());
    QCOMPARE(date->text(), QStringLiteral("Mar 5, 2026"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&date->field())->text(QAccessible::Name),
             QStringLiteral("Date: Mar 5, 2026"));
    f.click(dialog, "saveButton");
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    const OperationalExpense saved = f.stored(id);
    // A day chosen in the picker is saved at midnight.
    QCOMPARE(saved.expenseDate, QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    QCOMPARE(saved.title, QStringLiteral("Printer ink"));
}

// The Delete key asks first. "No" leaves deletedAt empty. A second Delete, once focus is back on
// row 0, confirmed with "Yes, delete", soft-deletes the row, empties the list and ends the audit
// trail with the deletion.
void TestFinanceScreens::deleteAsksFirstAndSoftDeletes()
{
    Fixture f;
    const qint64 id = f.expense(on(2026, 3, 4), QStringLiteral("Rent"), 100'000);
    ExpensesScreen& screen = f.openExpenses();
    auto& view = screen.table().view();
    view.setFocus();
    view.setCurrentIndex(view.model()->index(0, 0));
    QTest::keyClick(&view, Qt::Key_Delete);
    auto* confirm = test::shownChild<ConfirmDialog>(screen);
    QVERIFY(confirm);
    QCOMPARE(confirm->windowTitle(), QStringLiteral("Delete expense?"));
    // The confirmation quotes the title and the amount: 100,000 cents is ₱1,000.00.
    QCOMPARE(confirm->text(), QStringLiteral("\"Rent\" \u2014 \u20B11,000.00"));
    QCOMPARE(confirm->cancelButton().text(), QStringLiteral("No"));
    QCOMPARE(confirm->confirmButton().text(), QStringLiteral("Yes, delete"));
    QTest::mouseClick(&confirm->cancelButton(), Qt::LeftButton);
    test::drainDatabase(f.temp.db());
    QCOMPARE(f.stored(id).deletedAt, std::nullopt);

    // The key goes where the focus is: back on the row once the window is active again, as the
    // window manager makes it when the confirmation closes (the offscreen platform does not).
    view.window()->activateWindow();
    QTRY_VERIFY(view.hasFocus());
    QCOMPARE(view.currentIndex().row(), 0);
    QTest::keyClick(&view, Qt::Key_Delete);
    confirm = test::shownChild<ConfirmDialog>(screen);
    QVERIFY(confirm);
    QTest::mouseClick(&confirm->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(f.stored(id).deletedAt.has_value());
    f.waitListed();
    QVERIFY(f.listedTitles().isEmpty());
    QCOMPARE(test::child<QLabel>(screen, QStringLiteral("emptyText"))->text(),
             QStringLiteral("No expenses for the selected filter."));
    QVERIFY(test::auditTrail(f.temp.db()).last().endsWith(QStringLiteral("|Deleted expense: Rent")));
}

void TestFinanceScreens::attachmentsAreCopiedListedAndOpened()
{
    Fixture f;
    QTemporaryDir picked;
    const QString receipt = QDir(picked.path()).filePath(QStringLiteral("Receipt.PDF"));
    const QString bare = QDir(picked.path()).filePath(QStringLiteral("notes"));
    // Both files are written so that they exist on disk; gone.txt is never made.
    for (const QString& path : {receipt, bare}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("receipt");
    }
    f.openExpenses();
    ExpenseFormDialog* dialog = f.openNewForm();
    QVERIFY(dialog);
    // Three paths are offered, but only the two real files are attached; the missing one is
    // dropped.
    f.files->answerFiles({receipt, bare, QDir(picked.path()).filePath(QStringLiteral("gone.txt"))});
    f.click(*dialog, "attachButton");
    QTRY_COMPARE(dialog->attachments().size(), size_t(2));
    QCOMPARE(f.files->requests().back().kind, QStringLiteral("openFiles"));
    QCOMPARE(dialog->attachments()[0].name, QStringLiteral("Receipt.PDF"));
    // The stored copy keeps the picked file's extension as written, ".PDF". A file with no
    // extension gets a stored name with no dot.
    QVERIFY(dialog->attachments()[0].storedName.endsWith(QStringLiteral(".PDF")));
    QVERIFY(!dialog->attachments()[1].storedName.contains(u'.'));
    const QDir folder(QDir(f.store.path()).filePath(QStringLiteral("expense_attachments")));
    QCOMPARE(folder.entryList(QDir::Files).size(), 2);
    QTRY_COMPARE(dialog->findChildren<QFrame*>(QStringLiteral("attachmentChip")).size(), 2);

    QTest::mouseClick(dialog->findChildren<QToolButton*>(QStringLiteral("openAttachment")).first(), Qt::LeftButton);
    // Opening a chip hands the file opener the copy's path inside the attachment folder, not the
    // original path.
    QCOMPARE(f.opener->opened, QStringList{folder.filePath(dialog->attachments()[0].storedName)});

    const ExpenseAttachment kept = dialog->attachments()[0];
    // Removing the last chip drops it from the form, but both copies stay in the folder.
    QTest::mouseClick(dialog->findChildren<QToolButton*>(QStringLiteral("removeAttachment")).last(), Qt::LeftButton);
    QCOMPARE(dialog->attachments().size(), size_t(1));
    QCOMPARE(folder.entryList(QDir::Files).size(), 2);  // the removed attachment's copy stays
    fillForm(*dialog, QStringLiteral("10"), QStringLiteral("Receipt"));
    f.click(*dialog, "saveButton");
    QTRY_COMPARE(f.storedExpenses().size(), size_t(1));
    // The saved JSON decodes to exactly the one attachment kept.
    QCOMPARE(ExpenseAttachmentsJson::decode(f.storedExpenses()[0].attachments), ExpenseAttachments{kept});
    f.waitListed();
    QCOMPARE(f.rows().rows()[0].attachmentCount, 1);
    QCOMPARE(f.rows().data(f.rows().index(0, ExpensesTable::AttachmentsColumn)).toString(), QStringLiteral("1"));
}

void TestFinanceScreens::exportWritesTheQuerysCsv()
{
    Fixture f;
    f.expense(on(2026, 3, 4), QStringLiteral("Rent, March"), 100'000);
    f.expense(on(2026, 3, 3), QStringLiteral("Water"), 5);
    f.expense(on(2026, 1, 3), QStringLiteral("January"), 7);
    ExpensesScreen& screen = f.openExpenses();
    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath(QStringLiteral("out.csv"));

    // files has no answer yet, so the save dialog is cancelled: the proposed name takes kNow's
    // date, nothing is written and no message shows.
    f.click(screen, "exportButton");  // cancelled: nothing written, nothing said
    test::drainDatabase(f.temp.db());
    QCOMPARE(f.files->requests().back().proposedName, QStringLiteral("expenses_20260310.csv"));
    QVERIFY(f.files->requests().back().extensions.isEmpty());
    QVERIFY(!QFile::exists(path));
    QVERIFY(screen.messageBar().lastText().isEmpty());

    f.files->answer(path);
    f.click(screen, "exportButton");
    QTRY_COMPARE(screen.messageBar().lastText(), QStringLiteral("Expenses exported (CSV)."));
    QCOMPARE(screen.messageBar().tone(), MessageBar::Tone::Success);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only the two March rows are written, since the screen is on "This month". Empty category and
    // description are blank fields, and a title with a comma is quoted. Cents become 1000.00 and
    // 0.05. Lines end in CRLF with none after the last.
    QCOMPARE(file.readAll(), QByteArray("Date,Category,Title,Description,Amount\r\n"
                                        "2026-03-04,,\"Rent, March\",,1000.00\r\n"
                                        "2026-03-03,,Water,,0.05"));
}

// Walks the category manager end to end. A blank name is refused, and so is one of 161 characters,
// the limit being 160, with nothing written. A trimmed name saved in "Cost of Sales" is stored
// with group "cos" and shows in the screen's filter. A rename keeps the group, and deleting
// soft-deletes the category at once and drops it from the filter.
void TestFinanceScreens::categoriesAddRenameRefuseAndDelete()
{
    Fixture f;
    f.category(QStringLiteral("Office Rent"));
    ExpensesScreen& screen = f.openExpenses();
    f.click(screen, "categoriesButton");
    auto* manager = test::shownChild<CategoryDialog>(screen);
    QVERIFY(manager);
    QTRY_COMPARE(manager->findChildren<QLabel*>(QStringLiteral("categoryTitle")).size(), 1);

    f.click(*manager, "newCategoryButton");
    auto* editor = test::shownChild<CategoryEditDialog>(*manager);
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), QStringLiteral("New Category"));
    auto* group = test::child<QComboBox>(*editor, QStringLiteral("groupBox"));
    QCOMPARE(group->currentText(), QStringLiteral("Other"));
    f.click(*editor, "saveButton");  // a blank name is not taken, and the field says so
    test::drainDatabase(f.temp.db());
    QVERIFY(editor->isVisible());
    QCOMPARE(test::allRows<ExpenseCategory>(f.temp).size(), size_t(1));
    QVERIFY(test::child<QLabel>(*editor, QStringLiteral("nameProblem"))->isVisible());
    QCOMPARE(test::child<QLabel>(*editor, QStringLiteral("nameProblem"))->text(), QStringLiteral("Name is required"));

    test::retype(*test::child<QLineEdit>(*editor, QStringLiteral("nameField")), QString(161, u'x'));
    f.click(*editor, "saveButton");  // too long: refused under the field before anything is written
    auto* nameProblem = test::child<QLabel>(*editor, QStringLiteral("nameProblem"));
    QTRY_VERIFY(nameProblem->isVisible());
    QCOMPARE(nameProblem->text(), QStringLiteral("The name can have at most 160 characters."));
    test::drainDatabase(f.temp.db());
    QCOMPARE(editor->messageBar().lastText(), QString());
    QCOMPARE(test::allRows<ExpenseCategory>(f.temp).size(), size_t(1));
    QVERIFY(editor->isVisible());
    QVERIFY(editor->width() <= 600);
    QVERIFY(test::child<QLineEdit>(*editor, QStringLiteral("nameField"))->isEnabled());

    test::retype(*test::child<QLineEdit>(*editor, QStringLiteral("nameField")), QStringLiteral(" Bank Fees "));
    test::chooseItem(*group, group->findText(QStringLiteral("Cost of Sales")));
    f.click(*editor, "saveButton");
    QTRY_COMPARE(test::allRows<ExpenseCategory>(f.temp).size(), size_t(2));
    const ExpenseCategory added = test::allRows<ExpenseCategory>(f.temp)[1];
    QCOMPARE(added.title, QStringLiteral("Bank Fees"));
    QCOMPARE(added.reportGroup, QStringLiteral("cos"));
    QTRY_COMPARE(manager->findChildren<QLabel*>(QStringLiteral("categoryTitle")).size(), 2);
    auto* filter = test::child<QComboBox>(screen, QStringLiteral("categoryBox"));
    // Index 1 is right after "All", because "Bank Fees" sorts before "Office Rent".
    QTRY_COMPARE(filter->findText(QStringLiteral("Bank Fees")), 1);

    // Rename the first listed ("Bank Fees" sorts before "Office Rent").
    QTest::mouseClick(manager->findChildren<QToolButton*>(QStringLiteral("editCategory")).first(), Qt::LeftButton);
    editor = test::shownChild<CategoryEditDialog>(*manager);
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), QStringLiteral("Edit Category"));
    test::retype(*test::child<QLineEdit>(*editor, QStringLiteral("nameField")), QStringLiteral("Bank Charges"));
    f.click(*editor, "saveButton");
    QTRY_COMPARE(test::allRows<ExpenseCategory>(f.temp)[1].title, QStringLiteral("Bank Charges"));
    QCOMPARE(test::allRows<ExpenseCategory>(f.temp)[1].reportGroup, QStringLiteral("cos"));

    // Delete at once, no confirmation; gone from the screen's selector too.
    QTRY_COMPARE(manager->findChildren<QToolButton*>(QStringLiteral("deleteCategory")).size(), 2);
    QTest::mouseClick(manager->findChildren<QToolButton*>(QStringLiteral("deleteCategory")).first(), Qt::LeftButton);
    QTRY_VERIFY(test::allRows<ExpenseCategory>(f.temp)[1].deletedAt.has_value());
    QTRY_COMPARE(filter->findText(QStringLiteral("Bank Charges")), -1);
    QTRY_COMPARE(manager->findChildren<QLabel*>(QStringLiteral("categoryTitle")).size(), 1);
}

// An unknown report group is shown as "Other" in the list and as no choice in the editor. Renaming
// the category still keeps "marketing".
void TestFinanceScreens::categoryWithUnknownGroupKeepsIt()
{
    Fixture f;
    f.category(QStringLiteral("Imported"), QStringLiteral("marketing"));
    ExpensesScreen& screen = f.openExpenses();
    f.click(screen, "categoriesButton");
    auto* manager = test::shownChild<CategoryDialog>(screen);
    QVERIFY(manager);
    QTRY_COMPARE(manager->findChildren<QLabel*>(QStringLiteral("categoryGroup")).size(), 1);
    QCOMPARE(manager->findChildren<QLabel*>(QStringLiteral("categoryGroup"))[0]->text(), QStringLiteral("Other"));
    QTest::mouseClick(manager->findChildren<QToolButton*>(QStringLiteral("editCategory")).first(), Qt::LeftButton);
    auto* editor = test::shownChild<CategoryEditDialog>(*manager);
    QVERIFY(editor);
    QCOMPARE(test::child<QComboBox>(*editor, QStringLiteral("groupBox"))->currentIndex(), -1);
    test::retype(*test::child<QLineEdit>(*editor, QStringLiteral("nameField")), QStringLiteral("Imported ads"));
    f.click(*editor, "saveButton");
    QTRY_COMPARE(test::allRows<ExpenseCategory>(f.temp)[0].title, QStringLiteral("Imported ads"));
    QCOMPARE(test::allRows<ExpenseCategory>(f.temp)[0].reportGroup, QStringLiteral("marketing"));
}

// Cash flow for 2026 at kNow. Sales are 2026 payments: 3,600,000 + 40,000 = 3,640,000. Expenses
// leave out the 2025 row: 2,000,000 + 1,000,000 + 50,000 = 3,050,000. The balance is 590,000.
void TestFinanceScreens::cashFlowFiguresAndChart()
{
    Fixture f;
    const QString rent = f.category(QStringLiteral("Office Rent"));
    // A second category with the same title, so the category table has to join them into one row.
    const QString rentToo = f.category(QStringLiteral("Office Rent"));
    f.expense(on(2026, 1, 15), QStringLiteral("Jan rent"), 2'000'000, rent);
    f.expense(on(2026, 3, 2), QStringLiteral("Mar rent"), 1'000'000, rentToo);
    f.expense(on(2026, 3, 3), QStringLiteral("Misc"), 50'000);
    f.expense(on(2025, 12, 3), QStringLiteral("Last year"), 70'000);
    test::pullRows(f.temp, QStringLiteral("crm_contacts"),
                   {test::crmContact(QStringLiteral("c1"), QStringLiteral("Acme Lending"))});
    test::pullRows(f.temp, QStringLiteral("crm_invoices"),
                   {test::crmInvoice(QStringLiteral("i1"), QStringLiteral("c1"), on(2026, 2, 1), 500'000),
                    test::crmInvoice(QStringLiteral("i2"), QStringLiteral("c-gone"), on(2026, 2, 2), 100'000)});
    test::pullRows(f.temp, QStringLiteral("crm_payments"),
                   {test::crmPayment(QStringLiteral("p1"), QStringLiteral("c1"), on(2026, 3, 1), 3'600'000),
                    test::crmPayment(QStringLiteral("p2"), QStringLiteral("c9"), on(2026, 7, 1), 40'000)});
    // The last argument is what is still owed on the order; PO-2 owes 0 and is not listed. The
    // total is 1 + 250 = 251 cents, ₱2.51.
    test::pullRows(f.temp, QStringLiteral("crm_po_documents"),
                   {test::crmPoDocument(QStringLiteral("po1"), QStringLiteral("PO-1"), QStringLiteral("Dev Shop"), 1),
                    test::crmPoDocument(QStringLiteral("po2"), QStringLiteral("PO-2"), std::nullopt, 0),
                    test::crmPoDocument(QStringLiteral("po3"), QStringLiteral("PO-3"), std::nullopt, 250)});
    CashFlowScreen& screen = f.openCashFlow();

    auto* years = test::child<QComboBox>(screen, QStringLiteral("yearBox"));
    QTRY_VERIFY(years->isVisible());
    QCOMPARE(years->currentText(), QStringLiteral("Year: 2026"));
    QCOMPARE(years->itemText(1), QStringLiteral("Year: 2025"));
    QWidget& sales = *test::child<QWidget>(screen, QStringLiteral("salesFigure"));
    QWidget& spent = *test::child<QWidget>(screen, QStringLiteral("expensesFigure"));
    QWidget& balance = *test::child<QWidget>(screen, QStringLiteral("balanceFigure"));
    QCOMPARE(f.text(sales, "amount"), Money::format(3'640'000));
    QCOMPARE(f.text(spent, "amount"), Money::format(3'050'000));
    QCOMPARE(f.text(balance, "amount"), Money::format(590'000));
    // Each amount is read with its caption, not as the caption alone.
    for (const auto& [card, caption] :
         {std::pair{&sales, "Sales (Collected)"}, std::pair{&spent, "Expenses"}, std::pair{&balance, "Balance"}}) {
        QAccessibleInterface* read =
            QAccessible::queryAccessibleInterface(card->findChild<QLabel*>(QStringLiteral("amount")));
        QCOMPARE(read->text(QAccessible::Name), QLatin1String(caption));
        QCOMPARE(read->text(QAccessible::Description), f.text(*card, "amount"));
    }

    // Series 0 holds sales and series 1 holds expenses, one slot per month from January. March's
    // expenses are 1,000,000 + 50,000 = 1,050,000. The axis top is 1.2 times the largest month,
    // 1.2 × 3,600,000.
    const BarChartValues& chart = screen.chart().values();
    QCOMPARE(chart.labels.size(), 12);
    QCOMPARE(chart.labels[2], QStringLiteral("Mar"));
    QCOMPARE(chart.series[0][2], 3'600'000);
    QCOMPARE(chart.series[0][6], 40'000);
    QCOMPARE(chart.series[1][0], 2'000'000);
    QCOMPARE(chart.series[1][2], 1'050'000);
    QCOMPARE(chart.axisMax, 1.2 * 3'600'000);
    QVERIFY(!screen.chart().showsEmptyText());
    QVERIFY(screen.chart().accessibleDescription().contains(
        QStringLiteral("Mar: sales \u20B136,000.00, expenses \u20B110,500.00.")));

    auto* categories = test::child<DataTableView>(screen, QStringLiteral("categoryTable"));
    QCOMPARE(categories->model()->rowCount(), 2);  // the two "Office Rent" share a row
    QCOMPARE(categories->model()->index(0, 0).data().toString(), QStringLiteral("Office Rent"));
    // The first column is the title, the middle ones are months, and the 3,000,000 total of both
    // rents sits in column 13. Column 2 holds a month with no Office Rent expense, so it shows a
    // dash.
    QCOMPARE(categories->model()->index(0, 2).data().toString(), QStringLiteral("\u2014"));
    QCOMPARE(categories->model()->index(0, 13).data().toString(), Money::format(3'000'000));
    QCOMPARE(categories->model()->index(1, 0).data().toString(), QStringLiteral("(No category)"));
    auto* clients = test::child<DataTableView>(screen, QStringLiteral("clientTable"));
    QCOMPARE(clients->model()->rowCount(), 2);
    QCOMPARE(clients->model()->index(0, 0).data().toString(), QStringLiteral("Acme Lending"));
    QCOMPARE(clients->model()->index(0, 3).data().toString(), Money::format(3'600'000));
    // Acme's balance is invoiced minus collected, 500,000 − 3,600,000, below zero, and is drawn in
    // hintInk. The Unknown row is drawn in danger.
    QCOMPARE(clients->model()->index(0, 4).data().toString(), Money::format(500'000 - 3'600'000));
    QCOMPARE(clients->model()->index(0, 4).data(Qt::ForegroundRole).value<QColor>(),
             QColor::fromRgba(AppTheme::light().hintInk));
    QCOMPARE(clients->model()->index(1, 0).data().toString(), QStringLiteral("Unknown"));
    QCOMPARE(clients->model()->index(1, 4).data(Qt::ForegroundRole).value<QColor>(),
             QColor::fromRgba(AppTheme::light().danger));
    // One line per order still owed, in the table's order; the settled PO-2 has none.
    const TileListModel& payables = test::child<TileListView>(screen, QStringLiteral("payableList"))->tiles();
    QCOMPARE(payables.rowCount(), 2);
    QCOMPARE(payables.rowAt(0).title, QStringLiteral("PO-1"));
    QCOMPARE(payables.rowAt(0).lines.at(0).text, QStringLiteral("Dev Shop"));
    QCOMPARE(payables.rowAt(0).trailing, Money::format(1));
    QCOMPARE(payables.rowAt(0).trailingColor, AppTheme::light().danger);
    QCOMPARE(payables.rowAt(1).title, QStringLiteral("PO-3"));
    QCOMPARE(payables.rowAt(1).lines.at(0).text, QStringLiteral("\u2014"));
    QCOMPARE(payables.rowAt(1).trailing, Money::format(250));
    QCOMPARE(f.text(screen, "payablesTotal"), QStringLiteral("Total Payables:  \u20B12.51"));
}

// A 2024 expense gives the year box two entries, the current year and 2024. The current year is
// empty, so each table shows its empty text and the chart axis stays at 1.2. Choosing 2024 shows
// 9,000 spent and a balance of −9,000. That year is still selected when the page is reopened.
void TestFinanceScreens::cashFlowEmptyYearAndYearList()
{
    Fixture f;
    f.expense(on(2024, 5, 1), QStringLiteral("Old"), 9'000);
    CashFlowScreen& screen = f.openCashFlow();
    auto* years = test::child<QComboBox>(screen, QStringLiteral("yearBox"));
    QTRY_COMPARE(years->count(), 2);
    QCOMPARE(years->currentText(), QStringLiteral("Year: 2026"));
    QVERIFY(test::child<QLabel>(screen, QStringLiteral("noCategories"))->isVisible());
    QVERIFY(test::child<QLabel>(screen, QStringLiteral("noClients"))->isVisible());
    QVERIFY(test::child<QLabel>(screen, QStringLiteral("noPayables"))->isVisible());
    QCOMPARE(screen.chart().values().axisMax, 1.2);
    QVERIFY(screen.chart().showsEmptyText());
    QVERIFY(screen.chart().accessibleDescription().startsWith(
        QStringLiteral("No sales or expenses for this year. Jan: sales ₱0.00, expenses ₱0.00.")));
    QCOMPARE(f.text(*test::child<QWidget>(screen, QStringLiteral("balanceFigure")), "amount"), Money::format(0));

    test::chooseItem(*years, 1);
    QTRY_COMPARE(f.container.read(selectedYearProvider), 2024);
    test::drainDatabase(f.temp.db());
    QTRY_COMPARE(f.text(*test::child<QWidget>(screen, QStringLiteral("expensesFigure")), "amount"),
                 Money::format(9'000));
    QCOMPARE(f.text(*test::child<QWidget>(screen, QStringLiteral("balanceFigure")), "amount"), Money::format(-9'000));
    QVERIFY(!test::child<QLabel>(screen, QStringLiteral("noCategories"))->isVisible());

    // The chosen year survives leaving the page.
    f.cashFlow.reset();
    CashFlowScreen& again = f.openCashFlow();
    QTRY_COMPARE(test::child<QComboBox>(again, QStringLiteral("yearBox"))->currentText(), QStringLiteral("Year: 2024"));
}

void TestFinanceScreens::aLongLiabilityGroupKeepsItsCardInView()
{
    Fixture f;
    CashFlowScreen& screen = f.openCashFlow();
    // The screen is shrunk first, so a long group name has to fit in a narrow card.
    screen.resize(700, 600);  // the cash-flow area of the smallest window
    auto* debts = test::child<QWidget>(screen, QStringLiteral("LiabilitiesCard"));
    f.click(*debts, "addButton");
    auto* liability = test::shownChild<LiabilityDialog>(screen);
    QVERIFY(liability);
    const QString group = QStringLiteral("IT Development Payables of the Collections Platform Rollout ").repeated(4);
    test::retype(*test::child<QLineEdit>(*liability, QStringLiteral("groupField")), group);
    test::retype(*test::child<QLineEdit>(*liability, QStringLiteral("labelField")), QStringLiteral("Phase 2"));
    test::retype(*test::child<QLineEdit>(*liability, QStringLiteral("amountField")), QStringLiteral("50"));
    f.click(*liability, "saveButton");
    QTRY_COMPARE(f.text(*debts, "totalLabel"), QStringLiteral("Total Debt:  \u20B150.00"));
    // The Add button and the total stay on screen: the group is cut, not the card widened.
    auto* add = test::child<QWidget>(*debts, QStringLiteral("addButton"));
    // The Add button's right edge, mapped into the screen, must lie within the screen's width.
    QTRY_VERIFY(add->mapTo(&screen, QPoint(add->width(), 0)).x() <= screen.width());
    QVERIFY(debts->width() <= screen.width());
}

// Adds and deletes a fund line and a liability. A fund with no location is not added. "1e400" is
// refused in the message bar, and refusalMisread finds nothing wrong in how the field's refusal is
// read. "12,500.25" is stored as 1,250,025 cents with a trimmed location. A liability with no
// label is not added, "fifty" is refused, and -50 is taken as −5,000 cents. Each delete is a soft
// delete.
void TestFinanceScreens::fundsAndLiabilitiesAddAndDelete()
{
    Fixture f;
    CashFlowScreen& screen = f.openCashFlow();
    auto* funds = test::child<QWidget>(screen, QStringLiteral("FundsCard"));
    QCOMPARE(f.text(*funds, "totalLabel"), QStringLiteral("Total Fund:  \u20B10.00"));
    f.click(*funds, "addButton");
    auto* fund = test::shownChild<FundDialog>(screen);
    QVERIFY(fund);
    QCOMPARE(test::child<QLineEdit>(*fund, QStringLiteral("amountField"))->text(), QStringLiteral("0"));
    f.click(*fund, "saveButton");  // no location: nothing added, no message
    test::drainDatabase(f.temp.db());
    QVERIFY(test::allRows<FundAccount>(f.temp).empty());
    QVERIFY(fund->isVisible());
    test::retype(*test::child<QLineEdit>(*fund, QStringLiteral("locationField")), QStringLiteral(" Bank Savings "));
    test::retype(*test::child<QLineEdit>(*fund, QStringLiteral("amountField")), QStringLiteral("1e400"));
    f.click(*fund, "saveButton");
    QCOMPARE(fund->messageBar().lastText(), QStringLiteral("Enter a valid amount."));
    QTRY_COMPARE(test::refusalMisread(*test::child<QLineEdit>(*fund, QStringLiteral("amountField")),
                                      QStringLiteral("Enter a valid amount.")),
                 QString());
    QVERIFY(test::allRows<FundAccount>(f.temp).empty());
    test::retype(*test::child<QLineEdit>(*fund, QStringLiteral("amountField")), QStringLiteral("12,500.25"));
    f.click(*fund, "saveButton");
    QTRY_COMPARE(test::allRows<FundAccount>(f.temp).size(), size_t(1));
    QCOMPARE(test::allRows<FundAccount>(f.temp)[0].location, QStringLiteral("Bank Savings"));
    QCOMPARE(test::allRows<FundAccount>(f.temp)[0].amountCents, 1'250'025);
    QTRY_COMPARE(f.text(*funds, "totalLabel"), QStringLiteral("Total Fund:  \u20B112,500.25"));

    auto* debts = test::child<QWidget>(screen, QStringLiteral("LiabilitiesCard"));
    f.click(*debts, "addButton");
    auto* liability = test::shownChild<LiabilityDialog>(screen);
    QVERIFY(liability);
    test::retype(*test::child<QLineEdit>(*liability, QStringLiteral("groupField")), QStringLiteral("IT Dev Payables"));
    f.click(*liability, "saveButton");  // no label: nothing added
    test::drainDatabase(f.temp.db());
    QVERIFY(test::allRows<Liability>(f.temp).empty());
    test::retype(*test::child<QLineEdit>(*liability, QStringLiteral("labelField")), QStringLiteral("Phase 2"));
    test::retype(*test::child<QLineEdit>(*liability, QStringLiteral("amountField")), QStringLiteral("fifty"));
    f.click(*liability, "saveButton");
    QCOMPARE(liability->messageBar().lastText(), QStringLiteral("Enter a valid amount."));
    QTRY_COMPARE(test::refusalMisread(*test::child<QLineEdit>(*liability, QStringLiteral("amountField")),
                                      QStringLiteral("Enter a valid amount.")),
                 QString());
    test::retype(*test::child<QLineEdit>(*liability, QStringLiteral("amountField")), QStringLiteral("-50"));
    f.click(*liability, "saveButton");
    QTRY_COMPARE(test::allRows<Liability>(f.temp).size(), size_t(1));
    QCOMPARE(test::allRows<Liability>(f.temp)[0].amountCents, -5'000);
    QTRY_COMPARE(f.text(*debts, "totalLabel"), QStringLiteral("Total Debt:  -\u20B150.00"));

    const QDateTime fundUpdated = test::allRows<FundAccount>(f.temp)[0].updatedAt;
    QTRY_COMPARE(funds->findChildren<QToolButton*>(QStringLiteral("deleteLine")).size(), 1);
    QTest::mouseClick(funds->findChildren<QToolButton*>(QStringLiteral("deleteLine"))[0], Qt::LeftButton);
    QTRY_VERIFY(test::allRows<FundAccount>(f.temp)[0].deletedAt.has_value());
    // Deleting does not move updatedAt back in time.
    QVERIFY(test::allRows<FundAccount>(f.temp)[0].updatedAt >= fundUpdated);
    QTRY_COMPARE(f.text(*funds, "totalLabel"), QStringLiteral("Total Fund:  \u20B10.00"));
    QTRY_COMPARE(debts->findChildren<QToolButton*>(QStringLiteral("deleteLine")).size(), 1);
    QTest::mouseClick(debts->findChildren<QToolButton*>(QStringLiteral("deleteLine"))[0], Qt::LeftButton);
    QTRY_VERIFY(test::allRows<Liability>(f.temp)[0].deletedAt.has_value());
}

// Both screens stay open while an expense is created through the repository and a payment is
// pulled. The list, the totals and March's expense bar all update without reopening either page.
void TestFinanceScreens::newRowsShowWithoutARestart()
{
    Fixture f;
    ExpensesScreen& expenses = f.openExpenses();
    CashFlowScreen& cashFlow = f.openCashFlow();
    QWidget& spent = *test::child<QWidget>(cashFlow, QStringLiteral("expensesFigure"));
    QWidget& sales = *test::child<QWidget>(cashFlow, QStringLiteral("salesFigure"));
    test::awaitOnUiThread(
        f.container.read(expensesRepositoryProvider)
            ->createExpense({kUserUuid, QStringLiteral("Ana Admin")},
                            {.expenseDate = on(2026, 3, 9), .title = QStringLiteral("Fuel"), .amountCents = 80'000}));
    test::pullRows(f.temp, QStringLiteral("crm_payments"),
                   {test::crmPayment(QStringLiteral("p1"), QStringLiteral("c1"), on(2026, 3, 1), 120'000)});
    test::drainDatabase(f.temp.db());
    QTRY_COMPARE(f.listedTitles(), QStringList{QStringLiteral("Fuel")});
    QTRY_COMPARE(f.text(expenses, "totalLabel"), Money::format(80'000));
    QTRY_COMPARE(f.text(spent, "amount"), Money::format(80'000));
    QTRY_COMPARE(f.text(sales, "amount"), Money::format(120'000));
    QTRY_COMPARE(cashFlow.chart().values().series[1][2], 80'000);
}

QTEST_MAIN(TestFinanceScreens)
#include "tst_finance_screens.moc"
