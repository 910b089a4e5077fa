/*
 * Checks that CollectionsSeed::seedTemplates writes the default message templates into an empty
 * message_templates table. Each case builds a fresh TempDatabase, awaits the seeding future and
 * reads the table back by id through storedTemplates. The cases cover the stored content and
 * order, a second run, a table holding only soft-deleted rows, and an insert that a trigger aborts
 * partway through.
 */
#include "data/repositories/collections_seed.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/temp_database.h"
#include "tables/message_templates_table.h"

#include <QTest>

using namespace virav;
using test::await;

namespace {

// Reads every row, soft-deleted ones included, ordered by id, so insert order is what the cases
// compare against.
std::vector<MessageTemplate> storedTemplates(test::TempDatabase& temp)
{
    return temp.run([](SqlConnection& c) {
        return c.selectRows<MessageTemplate>(QStringLiteral("SELECT * FROM message_templates ORDER BY id"));
    });
}

}  // namespace

class TestCollectionsSeed : public QObject {
    Q_OBJECT

private slots:
    void seedsTheFiveDefaultsInOrder();
    void seedingTwiceWritesNothingMore();
    void aTableWithOnlyDeletedRowsIsLeftAlone();
    void aFailingInsertKeepsTheEarlierOnes();
};

void TestCollectionsSeed::seedsTheFiveDefaultsInOrder()
{
    test::TempDatabase temp;
    // await blocks until the seeding future finishes, so the rows read below are the seeding's
    // final result.
    await(CollectionsSeed(temp.db()).seedTemplates());

    const auto rows = storedTemplates(temp);
    QCOMPARE(rows.size(), size_t(5));
    const QStringList names{"Reminder 1", "Reminder 2 - Payment", "Call Back", "Barangay Verification",
                            "Final Demand Letter"};
    const QStringList types{"sms", "sms", "sms", "sms", "letter"};
    const QStringList categories{"90 DPD", "Payment", "Callback", "Field", "180 DPD"};
    // Row i must carry uuid "template-seed-i" and sortOrder i, with no client, no deletion and a
    // pending sync status, so rows are matched by position.
    for (int i = 0; i < 5; ++i) {
        const MessageTemplate& row = rows[size_t(i)];
        QCOMPARE(row.uuid, QStringLiteral("template-seed-%1").arg(i));
        QCOMPARE(row.name, names[i]);
        QCOMPARE(row.type, types[i]);
        QCOMPARE(row.category, std::optional<QString>(categories[i]));
        QCOMPARE(row.sortOrder, qint64(i));
        QCOMPARE(row.clientId, std::optional<qint64>());
        QCOMPARE(row.deletedAt, std::optional<QDateTime>());
        QCOMPARE(row.syncStatus, QStringLiteral("pending"));
    }
    QCOMPARE(rows[1].body, QStringLiteral("Dear <CH Name>, kindly remit your payment of <Min Due> by <Date> to avoid "
                                          "additional charges. Inform us after paying so we can update our records. "
                                          "Thank you."));
    QVERIFY(rows[4].body.startsWith(QStringLiteral("FINAL DEMAND TO SETTLE OUTSTANDING OBLIGATION is hereby served")));
    QVERIFY(rows[4].body.endsWith(QStringLiteral("Please contact <Collector Name> at <Number>.")));
    // Every stored body must equal the one in defaultTemplates() at the same index, which keeps
    // the table and the in-code list in step.
    for (std::size_t i = 0; i < rows.size(); ++i)
        QCOMPARE(rows[i].body, CollectionsSeed::defaultTemplates()[i].body);
    // Seeding writes no audit entries.
    QVERIFY(test::auditTrail(temp.db()).isEmpty());
}

void TestCollectionsSeed::seedingTwiceWritesNothingMore()
{
    test::TempDatabase temp;
    const CollectionsSeed seed(temp.db());
    await(seed.seedTemplates());
    const auto first = storedTemplates(temp);
    // The second run against the same database must leave the rows equal, ids included, to those
    // of the first run.
    await(seed.seedTemplates());
    QCOMPARE(storedTemplates(temp), first);
}

void TestCollectionsSeed::aTableWithOnlyDeletedRowsIsLeftAlone()
{
    test::TempDatabase temp;
    temp.run([](SqlConnection& c) {
        auto row =
            MessageTemplatesCompanion::insert(QStringLiteral("own"), QStringLiteral("Own"), QStringLiteral("Hi"));
        // The only row is soft-deleted, yet the seed still counts the table as filled and adds
        // nothing, so exactly one row remains.
        row.deletedAt = std::optional<QDateTime>(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
        c.insert(row);
    });
    await(CollectionsSeed(temp.db()).seedTemplates());
    QCOMPARE(storedTemplates(temp).size(), size_t(1));
}

void TestCollectionsSeed::aFailingInsertKeepsTheEarlierOnes()
{
    test::TempDatabase temp;
    temp.run([](SqlConnection& c) {
        // The TEMP trigger aborts the insert whose sort_order is 2, which is the third default.
        c.execute(QStringLiteral("CREATE TEMP TRIGGER refuse_third BEFORE INSERT ON message_templates "
                                 "WHEN NEW.sort_order = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    });
    QVERIFY_THROWS_EXCEPTION(DatabaseError, await(CollectionsSeed(temp.db()).seedTemplates()));
    const auto rows = storedTemplates(temp);
    // The failure does not undo the first two defaults, sort orders 0 and 1, and nothing after the
    // refused row is written.
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[1].uuid, QStringLiteral("template-seed-1"));
}

QTEST_GUILESS_MAIN(TestCollectionsSeed)
#include "tst_collections_seed.moc"
