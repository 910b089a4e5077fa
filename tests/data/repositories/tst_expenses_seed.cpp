/*
 * Checks that seeding the default expense categories into a fresh temporary database writes
 * thirteen rows with fixed titles, report groups, uuids and sort order and no audit entries. It
 * also checks that a second run changes nothing, and that a table holding only a soft-deleted row
 * is not seeded.
 */
#include "data/repositories/expenses_seed.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/temp_database.h"
#include "tables/expense_categories_table.h"

#include <QTest>

using namespace virav;
using test::await;

namespace {

// Reads every category row, deleted or not, in id order, so position i in the result is the i-th
// row inserted.
std::vector<ExpenseCategory> storedCategories(test::TempDatabase& temp)
{
    return temp.run([](SqlConnection& c) {
        return c.selectRows<ExpenseCategory>(QStringLiteral("SELECT * FROM expense_categories ORDER BY id"));
    });
}

}  // namespace

class TestExpensesSeed : public QObject {
    Q_OBJECT

private slots:
    void seedsTheThirteenDefaultsInOrder();
    void seedingTwiceWritesNothingMore();
    void aTableWithOnlyDeletedRowsIsLeftAlone();
};

void TestExpensesSeed::seedsTheThirteenDefaultsInOrder()
{
    test::TempDatabase temp;
    await(ExpensesSeed(temp.db()).seedCategories());

    const QList<QPair<QString, QString>> expected{
        {"Salaries & Wages", "salary"},
        {"Overtime & Allowances", "salary"},
        {"Sales Commissions", "salary"},
        {"Professional Fees (Legal, Audit)", "compliance"},
        {"Office Supplies", "other"},
        {"Communication (Internet, Phone)", "other"},
        {"Utilities (Electricity, Water)", "other"},
        {"Office Rent", "other"},
        {"Software Subscriptions / SaaS", "other"},
        {"Transportation & Fuel", "cos"},
        {"Meals & Accommodation", "cos"},
        {"Income Tax Expense", "compliance"},
        {"IT Dev Payables", "purchase_order"},
    };
    const auto rows = storedCategories(temp);
    QCOMPARE(rows.size(), size_t(expected.size()));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const ExpenseCategory& row = rows[size_t(i)];
        // The uuid suffix, the sort order and the list position share one index: the first row is
        // category-seed-0 with sort order 0.
        QCOMPARE(row.uuid, QStringLiteral("category-seed-%1").arg(i));
        QCOMPARE(row.title, expected[i].first);
        QCOMPARE(row.reportGroup, expected[i].second);
        QCOMPARE(row.sortOrder, qint64(i));
        QCOMPARE(row.deletedAt, std::optional<QDateTime>());
        QCOMPARE(row.syncStatus, QStringLiteral("pending"));
    }
    QVERIFY(test::auditTrail(temp.db()).isEmpty());
}

void TestExpensesSeed::seedingTwiceWritesNothingMore()
{
    test::TempDatabase temp;
    const ExpensesSeed seed(temp.db());
    await(seed.seedCategories());
    const auto first = storedCategories(temp);
    await(seed.seedCategories());
    // Comparing whole rows, stamps included, shows the second run neither inserted nor updated any
    // row.
    QCOMPARE(storedCategories(temp), first);
}

void TestExpensesSeed::aTableWithOnlyDeletedRowsIsLeftAlone()
{
    test::TempDatabase temp;
    temp.run([](SqlConnection& c) {
        auto row = ExpenseCategoriesCompanion::insert(QStringLiteral("own"), QStringLiteral("Own"));
        // A single soft-deleted row is enough for the seed to leave the table alone, although no
        // live category exists afterwards.
        row.deletedAt = std::optional<QDateTime>(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
        c.insert(row);
    });
    await(ExpensesSeed(temp.db()).seedCategories());
    QCOMPARE(storedCategories(temp).size(), size_t(1));
}

QTEST_GUILESS_MAIN(TestExpensesSeed)
#include "tst_expenses_seed.moc"
