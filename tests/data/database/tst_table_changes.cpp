/*
 * Tests DatabaseChanges::tablesChanged, which reports, per job, the set of stored tables whose
 * changes that job committed. Each case runs its SQL as one job on a test::TempDatabase through
 * runJob. runJob lets the report arrive with test::settle, and a QSignalSpy's records are read
 * through reports. The cases cover transactions, rollbacks, failures part-way, no-op updates,
 * reads, temporary tables, whole-table deletes and dropped tables, and one checks that the report
 * reaches its slot before the job's continuation runs.
 */
#include "core/state/hand_over.h"
#include "data/database/app_database.h"
#include "support/temp_database.h"
#include "support/ui_await.h"

#include <QSignalSpy>
#include <QTest>

using namespace virav;

namespace {

using TableSet = QSet<QString>;

// The sets the database reported while the spy listened, one per job that committed something.
QList<TableSet> reports(const QSignalSpy& spy)
{
    // Each spy entry is one emission; its first argument carries the QSet of table names.
    QList<TableSet> sets;
    for (const QList<QVariant>& signal : spy)
        sets.append(signal.front().value<TableSet>());
    return sets;
}

// Runs the SQL statements as one job and lets its report arrive.
void runJob(test::TempDatabase& temp, const QStringList& statements)
{
    // A DatabaseError is swallowed so failing cases can still compare reports. settle runs either
    // way, after the job, so the caller reads the spy once the report for the job has been given
    // the chance to arrive.
    try {
        temp.run([&statements](SqlConnection& c) {
            for (const QString& sql : statements)
                c.execute(sql);
        });
    } catch (const DatabaseError&) {
        // a failing statement is part of some cases; what committed before it still counts
    }
    test::settle();
}

}  // namespace

class TestTableChanges : public QObject {
    Q_OBJECT

private slots:
    void reportsTheTablesEachJobCommitted_data();
    void reportsTheTablesEachJobCommitted();
    void theReportArrivesBeforeTheJobsContinuation();
    void aDroppedTableIsGoneAndDeletesStillReport_data();
    void aDroppedTableIsGoneAndDeletesStillReport();
};

void TestTableChanges::reportsTheTablesEachJobCommitted_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QList<TableSet>>("expected");

    const QString insertClient = QStringLiteral("INSERT INTO clients (uuid, name) VALUES ('c1', 'Acme')");
    const QString insertSetting = QStringLiteral("INSERT INTO app_settings (key, value) VALUES ('k', 'v')");
    QTest::newRow("one insert") << QStringList{insertClient} << QList<TableSet>{{"clients"}};
    QTest::newRow("many writes in one transaction, one report")
        << QStringList{"BEGIN", insertClient, insertSetting, "UPDATE clients SET name = 'B'", "COMMIT"}
        << QList<TableSet>{{"clients", "app_settings"}};
    QTest::newRow("statements outside a transaction, still one report for the job")
        << QStringList{insertClient, insertSetting} << QList<TableSet>{{"clients", "app_settings"}};
    QTest::newRow("a rolled back transaction reports nothing")
        << QStringList{"BEGIN", insertClient, "ROLLBACK"} << QList<TableSet>{};
    // The clients insert outside a transaction commits on its own. The BEGIN after it is never
    // committed, because the next statement throws, so app_settings is not reported.
    QTest::newRow("what committed before a failure counts")
        << QStringList{insertClient, "BEGIN", insertSetting, "INSERT INTO no_such_table VALUES (1)"}
        << QList<TableSet>{{"clients"}};
    // Only changed rows count. An UPDATE matching no row gives no report at all, not an empty set.
    QTest::newRow("an update that matches nothing reports nothing")
        << QStringList{"UPDATE clients SET name = 'x' WHERE id = -1"} << QList<TableSet>{};
    QTest::newRow("reads report nothing") << QStringList{"SELECT COUNT(*) FROM clients"} << QList<TableSet>{};
    // Writes to a temporary table report nothing, even though the CREATE and INSERT succeed.
    QTest::newRow("a temporary table is not a stored table")
        << QStringList{"CREATE TEMP TABLE scratch (x)", "INSERT INTO scratch VALUES (1)"} << QList<TableSet>{};
}

void TestTableChanges::reportsTheTablesEachJobCommitted()
{
    QFETCH(QStringList, statements);
    QFETCH(QList<TableSet>, expected);
    test::TempDatabase temp;
    // The spy is created only after this job has settled, so it records nothing but the case's own
    // job.
    temp.run([](SqlConnection&) {});  // the file's creation is a job of its own
    test::settle();
    const QSignalSpy spy(&temp.db().changes(), &DatabaseChanges::tablesChanged);

    runJob(temp, statements);

    QCOMPARE(reports(spy), expected);
}

// A whole-table delete would skip the row hook through SQLite's truncate shortcut: it is still seen.
void TestTableChanges::theReportArrivesBeforeTheJobsContinuation()
{
    test::TempDatabase temp;
    runJob(temp, {QStringLiteral("INSERT INTO clients (uuid, name) VALUES ('c1', 'Acme')")});
    TableSet reported;
    connect(&temp.db().changes(), &DatabaseChanges::tablesChanged, this,
            [&reported](const TableSet& tables) { reported = tables; });

    TableSet seenByContinuation;
    QObject context;
    // The continuation copies whatever the slot has stored at the moment it runs. The check
    // requires the clients report from this job's DELETE to have arrived first.
    auto future = temp.db().run([](SqlConnection& c) { c.execute(QStringLiteral("DELETE FROM clients")); });
    test::awaitOnUiThread(handOver(future).then(&context, [&] { seenByContinuation = reported; }).future());

    QCOMPARE(seenByContinuation, TableSet{QStringLiteral("clients")});
}

void TestTableChanges::aDroppedTableIsGoneAndDeletesStillReport_data()
{
    QTest::addColumn<QString>("create");
    QTest::newRow("plain table") << "CREATE TABLE scratch (x)";
    QTest::newRow("full-text table") << "CREATE VIRTUAL TABLE scratch USING fts5(x, tokenize = 'trigram')";
}

// A drop is checked as a delete from the table as well: ignoring that check skipped the drop.
void TestTableChanges::aDroppedTableIsGoneAndDeletesStillReport()
{
    QFETCH(QString, create);
    test::TempDatabase temp;
    runJob(temp, {create, QStringLiteral("INSERT INTO scratch (x) VALUES ('kept until dropped')"),
                  QStringLiteral("INSERT INTO clients (uuid, name) VALUES ('c1', 'Acme')")});
    const QSignalSpy spy(&temp.db().changes(), &DatabaseChanges::tablesChanged);
    // The drop and the delete share one transaction. Only clients is reported, so the dropped
    // scratch table, which had a row, produces no entry.
    runJob(temp, {QStringLiteral("BEGIN"), QStringLiteral("DROP TABLE scratch"), QStringLiteral("DELETE FROM clients"),
                  QStringLiteral("COMMIT")});
    // A count of 0 in sqlite_master shows the drop committed, for both the plain and the full-text
    // table.
    QCOMPARE(temp.run([](SqlConnection& c) {
        return c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM sqlite_master WHERE name = 'scratch'"))
            ->integer(u"n");
    }),
             std::optional<qint64>(0));
    // The whole-table delete after the drop still goes row by row, and is reported.
    QCOMPARE(reports(spy), (QList<TableSet>{{"clients"}}));
}

QTEST_GUILESS_MAIN(TestTableChanges)
#include "tst_table_changes.moc"
