/*
 * Checks that, after MadeAnewAccounts notes several uuids in one noteAll call, each is found by
 * its exact bytes and nothing else is found. The cases cover quotes, backslashes, control
 * characters, invalid UTF-8 and multi-byte letters. Each case runs on a fresh temporary database
 * through one connection.
 */
#include "data/database/sql_connection.h"
#include "data/repositories/made_anew_accounts.h"
#include "support/temp_database.h"

#include <QTest>

#include <string_view>

using namespace virav;

class TestMadeAnewAccounts : public QObject {
    Q_OBJECT

private slots:
    void notedAllAtOnceAreFoundOneByOne_data();
    void notedAllAtOnceAreFoundOneByOne();
};

void TestMadeAnewAccounts::notedAllAtOnceAreFoundOneByOne_data()
{
    QTest::addColumn<QByteArray>("uuid");
    QTest::newRow("a uuid as this PC makes them") << QByteArray("3f2b8c1e-4d5a-4b6c-8d7e-9f0a1b2c3d4e");
    QTest::newRow("a quote and a backslash") << QByteArray("a\"b\\c");
    QTest::newRow("control characters") << QByteArray("tab\there\nnew line\x01");
    QTest::newRow("bytes that are not UTF-8") << QByteArray("caf\xe9-\xff");
    QTest::newRow("letters beyond ASCII") << QByteArray("Pe\xc3\xb1"
                                                        "a-\xe2\x82\xac");
}

// Noted in one statement with others, each uuid is found by its very bytes, and nothing else is.
void TestMadeAnewAccounts::notedAllAtOnceAreFoundOneByOne()
{
    QFETCH(QByteArray, uuid);
    test::TempDatabase database;
    const QList<QByteArray> notedOnes = database.run([&](SqlConnection& connection) {
        MadeAnewAccounts accounts(connection);
        // The tested uuid sits between two others, so a value that spilled into its neighbours
        // when noted together would show up.
        accounts.noteAll({QByteArray("before"), uuid, QByteArray("after")});
        QList<QByteArray> found;
        for (const QByteArray& candidate :
             {QByteArray("before"), uuid, QByteArray("after"), uuid + "x", QByteArray("never noted")}) {
            // The view carries an explicit length, so every byte of the candidate takes part in
            // the lookup.
            if (accounts.contains(std::string_view(candidate.constData(), size_t(candidate.size()))))
                found << candidate;
        }
        return found;
    });
    // found follows the candidate order, so only the three noted values may appear, in the order
    // they were tried.
    QCOMPARE(notedOnes, (QList<QByteArray>{"before", uuid, "after"}));
}

QTEST_GUILESS_MAIN(TestMadeAnewAccounts)
#include "tst_made_anew_accounts.moc"
