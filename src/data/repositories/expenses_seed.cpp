/*
 * Seeds the default expense categories. A job on the database worker opens one transaction and
 * first lets SeedStamp settle the default uuids. It then inserts every default only when the table
 * has no row. Each default gets its list index as sort order and SeedStamp's fixed time as both
 * stamps.
 */
#include "data/repositories/expenses_seed.h"

#include "data/database/app_database.h"
#include "data/database/app_database_manager.h"
#include "data/repositories/seed_stamp.h"
#include "tables/expense_categories_table.h"

namespace virav {

ExpensesSeed::ExpensesSeed(AppDatabase& database) : database_(database)
{}

QFuture<void> ExpensesSeed::seedCategories() const
{
    return database_.run([](SqlConnection& c) { seedCategories(c); });
}

void ExpensesSeed::seedCategories(SqlConnection& connection)
{
    Transaction transaction(connection);
    const auto& defaults = defaultCategories();
    QStringList uuids;
    for (const DefaultCategory& seed : defaults)
        uuids << seed.uuid;
    SeedStamp::settle(connection, QStringLiteral("expense_categories"), uuids);
    // Commits instead of returning bare, so the stamps that settle changed are kept even when
    // nothing is inserted.
    if (connection.managers().expenseCategories().count() > 0) {
        transaction.commit();
        return;
    }
    for (std::size_t order = 0; order < defaults.size(); ++order) {
        const DefaultCategory& seed = defaults[order];
        auto row = ExpenseCategoriesCompanion::insert(seed.uuid, seed.title);
        row.reportGroup = seed.reportGroup;
        // The index doubles as the uuid suffix, so "Office Rent" at index 7 gets sortOrder 7 and
        // uuid "category-seed-7".
        row.sortOrder = qint64(order);
        row.createdAt = SeedStamp::time();
        row.updatedAt = SeedStamp::time();
        connection.insert(row);
    }
    transaction.commit();
}

const std::vector<DefaultCategory>& ExpensesSeed::defaultCategories()
{
    // The uuid comes from the number passed, so seed(3, ...) yields "category-seed-3"; each call
    // must pass its own index to keep uuid and sort order in step.
    const auto seed = [](int order, const char* title, const char* group) {
        return DefaultCategory{QStringLiteral("category-seed-%1").arg(order), QString::fromUtf8(title),
                               QString::fromUtf8(group)};
    };
    // A function-local static is built once on first call, with initialisation that is thread-safe
    // in C++11, so the returned reference stays valid for the program's life.
    static const std::vector<DefaultCategory> kCategories{
        seed(0, "Salaries & Wages", "salary"),
        seed(1, "Overtime & Allowances", "salary"),
        seed(2, "Sales Commissions", "salary"),
        seed(3, "Professional Fees (Legal, Audit)", "compliance"),
        seed(4, "Office Supplies", "other"),
        seed(5, "Communication (Internet, Phone)", "other"),
        seed(6, "Utilities (Electricity, Water)", "other"),
        seed(7, "Office Rent", "other"),
        seed(8, "Software Subscriptions / SaaS", "other"),
        seed(9, "Transportation & Fuel", "cos"),
        seed(10, "Meals & Accommodation", "cos"),
        seed(11, "Income Tax Expense", "compliance"),
        seed(12, "IT Dev Payables", "purchase_order"),
    };
    return kCategories;
}

}  // namespace virav
