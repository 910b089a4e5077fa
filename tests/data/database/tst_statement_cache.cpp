/*
 * Exercises a SqlConnection's reuse of prepared statements keyed by SQL text. The cases cover a
 * text run again while it is still stepping, a run that throws, hundreds of new texts while one is
 * in use, and a schema change between two runs of one text. Each test uses its own file in a
 * temporary directory, holding a numbers table filled by fillNumbers.
 */
#include "data/database/sql_connection.h"

#include <QTemporaryDir>
#include <QTest>

using namespace virav;

// The connection reuses its prepared statements; these are the ways reuse could go wrong.
class TestStatementCache : public QObject {
    Q_OBJECT

private slots:
    void nestedRunsOfOneTextKeepTheirOwnRows();
    void failedRunLeavesTheStatementUsable();
    void earlierTextsWorkAfterTheCacheOverflows();
    void schemaChangeIsSeenByAReusedText();
};

namespace {

// Returns every n at or above the bound, in ascending order. The same text serves as both outer
// and inner query, so one text is active twice at once.
const QString kSelect = QStringLiteral("SELECT n FROM numbers WHERE n >= ? ORDER BY n");

void fillNumbers(SqlConnection& c, int count)
{
    c.execute(QStringLiteral("CREATE TABLE numbers (n INTEGER PRIMARY KEY)"));
    // Fills n from 1 to count inclusive. n is the primary key, so inserting an existing value
    // fails.
    for (int n = 1; n <= count; ++n)
        c.execute(QStringLiteral("INSERT INTO numbers (n) VALUES (?)"), {qint64(n)});
}

}  // namespace

void TestStatementCache::nestedRunsOfOneTextKeepTheirOwnRows()
{
    QTemporaryDir dir;
    SqlConnection c(dir.filePath(QStringLiteral("cache.db")));
    fillNumbers(c, 3);

    QStringList pairs;
    // The inner run of kSelect starts while the outer run of the same text is still stepping, so
    // it needs a statement of its own. With the outer n as its bound, rows 1 to 3 give the six
    // pairs 1-1 through 3-3.
    c.forEachRow(kSelect, {qint64(1)}, [&](const ResultRow& outer) {
        const qint64 n = *outer.integer(u"n");
        c.forEachRow(kSelect, {n}, [&](const ResultRow& inner) {
            pairs << QStringLiteral("%1-%2").arg(n).arg(*inner.integer(u"n"));
        });
    });
    QCOMPARE(pairs, QStringList({"1-1", "1-2", "1-3", "2-2", "2-3", "3-3"}));
}

void TestStatementCache::failedRunLeavesTheStatementUsable()
{
    QTemporaryDir dir;
    SqlConnection c(dir.filePath(QStringLiteral("cache.db")));
    fillNumbers(c, 1);
    const QString insert = QStringLiteral("INSERT INTO numbers (n) VALUES (?)");

    // Inserting 1 again breaks the primary key. The same insert text must still bind and run for
    // 2, leaving a count of 2.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, c.execute(insert, {qint64(1)}));
    c.execute(insert, {qint64(2)});
    QCOMPARE(c.selectFirst(QStringLiteral("SELECT COUNT(*) AS k FROM numbers"))->integer(u"k"), qint64(2));
}

void TestStatementCache::earlierTextsWorkAfterTheCacheOverflows()
{
    QTemporaryDir dir;
    SqlConnection c(dir.filePath(QStringLiteral("cache.db")));
    fillNumbers(c, 5);

    std::optional<ResultRow> first;
    c.forEachRow(kSelect, {qint64(4)}, [&](const ResultRow& row) {
        // Hundreds of distinct texts while kSelect is still running.
        for (int i = 0; i < 600; ++i)
            c.selectFirst(QStringLiteral("SELECT %1 AS v").arg(i));
        if (!first)
            first = row;
    });
    QCOMPARE(first->integer(u"n"), qint64(4));
    QCOMPARE(c.select(kSelect, {qint64(2)}).size(), size_t(4));
}

void TestStatementCache::schemaChangeIsSeenByAReusedText()
{
    QTemporaryDir dir;
    SqlConnection c(dir.filePath(QStringLiteral("cache.db")));
    c.execute(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    c.execute(QStringLiteral("INSERT INTO t (a) VALUES (1)"));
    const QString selectAll = QStringLiteral("SELECT * FROM t");
    QCOMPARE(c.selectFirst(selectAll)->columnNames(), QStringList{QStringLiteral("a")});

    // After ALTER TABLE, a reused SELECT * must report the new column b as well.
    c.execute(QStringLiteral("ALTER TABLE t ADD COLUMN b TEXT"));
    QCOMPARE(c.selectFirst(selectAll)->columnNames(), QStringList({"a", "b"}));
}

QTEST_GUILESS_MAIN(TestStatementCache)
#include "tst_statement_cache.moc"
