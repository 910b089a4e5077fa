#pragma once

#include <QFuture>
#include <QString>

#include <vector>

namespace virav {

class AppDatabase;
class SqlConnection;

// One of the expense categories that a new database starts with.
struct DefaultCategory {
    QString uuid;
    QString title;
    QString reportGroup;
};

// The seeding side of the expenses repository: the default expense categories. They carry fixed
// uuids ("category-seed-<sort order>") rather than random ones: categories are synchronised, and
// every PC seeds its own, so random uuids would give an office one copy per PC. They are stamped
// at SeedStamp's fixed time, so that no PC's defaults outrank what the office did to them.
class ExpensesSeed {
public:
    explicit ExpensesSeed(AppDatabase& database);

    // Writes the defaults into an expense_categories table that has no row at all (soft-deleted
    // rows count), all in one transaction: a failing insert leaves the table empty, and the next
    // start seeds it whole. Writes no audit entry. Defaults stamped by an earlier start with its
    // own time and untouched since take the fixed stamp, whether the table is empty or not.
    QFuture<void> seedCategories() const;

    // The same inside a job already running on the database worker.
    static void seedCategories(SqlConnection& connection);

    // In sort order, 0 to 12.
    static const std::vector<DefaultCategory>& defaultCategories();

private:
    AppDatabase& database_;
};

}  // namespace virav
