/*
 * Qt Test suite that renders the finance screens and dialogs into gallery images and checks that
 * their layouts keep figures whole. Each test builds a Fixture, a temporary database plus
 * attachment folder, whose provider container pins the clock, session, file opener and attachment
 * store; fillLedger then seeds categories, expenses, CRM rows, a fund and a liability.
 * settleScreen shows a screen, drains queued database work and waits until its LoadStateView
 * leaves Loading, so shots and geometry checks see loaded data. Error shots come from renaming a
 * table under a live screen and then making it query again. Data-driven tests repeat the geometry
 * checks over several window sizes.
 */
#include "app/theme_installer.h"
#include "core/platform/uuid.h"
#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "features/common/app_database_provider.h"
#include "features/common/confirm_dialog.h"
#include "features/common/data_table_view.h"
#include "features/common/date_texts.h"
#include "features/common/file_opener_provider.h"
#include "features/common/load_state_view.h"
#include "features/finance/cash_flow_screen.h"
#include "features/finance/cash_position_dialogs.h"
#include "features/finance/category_dialog.h"
#include "features/finance/expense_form_dialog.h"
#include "features/finance/expenses_providers.h"
#include "features/finance/expenses_screen.h"
#include "features/finance/expenses_table.h"
#include "support/collections_rows.h"
#include "support/crm_rows.h"
#include "support/temp_database.h"
#include "support/ui/gallery.h"
#include "support/ui/test_session.h"
#include "support/ui/user_input.h"
#include "support/ui_await.h"
#include "tables/expense_categories_table.h"
#include "tables/fund_accounts_table.h"
#include "tables/liabilities_table.h"
#include "tables/operational_expenses_table.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

using namespace virav;

namespace {

// Every provider reads this instant as now; all seeded dates fall in January to March 2026, so
// none lies after it.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30));
// Reused as a category title, an expense title and a contact name to force truncation and wrapping
// wherever names appear.
const QString kLongName = QStringLiteral("Professional Fees for the Annual External Audit and Legal Retainer of the "
                                         "Makati and Cebu Branch Offices");

// Builds a 10:00 timestamp in 2026; for example at(3, 1) is 1 March 2026, 10:00, in the zone set
// by initTestCase.
QDateTime at(int month, int day)
{
    return QDateTime(QDate(2026, month, day), QTime(10, 0));
}

// Reports success without launching anything, so no outside application opens during a run.
class NoOpener : public platform::FileOpener {
public:
    bool openWithDefaultApp(const QString&) override { return true; }
};

// Declaration order matters: temp and store are constructed before container, whose initializer
// reads temp.db() and store.path().
struct Fixture {
    test::TempDatabase temp;
    QTemporaryDir store;
    // The overrides replace the database, clock, session, file opener and attachment store, so
    // screens built on this container touch only the temporary files.
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()), clockProvider.overrideWithValue([] { return kNow; }),
         sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); }),
         fileOpenerProvider.overrideWithValue(std::shared_ptr<platform::FileOpener>(std::make_shared<NoOpener>())),
         expenseAttachmentStoreProvider.overrideWithValue(ExpenseAttachmentStore(store.path()))}};

    // Ties providers to database changes, so writes made after a screen is built can make it
    // reload.
    Fixture() { refreshOnDatabaseChanges(container, temp.db()); }

    // Inserts a category with the given report group, "other" by default, and returns its new uuid
    // so expenses can link to it.
    QString category(const QString& title, const QString& group = QStringLiteral("other"))
    {
        const QString uuid = platform::newUuid();
        auto row = ExpenseCategoriesCompanion::insert(uuid, title);
        row.reportGroup = group;
        test::insertRow(temp, row);
        return uuid;
    }

    // Amounts are in cents: 35'000 is 350.00, which is the figure the delete confirmation shows
    // for the courier row.
    void expense(const QDateTime& date, const QString& title, qint64 cents, const std::optional<QString>& category,
                 const std::optional<QString>& attachments = std::nullopt)
    {
        auto row = OperationalExpensesCompanion::insert(platform::newUuid(), date, title);
        row.amountCents = cents;
        row.categoryUuid = category;
        row.attachments = attachments;
        test::insertRow(temp, row);
    }

    // Seeds four categories, one of them ("Imported") with no expenses, and six expenses over
    // January to March, one without a category and one with two attachments. It adds CRM contacts,
    // invoices, payments and a purchase order, plus one fund and one liability.
    void fillLedger()
    {
        const QString rent = category(QStringLiteral("Office Rent"));
        const QString fees = category(kLongName, QStringLiteral("compliance"));
        const QString salaries = category(QStringLiteral("Salaries & Wages"), QStringLiteral("salary"));
        category(QStringLiteral("Imported"), QStringLiteral("marketing"));
        expense(at(3, 1), QStringLiteral("March office rent"), 4'500'000, rent);
        // The attachments column holds a JSON array of name and storedName pairs; this row lists
        // two files.
        expense(at(3, 2), kLongName, 12'345'678, fees,
                QStringLiteral("[{\"name\":\"a.pdf\",\"storedName\":\"1.pdf\"},{\"name\":\"b.pdf\",\"storedName\":"
                               "\"2.pdf\"}]"));
        expense(at(3, 5), QStringLiteral("Payroll, first half"), 25'000'000, salaries);
        // An expense with no category at all.
        expense(at(3, 8), QStringLiteral("Courier"), 35'000, std::nullopt);
        expense(at(1, 15), QStringLiteral("January rent"), 4'500'000, rent);
        expense(at(2, 15), QStringLiteral("February payroll"), 24'000'000, salaries);
        // CRM rows go in through pullRows rather than insertRow; invoices and payments refer to
        // contacts by their ids c1 and c2.
        test::pullRows(temp, QStringLiteral("crm_contacts"),
                       {test::crmContact(QStringLiteral("c1"), QStringLiteral("Acme Lending Corporation")),
                        test::crmContact(QStringLiteral("c2"), kLongName)});
        test::pullRows(temp, QStringLiteral("crm_invoices"),
                       {test::crmInvoice(QStringLiteral("i1"), QStringLiteral("c1"), at(1, 5), 30'000'000),
                        test::crmInvoice(QStringLiteral("i2"), QStringLiteral("c2"), at(2, 5), 12'000'000)});
        test::pullRows(temp, QStringLiteral("crm_payments"),
                       {test::crmPayment(QStringLiteral("p1"), QStringLiteral("c1"), at(1, 20), 28'000'000),
                        test::crmPayment(QStringLiteral("p2"), QStringLiteral("c1"), at(2, 20), 31'000'000),
                        test::crmPayment(QStringLiteral("p3"), QStringLiteral("c2"), at(3, 3), 9'000'000)});
        test::pullRows(temp, QStringLiteral("crm_po_documents"),
                       {test::crmPoDocument(QStringLiteral("po1"), QStringLiteral("PO-2026-0001"),
                                            QStringLiteral("Dev Shop Inc."), 5'000'000)});
        // 150'000'000 cents is 1,500,000.00 in savings; the liability below is 200,000.00.
        auto fund = FundAccountsCompanion::insert(platform::newUuid(), QStringLiteral("Bank Savings"));
        fund.amountCents = 150'000'000;
        test::insertRow(temp, fund);
        auto debt = LiabilitiesCompanion::insert(platform::newUuid(), QStringLiteral("IT Dev Payables"),
                                                 QStringLiteral("Phase 2 build"));
        debt.amountCents = 20'000'000;
        test::insertRow(temp, debt);
    }
};

// Shows first so the widget is laid out, then drains database work so queries finish, then waits
// up to ten seconds for the named LoadStateView to show its outcome.
template <class Screen>
void settleScreen(Fixture& f, Screen& screen, const QString& states)
{
    screen.show();
    test::drainDatabase(f.temp.db());
    // The template keyword is needed because Screen is a dependent type.
    auto* view = screen.template findChild<LoadStateView*>(states);
    QVERIFY(view);
    QVERIFY(QTest::qWaitFor([&] { return view->showing() != LoadStateView::Showing::Loading; }, 10000));
}

}  // namespace

class TestGalleryFinance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fixes the time zone so date texts read the same on every machine; tzset makes the C
        // runtime pick up the new TZ.
        qputenv("TZ", "Asia/Manila");
        tzset();
        // One theme for every shot, so images differ only when layouts do.
        ThemeInstaller::apply(*qApp, AppTheme::light());
    }
    void expensesScreen();
    void expensesFitTheSmallestWindow_data();
    void expensesFitTheSmallestWindow();
    void expenseDialogs();
    void cashFlowScreen();
    void cashFlowFiguresStayWhole_data();
    void cashFlowFiguresStayWhole();
    void cashFlowDialogs();
};

// Shoots the empty, loaded, small and error states. The inner block destroys the empty fixture
// before the filled one is built.
void TestGalleryFinance::expensesScreen()
{
    {
        Fixture f;
        ExpensesScreen screen(f.container);
        settleScreen(f, screen, QStringLiteral("expensesStates"));
        QVERIFY(test::saveGalleryShot(screen, QStringLiteral("finance_expenses_empty")));
    }
    Fixture f;
    f.fillLedger();
    ExpensesScreen screen(f.container);
    settleScreen(f, screen, QStringLiteral("expensesStates"));
    QVERIFY(test::saveGalleryShot(screen, QStringLiteral("finance_expenses_loaded")));
    QVERIFY(test::saveGalleryShot(screen, QStringLiteral("finance_expenses_small"), {960, 600}));
    // Renaming the table makes every later expenses query fail.
    f.temp.run([](SqlConnection& c) { c.execute(QStringLiteral("ALTER TABLE operational_expenses RENAME TO gone")); });
    // A new search text makes the query provider run again, now against the missing table, so the
    // screen shows its error state.
    f.container.notifier(expensesQueryProvider).setSearch(QStringLiteral("x"));
    test::drainDatabase(f.temp.db());
    QVERIFY(test::saveGalleryShot(screen, QStringLiteral("finance_expenses_error")));
}

void TestGalleryFinance::expensesFitTheSmallestWindow_data()
{
    // Each row is one screen size to check.
    QTest::addColumn<QSize>("size");
    // The smallest window less its top bar, beside the sidebar and with the sidebar folded.
    QTest::newRow("beside the sidebar") << QSize(704, 536);
    QTest::newRow("full width") << QSize(960, 536);
    QTest::newRow("ordinary window beside the sidebar") << QSize(1024, 736);
}

// Adds the widest figures the table must show: 999'999'999 cents is 9,999,999.99 and
// 99'999'999'999 cents is 999,999,999.99, next to the longest titles.
void TestGalleryFinance::expensesFitTheSmallestWindow()
{
    QFETCH(QSize, size);
    Fixture f;
    f.fillLedger();
    f.expense(at(3, 9), kLongName + QStringLiteral(" (second retainer)"), 999'999'999,
              f.category(kLongName + QStringLiteral(" II")));
    f.expense(at(3, 10), QStringLiteral("Head office building"), 99'999'999'999, std::nullopt);
    // More rows than the page shows: the vertical scroll bar takes its room from the columns too.
    for (int day = 1; day <= 9; ++day)
        f.expense(at(3, day), QStringLiteral("Courier %1").arg(day), 35'000, std::nullopt);
    ExpensesScreen screen(f.container);
    screen.resize(size);
    settleScreen(f, screen, QStringLiteral("expensesStates"));
    test::settleLayouts();
    auto* view = screen.findChild<DataTableView*>(QStringLiteral("expensesTable"));
    QVERIFY(view);
    // The vertical bar must show, since the rows overflow, yet nothing may scroll sideways.
    QVERIFY(view->verticalScrollBar()->isVisible());
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    // The amount is whole: its column is as wide as its widest figure needs, with the cell's margins.
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const auto fits = [&](const QString& text, int column) {
        return view->fontMetrics().horizontalAdvance(text) + margins <= view->horizontalHeader()->sectionSize(column);
    };
    const auto* model = view->model();
    // Each listed amount must fit its column; a failure reports the amount that did not fit.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString amount = model->index(row, ExpensesTable::AmountColumn).data().toString();
        QVERIFY2(fits(amount, ExpensesTable::AmountColumn), qPrintable(amount));
    }
    // Any day of any month is whole, whichever month's name reads widest in this font.
    for (int month = 1; month <= 12; ++month) {
        // The 28th exists in every month, so each month name is measured once.
        const QString date = shortDate(QDateTime(QDate(2026, month, 28), QTime(12, 0)));
        QVERIFY2(fits(date, ExpensesTable::DateColumn), qPrintable(date));
    }
    // What the columns leave goes to the title: no empty band at the right end.
    int columns = 0;
    for (int column = 0; column < model->columnCount(); ++column)
        columns += view->horizontalHeader()->sectionSize(column);
    QCOMPARE(columns, view->viewport()->width());
    // The long title is listed, cut to its column: its whole text stays in the model for the tooltip.
    const QString longTitle = kLongName + QStringLiteral(" (second retainer)");
    // A hit count of -1 searches every row; exactly one row must carry the full long title.
    QCOMPARE(model->match(model->index(0, ExpensesTable::TitleColumn), Qt::DisplayRole, longTitle, -1, Qt::MatchExactly)
                 .size(),
             1);
    // That title is wider than its column, so the view shows it cut while the model keeps the
    // whole text.
    QVERIFY(view->fontMetrics().horizontalAdvance(longTitle) >
            view->horizontalHeader()->sectionSize(ExpensesTable::TitleColumn));
}

// Shoots the expense form as new, refused and editing, plus the category dialogs and the delete
// confirmation, each at its size hint.
void TestGalleryFinance::expenseDialogs()
{
    Fixture f;
    f.fillLedger();
    ExpensesScreen screen(f.container);
    settleScreen(f, screen, QStringLiteral("expensesStates"));
    {
        // No expense means a blank form; draining lets its category list load before the shot.
        ExpenseFormDialog dialog(f.container, std::nullopt, &screen);
        test::drainDatabase(f.temp.db());
        QVERIFY(test::saveGalleryShot(dialog, QStringLiteral("finance_expense_new"), dialog.sizeHint()));
        // Saving the blank form brings up its refusal messages.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
        QVERIFY(test::saveGalleryShot(dialog, QStringLiteral("finance_expense_refused"), dialog.sizeHint()));
        // A title longer than the store takes and an amount too large: both refused under their fields.
        test::retype(*dialog.findChild<QLineEdit*>(QStringLiteral("titleField")), QString(201, u'W'));
        test::retype(*dialog.findChild<QLineEdit*>(QStringLiteral("amountField")), QStringLiteral("1000000000000"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
        QVERIFY(test::saveGalleryShot(dialog, QStringLiteral("finance_expense_title_too_long"), dialog.sizeHint()));
    }
    {
        // Edits the second row that allRows returns.
        const auto expenses = test::allRows<OperationalExpense>(f.temp);
        ExpenseFormDialog dialog(f.container, expenses[1], &screen);
        test::drainDatabase(f.temp.db());
        QVERIFY(test::saveGalleryShot(dialog, QStringLiteral("finance_expense_edit_long"), dialog.sizeHint()));
    }
    {
        CategoryDialog dialog(f.container, &screen);
        test::drainDatabase(f.temp.db());
        QVERIFY(test::saveGalleryShot(dialog, QStringLiteral("finance_categories"), dialog.sizeHint()));
    }
    {
        // Opens the second stored category; the name below is 161 characters.
        CategoryEditDialog dialog(f.container, test::allRows<ExpenseCategory>(f.temp)[1], &screen);
        QVERIFY(test::saveGalleryShot(dialog, QStringLiteral("finance_category_edit"), dialog.sizeHint()));
        test::retype(*dialog.findChild<QLineEdit*>(QStringLiteral("nameField")), QString(161, u'W'));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
        QVERIFY(test::saveGalleryShot(dialog, QStringLiteral("finance_category_name_too_long"), dialog.sizeHint()));
    }
    {
        // Built directly with the text the courier row would produce: 35'000 cents shown as 350.00
        // in pesos.
        ConfirmDialog dialog(QStringLiteral("Delete expense?"), QStringLiteral("\"Courier\" \u2014 \u20B1350.00"),
                             QStringLiteral("Yes, delete"), QStringLiteral("No"), ConfirmDialog::Kind::Destructive,
                             &screen);
        QVERIFY(test::saveGalleryShot(dialog, QStringLiteral("finance_expense_delete"), dialog.sizeHint()));
    }
}

// Shoots the empty, tall loaded, small and error states of the cash flow screen.
void TestGalleryFinance::cashFlowScreen()
{
    {
        Fixture f;
        CashFlowScreen screen(f.container);
        settleScreen(f, screen, QStringLiteral("cashFlowStates"));
        QVERIFY(test::saveGalleryShot(screen, QStringLiteral("finance_cashflow_empty")));
    }
    Fixture f;
    f.fillLedger();
    CashFlowScreen screen(f.container);
    settleScreen(f, screen, QStringLiteral("cashFlowStates"));
    QVERIFY(test::saveGalleryShot(screen, QStringLiteral("finance_cashflow_loaded"), {1280, 1800}));
    QVERIFY(test::saveGalleryShot(screen, QStringLiteral("finance_cashflow_small"), {960, 600}));
    // Removing the liabilities table makes the screen's next load fail.
    f.temp.run([](SqlConnection& c) { c.execute(QStringLiteral("ALTER TABLE liabilities RENAME TO gone")); });
    test::drainDatabase(f.temp.db());
    // A write to another table sets off that reload.
    f.temp.run([](SqlConnection& c) { c.execute(QStringLiteral("UPDATE crm_payments SET amount_cents = 1")); });
    test::drainDatabase(f.temp.db());
    QVERIFY(test::saveGalleryShot(screen, QStringLiteral("finance_cashflow_error")));
}

void TestGalleryFinance::cashFlowFiguresStayWhole_data()
{
    QTest::addColumn<QSize>("size");
    // sideBySide says whether the sales and balance cards are expected on one row.
    QTest::addColumn<bool>("sideBySide");
    QTest::newRow("smallest window beside the sidebar") << QSize(704, 536) << false;
    QTest::newRow("wide window") << QSize(1280, 700) << true;
}

void TestGalleryFinance::cashFlowFiguresStayWhole()
{
    QFETCH(QSize, size);
    QFETCH(bool, sideBySide);
    Fixture f;
    f.fillLedger();
    // 999'999'999 cents, 9,999,999.99, makes the largest expense figure.
    f.expense(at(3, 9), QStringLiteral("Building purchase"), 999'999'999, std::nullopt);
    CashFlowScreen screen(f.container);
    screen.resize(size);
    settleScreen(f, screen, QStringLiteral("cashFlowStates"));
    test::settleLayouts();
    // The width goes into the file name, for example finance_cashflow_large_figures_704.
    QVERIFY(test::saveGalleryShot(screen, QStringLiteral("finance_cashflow_large_figures_%1").arg(size.width()), size));
    std::vector<QRect> cards;
    // Checks the amount label inside each of the three summary cards.
    for (const char* name : {"salesFigure", "expensesFigure", "balanceFigure"}) {
        auto* card = screen.findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY(card);
        auto* amount = card->findChild<QLabel*>(QStringLiteral("amount"));
        QVERIFY(amount);
        // Whole, and inside the screen.
        QVERIFY2(amount->width() >= amount->sizeHint().width(), name);
        QVERIFY2(amount->mapTo(&screen, QPoint(amount->width(), 0)).x() <= screen.width(), name);
        cards.push_back(QRect(card->mapTo(&screen, QPoint()), card->size()));
    }
    // Sales and balance share a top edge only when the cards sit in one row, as expected at 1280
    // wide but not at 704.
    QCOMPARE(cards[0].top() == cards[2].top(), sideBySide);
    auto* chart = screen.findChild<QWidget*>(QStringLiteral("chartCard"));
    QVERIFY(chart);
    // The chart card's right edge must also stay inside the screen.
    QVERIFY(chart->mapTo(&screen, QPoint(chart->width(), 0)).x() <= screen.width());
}

void TestGalleryFinance::cashFlowDialogs()
{
    // No ledger is seeded, since these dialogs open blank.
    Fixture f;
    {
        FundDialog dialog(f.container);
        QVERIFY(test::saveGalleryShot(dialog, QStringLiteral("finance_fund_new"), dialog.sizeHint()));
    }
    {
        LiabilityDialog dialog(f.container);
        QVERIFY(test::saveGalleryShot(dialog, QStringLiteral("finance_liability_new"), dialog.sizeHint()));
    }
}

// Supplies main and the QApplication; the moc include below is needed because the Q_OBJECT class
// lives in this source file.
QTEST_MAIN(TestGalleryFinance)
#include "tst_gallery_finance.moc"
