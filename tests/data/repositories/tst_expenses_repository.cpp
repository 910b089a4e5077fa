/*
 * Tests of ExpensesRepository against a temporary database: the expense list with search,
 * date-range and category filters, totals, create, update and delete with their audit entries,
 * categories, CSV output and export, attachment copies and the JSON form of attachment lists. Each
 * test builds an ExpensesFixture whose repository reads the fixed clock kNow and keeps attachments
 * in a temporary folder. Rows are put in place directly with add, then the repository's
 * asynchronous methods run through await and the test checks the returned values, stored rows, the
 * audit trail or files on disk. Several tests rewrite rows with raw SQL to plant deleted marks or
 * values of another type.
 */
#include "core/platform/uuid.h"
#include "data/repositories/expenses_repository.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/temp_database.h"
#include "support/test_files.h"
#include "support/user_rows.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <set>

using namespace virav;
using test::await;

namespace {

// Fixed clock handed to the fixture's repository: created, updated and deleted stamps are compared
// with it, and currentMonth(kNow) gives March 2026.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30));
const Actor kActor{QStringLiteral("user-1"), QStringLiteral("Ana Cruz")};

// Local date-time in 2026, read in the zone that initTestCase sets.
QDateTime at(int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second));
}

// Members are built in declaration order: temp must exist before storedActor writes into it, and
// files before the repository whose attachment folder lies inside it.
struct ExpensesFixture {
    test::TempDatabase temp;
    // The operations check who acts: the actor is a stored super administrator.
    const User storedActor = test::storeActor(temp.db(), kActor);
    QTemporaryDir files;
    ExpensesRepository repository{temp.db(),
                                  ExpenseAttachmentStore(files.filePath(QStringLiteral("data/expense_attachments"))),
                                  [] { return kNow; }};

    // Inserts the row directly, bypassing the repository, so no audit entry is written; returns
    // the new row id, which tests use to rewrite the row with raw SQL.
    qint64 add(const QString& title, const QDateTime& date, qint64 cents,
               const std::optional<QString>& description = std::nullopt,
               const std::optional<QString>& category = std::nullopt)
    {
        auto row = OperationalExpensesCompanion::insert(platform::newUuid(), date, title);
        row.amountCents = cents;
        row.description = description;
        row.categoryUuid = category;
        return test::insertRow(temp, row);
    }

    // Titles in the order the repository returns them, which several tests check as newest first.
    QStringList titles(const ExpensesQuery& query)
    {
        QStringList result;
        for (const OperationalExpense& expense : await(repository.expenses(query)))
            result << expense.title;
        return result;
    }
};

ExpensesQuery searchFor(const QString& text)
{
    return ExpensesQuery{}.withSearch(text);
}

}  // namespace

// Lets ExpensesQuery be a column of listMatchesThePlainReading_data.
Q_DECLARE_METATYPE(virav::ExpensesQuery)

class TestExpensesRepository : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void search_data();
    void search();
    void listMatchesThePlainReading_data();
    void listMatchesThePlainReading();
    void rangeIncludesBothEndsToTheSecond();
    void listIsNewestFirstLiveOnlyAndTotalMatches();
    void unreadableAmountFailsTheTotal();
    void createWritesTheRowAndItsAuditEntry();
    void expenseWriteAndAuditEntryAreOneTransaction_data();
    void expenseWriteAndAuditEntryAreOneTransaction();
    void updateRewritesFieldsAndKeepsAGoneCategory();
    void updatingAGoneExpenseFailsAndWritesNothing();
    void deleteHidesTheExpense();
    void categoriesListCreateUpdateDelete();
    void csvBytes();
    void csvOfAnEmptyListIsTheHeaderOnly();
    void exportWritesTheWholeFileOrFails();
    void attachmentCopies();
    void attachmentStoreThatCannotBeMadeFails();
    void attachmentsJson_data();
    void attachmentsJson();
    void seedingIsOneTransaction();
};

void TestExpensesRepository::initTestCase()
{
    // The zone for all local times of the run; listMatchesThePlainReading switches it for one row
    // and restores it.
    qputenv("TZ", "Asia/Manila");
}

void TestExpensesRepository::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Every title stored by search; rows that apply no filter expect all five.
    const QStringList all{"abc", "ABC", "ac", "O'Brien", "Taxi"};
    QTest::newRow("blank") << QString() << all;
    QTest::newRow("spaces only") << QStringLiteral("   ") << all;
    // The search text works as a LIKE pattern, so a lone percent matches every title.
    QTest::newRow("lone percent matches all") << QStringLiteral("%") << all;
    // The underscore stands for exactly one character: "a_c" matches "abc" and,
    // case-insensitively, "ABC", but not "ac".
    QTest::newRow("underscore is a wildcard") << QStringLiteral("a_c") << QStringList{"abc", "ABC"};
    QTest::newRow("trimmed") << QStringLiteral("  taxi ") << QStringList{"Taxi"};
    QTest::newRow("quote") << QStringLiteral("'") << QStringList{"O'Brien"};
    // The text is bound as a value, so it only searches for itself and matches nothing.
    QTest::newRow("text that would change SQL") << QStringLiteral("x' OR '1'='1") << QStringList();
    // Descriptions are searched too: "airport" finds "Airport fare" regardless of case.
    QTest::newRow("in the description") << QStringLiteral("airport") << QStringList{"Taxi"};
    // Rows with a NULL description are left out rather than failing the search; only the Taxi row
    // matches through its description.
    QTest::newRow("a NULL description does not match") << QStringLiteral("fare") << QStringList{"Taxi"};
}

void TestExpensesRepository::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    ExpensesFixture f;
    f.add("abc", at(3, 1), 100);
    f.add("ABC", at(3, 2), 100);
    f.add("ac", at(3, 3), 100);
    f.add("O'Brien", at(3, 4), 100);
    f.add("Taxi", at(3, 5), 100, QStringLiteral("Airport fare"));
    // Both lists are sorted because this test checks which rows match, not their order.
    QStringList titles = f.titles(searchFor(text));
    titles.sort();
    expected.sort();
    QCOMPARE(titles, expected);
}

void TestExpensesRepository::listMatchesThePlainReading_data()
{
    QTest::addColumn<ExpensesQuery>("query");
    QTest::addColumn<QString>("storedAmount");
    // Another column than the amount, given another type than written (storedAmount as its value).
    QTest::addColumn<QString>("column");
    const ExpensesQuery all;
    const ExpensesQuery march = ExpensesQuery::currentMonth(kNow);
    const QString amount = QStringLiteral("amount_cents");
    // Rows with an empty storedAmount only vary the query; the stored rows keep the types add
    // wrote.
    QTest::newRow("everything") << all << QString() << amount;
    QTest::newRow("a month") << march << QString() << amount;
    QTest::newRow("a search over all dates") << all.withSearch(QStringLiteral("fu")) << QString() << amount;
    QTest::newRow("a search in a month") << march.withSearch(QStringLiteral("ReCeipt")) << QString() << amount;
    QTest::newRow("a category and a wildcard")
        << all.withCategory(QStringLiteral("cat-a")).withSearch("f_el") << QString() << amount;
    // The storedAmount values are raw SQL literals written into the named column of the odd row,
    // giving it another storage type.
    QTest::newRow("an amount stored as text digits") << all << QStringLiteral("'1250'") << amount;
    QTest::newRow("an amount stored as a real") << all << QStringLiteral("12.75") << amount;
    QTest::newRow("an amount stored as letters") << all << QStringLiteral("'lots'") << amount;
    // "zone" is a marker, not a value: the test switches the zone and then clears it, so nothing
    // is rewritten.
    QTest::newRow("a zone whose clocks change in the list") << all << QStringLiteral("zone") << amount;
    QTest::newRow("a title stored as a number") << all << QStringLiteral("42") << QStringLiteral("title");
    QTest::newRow("an author stored as a number") << all << QStringLiteral("7") << QStringLiteral("created_by");
    // A blob literal, so the category column holds bytes instead of text.
    QTest::newRow("a category stored as bytes")
        << all << QStringLiteral("x'636174'") << QStringLiteral("category_uuid");
    // A real value in a column the repository reads as a time.
    QTest::newRow("a change time stored as a real")
        << all << QStringLiteral("1773100800.5") << QStringLiteral("updated_at");
    QTest::newRow("a sync state stored as a number") << all << QStringLiteral("1") << QStringLiteral("sync_status");
}

// The list is read by column position through an index that carries the searched texts; the
// plain reading (whole rows by name, no index) must give the same rows with the same values and
// the same local times, and a value of another type must read as the plain reading reads it.
void TestExpensesRepository::listMatchesThePlainReading()
{
    QFETCH(ExpensesQuery, query);
    QFETCH(QString, storedAmount);
    QFETCH(QString, column);
    const bool otherZone = storedAmount == QLatin1String("zone");
    if (otherZone) {
        qputenv("TZ", "America/New_York");
        // tzset makes the C library take the new TZ at once, before any local time is built.
        tzset();
        storedAmount.clear();
    }
    // The guard puts Manila back even when a QVERIFY below returns early, so later rows and tests
    // keep their zone.
    const auto restoreZone = qScopeGuard([otherZone] {
        if (otherZone) {
            qputenv("TZ", "Asia/Manila");
            tzset();
        }
    });
    ExpensesFixture f;
    // In the New York case this row lies after the March clock change while the rows on the 1st
    // and 2nd lie before it, so the list spans two offsets.
    f.add("After the clocks change", at(3, 9, 8), 5, QStringLiteral("Receipt 5"));
    // The rows cover a time with seconds, the last second of a day, another month, negative and
    // zero amounts, a description with a leading space and two categories.
    f.add("Fuel", at(3, 1, 7, 5, 9), 1500, QStringLiteral("Receipt 1"), QStringLiteral("cat-a"));
    f.add("Taxi", at(3, 2, 23, 59, 59), -20, std::nullopt, QStringLiteral("cat-b"));
    f.add("Fuel again", at(2, 27, 0, 0, 0), 7, QStringLiteral("receipt 2"));
    f.add("Refuel", at(1, 15), 0, QStringLiteral(" no receipt"), QStringLiteral("cat-a"));
    // Deleted below, so neither reading may list it.
    const qint64 gone = f.add("Fuel deleted", at(3, 3), 99, QStringLiteral("Receipt 3"), QStringLiteral("cat-a"));
    // The odd row gets a team, another author and attachments, then possibly a value of another
    // type.
    const qint64 odd = f.add("Oddly stored", at(3, 4), 1, QStringLiteral("Receipt 4"));
    f.temp.run([gone, odd, storedAmount, column](SqlConnection& c) {
        // Any non-NULL deleted_at marks the row deleted.
        c.execute(QStringLiteral("UPDATE operational_expenses SET deleted_at = 5 WHERE id = ?"), {gone});
        c.execute(QStringLiteral("UPDATE operational_expenses SET team_user_uuid = 'team-1', created_by = 'user-9', "
                                 "attachments = '[]' WHERE id = ?"),
                  {odd});
        // The value goes into the SQL text through arg rather than as a bound value, because only
        // a literal keeps its own storage type.
        if (!storedAmount.isEmpty())
            c.execute(QStringLiteral("UPDATE operational_expenses SET %1 = %2 WHERE id = ?").arg(column, storedAmount),
                      {odd});
    });
    // The trimmed search is bound as ?4; an empty string turns the search filter off.
    const QString search = query.search.trimmed();
    // Reads whole rows by column name with the index bypassed, using the same filters and order
    // the repository should apply.
    const auto plainReading = [&f, &query, &search] {
        return f.temp.run([&query, &search](SqlConnection& c) {
            return c.selectRows<OperationalExpense>(
                QStringLiteral("SELECT * FROM operational_expenses NOT INDEXED WHERE deleted_at IS NULL "
                               "AND (?1 IS NULL OR expense_date >= ?1) AND (?2 IS NULL OR expense_date <= ?2) "
                               "AND (?3 IS NULL OR category_uuid = ?3) "
                               "AND (?4 = '' OR title LIKE '%' || ?4 || '%' OR description LIKE '%' || ?4 || '%') "
                               "ORDER BY expense_date DESC"),
                {query.from ? SqlValue(query.from->toSecsSinceEpoch()) : SqlValue(),
                 query.to ? SqlValue(query.to->toSecsSinceEpoch()) : SqlValue(),
                 query.categoryUuid ? SqlValue(*query.categoryUuid) : SqlValue(), search});
        });
    };
    // Letters in the amount cannot be read as a number by either reading, so both must fail.
    if (storedAmount == QLatin1String("'lots'")) {
        QVERIFY_THROWS_EXCEPTION(ValueReadError, plainReading());
        QVERIFY_THROWS_EXCEPTION(ValueReadError, await(f.repository.expenses(query)));
        return;
    }
    std::vector<OperationalExpense> plain;
    try {
        plain = plainReading();
    } catch (const ValueReadError&) {
        // A value the plain reading cannot take fails the list the same way.
        QVERIFY(column != QLatin1String("amount_cents"));
        QVERIFY_THROWS_EXCEPTION(ValueReadError, await(f.repository.expenses(query)));
        return;
    }
    // Guards against a comparison of two empty lists passing without checking anything.
    QVERIFY(!plain.empty());
    const std::vector<OperationalExpense> listed = await(f.repository.expenses(query));
    QCOMPARE(listed, plain);
    // QDateTime equality compares instants, so the local date and time are compared on their own
    // to catch a reading in another offset.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        QCOMPARE(listed[i].expenseDate.date(), plain[i].expenseDate.date());
        QCOMPARE(listed[i].expenseDate.time(), plain[i].expenseDate.time());
    }
}

void TestExpensesRepository::rangeIncludesBothEndsToTheSecond()
{
    ExpensesFixture f;
    // Amounts 1, 2, 4 and 8 give each subset a different sum, so the total shows which rows were
    // counted.
    f.add("first second", at(3, 1, 0, 0, 0), 1);
    f.add("last second", at(3, 31, 23, 59, 59), 2);
    f.add("next day", at(4, 1, 0, 0, 0), 4);
    f.add("day before", at(2, 28, 23, 59, 59), 8);
    const ExpensesQuery march = ExpensesQuery::currentMonth(kNow);
    // Both ends of March count to the second; the rows one second before and on the first second
    // after are left out.
    QCOMPARE(f.titles(march), (QStringList{"last second", "first second"}));
    // 1 + 2 = 3: only the two March rows are summed.
    QCOMPARE(await(f.repository.totalCents(march)), qint64(3));
}

void TestExpensesRepository::listIsNewestFirstLiveOnlyAndTotalMatches()
{
    ExpensesFixture f;
    f.add("old", at(3, 2), 150, std::nullopt, QStringLiteral("cat-a"));
    f.add("new", at(3, 9), -50, std::nullopt, QStringLiteral("cat-a"));
    f.add("other category", at(3, 5), 1000, std::nullopt, QStringLiteral("cat-b"));
    const qint64 gone = f.add("deleted", at(3, 6), 7, std::nullopt, QStringLiteral("cat-a"));
    f.temp.run([gone](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE operational_expenses SET deleted_at = 1 WHERE id = ?"), {gone});
    });
    // Newest expense date first (9th, 5th, 2nd); the deleted row is left out.
    QCOMPARE(f.titles(ExpensesQuery{}), (QStringList{"new", "other category", "old"}));
    const ExpensesQuery categoryA = ExpensesQuery{}.withCategory(QStringLiteral("cat-a"));
    QCOMPARE(f.titles(categoryA), (QStringList{"new", "old"}));
    // 150 + (-50) = 100; the deleted row's 7 is not counted.
    QCOMPARE(await(f.repository.totalCents(categoryA)), qint64(100));
    // A filter that matches nothing totals 0 rather than failing.
    QCOMPARE(await(f.repository.totalCents(searchFor("nothing like it"))), qint64(0));
}

void TestExpensesRepository::unreadableAmountFailsTheTotal()
{
    ExpensesFixture f;
    const qint64 id = f.add("damaged", at(3, 2), 150);
    f.temp.run([id](SqlConnection& c) {
        // The amount is stored as text letters, which the total cannot read as a number.
        c.execute(QStringLiteral("UPDATE operational_expenses SET amount_cents = 'lots' WHERE id = ?"), {id});
    });
    QVERIFY_THROWS_EXCEPTION(ValueReadError, await(f.repository.totalCents(ExpensesQuery{})));
}

void TestExpensesRepository::createWritesTheRowAndItsAuditEntry()
{
    ExpensesFixture f;
    // Fields in order: expense date, category, title, description, amount in cents and attachments
    // as name and stored name.
    const ExpenseValues values{at(3, 4, 8, 15),
                               QStringLiteral("cat-a"),
                               QStringLiteral("Fuel"),
                               std::nullopt,
                               123456,
                               {{QStringLiteral("r.pdf"), QStringLiteral("u1.pdf")}}};
    const OperationalExpense created = await(f.repository.createExpense(kActor, values));
    // The returned expense must equal the row as stored, including the stamps from kNow.
    const auto stored = test::rowById<OperationalExpense>(f.temp, created.id);
    QVERIFY(stored);
    QCOMPARE(*stored, created);
    QCOMPARE(created.expenseDate, values.expenseDate);
    QCOMPARE(created.categoryUuid, std::optional<QString>("cat-a"));
    QCOMPARE(created.description, std::optional<QString>());
    QCOMPARE(created.amountCents, qint64(123456));
    // Attachments are stored as a JSON array of name and storedName objects.
    QCOMPARE(created.attachments, std::optional<QString>(R"([{"name":"r.pdf","storedName":"u1.pdf"}])"));
    QCOMPARE(created.teamUserUuid, std::optional<QString>());
    QCOMPARE(created.createdBy, kActor.uuid);
    QCOMPARE(created.createdAt, kNow);
    QCOMPARE(created.updatedAt, kNow);
    QCOMPARE(created.syncStatus, QStringLiteral("pending"));
    // One audit line, fields joined by '|': action, entity, expense uuid, actor uuid, actor name
    // and message.
    QCOMPARE(test::auditTrail(f.temp.db()),
             QStringList{"create|expense|" + created.uuid + "|user-1|Ana Cruz|New expense: Fuel"});
}

void TestExpensesRepository::expenseWriteAndAuditEntryAreOneTransaction_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("create") << QStringLiteral("create");
    QTest::newRow("update") << QStringLiteral("update");
    QTest::newRow("delete") << QStringLiteral("delete");
}

void TestExpensesRepository::expenseWriteAndAuditEntryAreOneTransaction()
{
    QFETCH(QString, action);
    ExpensesFixture f;
    f.add("Existing", at(3, 2), 100);
    const auto before = test::allRows<OperationalExpense>(f.temp);
    // With audit entries for this action refused, each write must throw DatabaseError and leave
    // the expense rows exactly as before, so the row change fails together with its audit entry.
    test::refuseAuditEntries(f.temp.db(), action);
    const ExpenseValues values{at(3, 3), std::nullopt, QStringLiteral("Changed"), std::nullopt, 5, {}};
    if (action == "create")
        QVERIFY_THROWS_EXCEPTION(DatabaseError, await(f.repository.createExpense(kActor, values)));
    else if (action == "update")
        QVERIFY_THROWS_EXCEPTION(DatabaseError, await(f.repository.updateExpense(before.front(), kActor, values)));
    else
        QVERIFY_THROWS_EXCEPTION(DatabaseError, await(f.repository.deleteExpense(before.front(), kActor)));
    QCOMPARE(test::allRows<OperationalExpense>(f.temp), before);
}

void TestExpensesRepository::updateRewritesFieldsAndKeepsAGoneCategory()
{
    ExpensesFixture f;
    const OperationalExpense created =
        await(f.repository.createExpense(kActor, {at(3, 4),
                                                  QStringLiteral("gone-category"),
                                                  QStringLiteral("Fuel"),
                                                  QStringLiteral("Trip"),
                                                  100,
                                                  {{QStringLiteral("a.png"), QStringLiteral("u.png")}}}));
    // A team set outside the repository; the update below must clear it.
    f.temp.run([id = created.id](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE operational_expenses SET team_user_uuid = 'pulled-team' WHERE id = ?"), {id});
    });
    // A second repository on the same database and store, with a clock one day later, so updatedAt
    // can differ from createdAt.
    const ExpensesRepository later(f.temp.db(), f.repository.attachmentStore(), [] { return kNow.addDays(1); });
    // The form passes the stored category on when the user did not pick another one.
    await(later.updateExpense(created, kActor,
                              {at(3, 5), created.categoryUuid, QStringLiteral("Diesel"), std::nullopt, -2000, {}}));
    const OperationalExpense stored = *test::rowById<OperationalExpense>(f.temp, created.id);
    QCOMPARE(stored.uuid, created.uuid);
    QCOMPARE(stored.expenseDate, at(3, 5));
    // The category uuid is kept though no such category exists.
    QCOMPARE(stored.categoryUuid, std::optional<QString>("gone-category"));
    QCOMPARE(stored.title, QStringLiteral("Diesel"));
    QCOMPARE(stored.description, std::optional<QString>());
    QCOMPARE(stored.amountCents, qint64(-2000));
    QCOMPARE(stored.attachments, std::optional<QString>());
    QCOMPARE(stored.teamUserUuid, std::optional<QString>());
    QCOMPARE(stored.createdBy, kActor.uuid);
    QCOMPARE(stored.createdAt, kNow);
    QCOMPARE(stored.updatedAt, kNow.addDays(1));
    QCOMPARE(test::auditTrail(f.temp.db()).last(),
             "update|expense|" + created.uuid + "|user-1|Ana Cruz|Updated expense: Diesel");
}

void TestExpensesRepository::updatingAGoneExpenseFailsAndWritesNothing()
{
    ExpensesFixture f;
    // Id 99 was never stored, so update and delete find no row.
    OperationalExpense ghost;
    ghost.id = 99;
    ghost.uuid = QStringLiteral("ghost");
    ghost.title = QStringLiteral("Ghost");
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             await(f.repository.updateExpense(ghost, kActor, {at(3, 1), {}, "X", {}, 1, {}})));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, await(f.repository.deleteExpense(ghost, kActor)));
    // Neither failed call writes an audit entry.
    QVERIFY(test::auditTrail(f.temp.db()).isEmpty());
}

void TestExpensesRepository::deleteHidesTheExpense()
{
    ExpensesFixture f;
    const OperationalExpense created =
        await(f.repository.createExpense(kActor, {at(3, 4), {}, QStringLiteral("Fuel"), {}, 100, {}}));
    // Deleting marks the row instead of removing it: it stays stored with deletedAt set to kNow
    // but leaves the list.
    await(f.repository.deleteExpense(created, kActor));
    QVERIFY(f.titles(ExpensesQuery{}).isEmpty());
    const OperationalExpense stored = *test::rowById<OperationalExpense>(f.temp, created.id);
    QCOMPARE(stored.deletedAt, std::optional<QDateTime>(kNow));
    QCOMPARE(test::auditTrail(f.temp.db()).last(),
             "delete|expense|" + created.uuid + "|user-1|Ana Cruz|Deleted expense: Fuel");
}

void TestExpensesRepository::categoriesListCreateUpdateDelete()
{
    ExpensesFixture f;
    // Seeding stores the 13 categories counted in seedingIsOneTransaction.
    await(f.repository.seedCategories());
    const ExpenseCategory made =
        await(f.repository.createCategory(QStringLiteral("Bank Charges"), QStringLiteral("cos"), kActor));
    QCOMPARE(made.sortOrder, qint64(0));
    QCOMPARE(made.reportGroup, QStringLiteral("cos"));
    auto categories = await(f.repository.categories());
    // 13 seeded plus the one just made.
    QCOMPARE(categories.size(), size_t(14));
    // Sort order 0 is shared with the first seeded category; the title decides.
    QCOMPARE(categories[0].title, QStringLiteral("Bank Charges"));
    QCOMPARE(categories[1].title, QStringLiteral("Salaries & Wages"));

    // A stored group outside the five is kept when the editor passes it back unchanged.
    f.temp.run([id = made.id](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE expense_categories SET report_group = 'marketing' WHERE id = ?"), {id});
    });
    await(f.repository.updateCategory(made, QStringLiteral("Bank Fees"), QStringLiteral("marketing"), kActor));
    const ExpenseCategory edited = *test::rowById<ExpenseCategory>(f.temp, made.id);
    QCOMPARE(edited.title, QStringLiteral("Bank Fees"));
    QCOMPARE(edited.reportGroup, QStringLiteral("marketing"));

    const OperationalExpense expense =
        await(f.repository.createExpense(kActor, {at(3, 4), made.uuid, QStringLiteral("Fee"), {}, 100, {}}));
    // The expense still points to the deleted category's uuid afterwards.
    await(f.repository.deleteCategory(made, kActor));
    categories = await(f.repository.categories());
    QCOMPARE(categories.size(), size_t(13));
    QCOMPARE(test::rowById<OperationalExpense>(f.temp, expense.id)->categoryUuid, std::optional<QString>(made.uuid));
    // Made at the real time, which may run past the repository's clock: each of the two changes
    // lands one second past the stamp before it.
    QCOMPARE(test::rowById<ExpenseCategory>(f.temp, made.id)->updatedAt,
             std::max(kNow, made.updatedAt.addSecs(1)).addSecs(1));
}

void TestExpensesRepository::csvBytes()
{
    ExpensesFixture f;
    // A category title with a comma is quoted in the CSV.
    const ExpenseCategory live =
        await(f.repository.createCategory(QStringLiteral("Fuel, Oil"), QStringLiteral("cos"), kActor));
    const ExpenseCategory gone =
        await(f.repository.createCategory(QStringLiteral("Old"), QStringLiteral("other"), kActor));
    // Expenses pointing to a deleted category show an empty category cell, as in the Refund line.
    await(f.repository.deleteCategory(gone, kActor));
    f.add("Taxi, airport", at(3, 9), 5, QStringLiteral(" leading space"), live.uuid);
    f.add("Refund", at(3, 8), -5, std::nullopt, gone.uuid);
    f.add("Say \"hi\"", at(3, 7), 123456789, QStringLiteral("two\nlines"));
    f.add("Plain", at(3, 6), 100, QStringLiteral("ñ"));
    // Texts that a spreadsheet would run as formulas are guarded; a negative amount stays a number.
    f.add("=1+2", at(3, 5), -100, QStringLiteral("+63 917"));
    // Rows newest first, separated by CRLF with none after the last; dates as year-month-day;
    // cents as amounts with two decimals; fields with a comma, quote, line break or leading space
    // are quoted; texts starting with '=' or '+' get a leading apostrophe.
    const QString expected = QStringLiteral("Date,Category,Title,Description,Amount\r\n"
                                            "2026-03-09,\"Fuel, Oil\",\"Taxi, airport\",\" leading space\",0.05\r\n"
                                            "2026-03-08,,Refund,,-0.05\r\n"
                                            "2026-03-07,,\"Say \"\"hi\"\"\",\"two\nlines\",1234567.89\r\n"
                                            "2026-03-06,,Plain,ñ,1.00\r\n"
                                            "2026-03-05,,'=1+2,'+63 917,-1.00");
    QCOMPARE(await(f.repository.buildCsv(ExpensesQuery{})), expected);
    // The file name carries the date as year, month and day without separators.
    QCOMPARE(ExpensesRepository::csvFileName(QDate(2026, 3, 10)), QStringLiteral("expenses_20260310.csv"));
}

void TestExpensesRepository::csvOfAnEmptyListIsTheHeaderOnly()
{
    ExpensesFixture f;
    // With no rows there is no CRLF after the header.
    QCOMPARE(await(f.repository.buildCsv(ExpensesQuery{})), QStringLiteral("Date,Category,Title,Description,Amount"));
}

void TestExpensesRepository::exportWritesTheWholeFileOrFails()
{
    ExpensesFixture f;
    f.add("Plain", at(3, 6), 100, QStringLiteral("ñ"));
    const QString path = f.files.filePath(QStringLiteral("expenses.csv"));
    // The old content is longer than the new, so the exact match below also shows that the old
    // tail was not left behind.
    test::writeTestFile(f.files, QStringLiteral("expenses.csv"),
                        "old content that is longer than the new one, much longer");
    await(f.repository.exportCsv(ExpensesQuery{}, path, kActor));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Date,Category,Title,Description,Amount\r\n2026-03-06,,Plain,\xc3\xb1,1.00"));
    // A path whose folder does not exist makes the export throw.
    QVERIFY_THROWS_EXCEPTION(
        std::runtime_error,
        await(f.repository.exportCsv(ExpensesQuery{}, f.files.filePath("no/such/folder/x.csv"), kActor)));
}

void TestExpensesRepository::attachmentCopies()
{
    ExpensesFixture f;
    const QString receipt = test::writeTestFile(f.files, QStringLiteral("Receipt.PDF"), "%PDF receipt");
    const QString bare = test::writeTestFile(f.files, QStringLiteral("README"), "no extension");
    // A missing file, a file without extension and the same receipt twice.
    const QStringList paths{receipt, f.files.filePath(QStringLiteral("missing.png")), bare, receipt};
    const ExpenseAttachments copied = await(f.repository.copyAttachments(paths));
    // The missing file is skipped, leaving three copies in the order given.
    QCOMPARE(copied.size(), size_t(3));
    // A version-4 UUID in lower-case hex at the start of each stored name.
    const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
    QCOMPARE(copied[0].name, QStringLiteral("Receipt.PDF"));
    QVERIFY(copied[0].storedName.endsWith(QStringLiteral(".PDF")));
    QVERIFY(uuid.match(copied[0].storedName).hasMatch());
    // 36 characters of UUID plus ".PDF", the extension kept with its case.
    QCOMPARE(copied[0].storedName.size(), 36 + 4);
    QCOMPARE(copied[1].name, QStringLiteral("README"));
    // Without an extension the stored name is the UUID alone.
    QCOMPARE(copied[1].storedName.size(), 36);
    QVERIFY(uuid.match(copied[1].storedName).hasMatch());
    QCOMPARE(copied[2].name, QStringLiteral("Receipt.PDF"));
    // Copying the same file twice gives two stored files with different names.
    QVERIFY(copied[2].storedName != copied[0].storedName);
    const QDir store(f.repository.attachmentStore().folder());
    for (const ExpenseAttachment& attachment : copied) {
        QFile copy(store.filePath(attachment.storedName));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), attachment.name == "README" ? QByteArray("no extension") : QByteArray("%PDF receipt"));
    }
    // Exactly one file per copy, none for the missing path.
    QCOMPARE(store.entryList(QDir::Files).size(), 3);
}

void TestExpensesRepository::attachmentStoreThatCannotBeMadeFails()
{
    test::TempDatabase temp;
    QTemporaryDir files;
    // A file named "data" stands where the attachment folder's parent would be, so the folder
    // cannot be made and the copy throws.
    const QString blocker = test::writeTestFile(files, QStringLiteral("data"), "a file where the folder should be");
    const ExpensesRepository repository(temp.db(), ExpenseAttachmentStore(blocker + "/expense_attachments"));
    const QString receipt = test::writeTestFile(files, QStringLiteral("r.pdf"), "receipt");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(repository.copyAttachments({receipt})));
}

void TestExpensesRepository::attachmentsJson_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<int>("count");
    // Absent, empty, malformed or wrongly shaped JSON all decode to an empty list.
    QTest::newRow("none") << std::optional<QString>() << 0;
    QTest::newRow("empty text") << std::optional<QString>(QString()) << 0;
    QTest::newRow("two") << std::optional<QString>(
                                R"([{"name":"a b.pdf","storedName":"u1.pdf"},{"name":"c","storedName":"u2"}])")
                         << 2;
    QTest::newRow("not JSON") << std::optional<QString>("[{") << 0;
    QTest::newRow("not an array") << std::optional<QString>(R"({"name":"a","storedName":"b"})") << 0;
    QTest::newRow("a name that is no text") << std::optional<QString>(R"([{"name":1,"storedName":"b"}])") << 0;
    QTest::newRow("a missing storedName") << std::optional<QString>(R"([{"name":"a"}])") << 0;
}

void TestExpensesRepository::attachmentsJson()
{
    QFETCH(std::optional<QString>, text);
    QFETCH(int, count);
    const ExpenseAttachments decoded = ExpensesRepository::decodeAttachments(text);
    QCOMPARE(int(decoded.size()), count);
    // When entries were decoded, encoding them again gives back the exact text; an empty list
    // encodes to an empty optional, not "[]".
    if (count > 0)
        QCOMPARE(ExpensesRepository::encodeAttachments(decoded), text);
    else
        QCOMPARE(ExpensesRepository::encodeAttachments(decoded), std::optional<QString>());
}

void TestExpensesRepository::seedingIsOneTransaction()
{
    ExpensesFixture f;
    f.temp.run([](SqlConnection& c) {
        // Sort orders start at 0, so the trigger aborts the seventh seeded insert.
        c.execute(QStringLiteral("CREATE TRIGGER refuse_seventh BEFORE INSERT ON expense_categories "
                                 "WHEN NEW.sort_order = 6 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    });
    QVERIFY_THROWS_EXCEPTION(DatabaseError, await(f.repository.seedCategories()));
    // No category survives the failed seeding, so the first six inserts were undone with it.
    QVERIFY(test::allRows<ExpenseCategory>(f.temp).empty());
    f.temp.run([](SqlConnection& c) { c.execute(QStringLiteral("DROP TRIGGER refuse_seventh")); });
    await(f.repository.seedCategories());
    // With the trigger gone, seeding again stores all 13.
    QCOMPARE(test::allRows<ExpenseCategory>(f.temp).size(), size_t(13));
}

// Runs with a non-GUI application object.
QTEST_GUILESS_MAIN(TestExpensesRepository)
#include "tst_expenses_repository.moc"
