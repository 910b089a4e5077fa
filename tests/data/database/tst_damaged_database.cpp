#include "data/database/app_database.h"
#include "data/database/damaged_database_error.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/damaged_database_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace virav;

// A file damaged in one page (a failing disk, a copy cut short) is named, not used: the first
// job that meets the damage, and the quick check, fail with words that say where the file is and
// what to do, the UI thread is told once, and no later job reads or writes the file.
class TestDamagedDatabase : public QObject {
    Q_OBJECT

private slots:
    void theQuickCheckFindsTheDamage_data();
    void theQuickCheckFindsTheDamage();
    void aReadThatMeetsTheDamageStopsEveryLaterJob();
    void aSoundFilePassesTheCheck();
};

namespace {

const QString kPassword = QStringLiteral("abcd1234");

QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The words a person is shown: the file, that it is damaged, and what to do.
void checkWords(const DamagedDatabaseError& error, const QString& path)
{
    QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
    for (const char* part :
         {"is damaged", "writes nothing more", "good copy of the file from a backup", "synchronisation hub"})
        QVERIFY2(error.message().contains(QLatin1String(part)), qPrintable(error.message()));
}

// Runs a job that writes an account; what it threw.
std::exception_ptr writeAnAccount(AppDatabase& database)
{
    try {
        test::await(database.run([](SqlConnection& c) { return c.insert(test::accountRow(QStringLiteral("New"))); }));
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

bool isDamage(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const DamagedDatabaseError&) {
        return true;
    } catch (...) {
    }
    return false;
}

}  // namespace

void TestDamagedDatabase::theQuickCheckFindsTheDamage_data()
{
    QTest::addColumn<test::DamagedPage>("page");
    QTest::newRow("a page of the accounts table") << test::DamagedPage::Table;
    QTest::newRow("a page of one of its indexes") << test::DamagedPage::Index;
}

void TestDamagedDatabase::theQuickCheckFindsTheDamage()
{
    QFETCH(test::DamagedPage, page);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("virav.db"));
    const QString made = test::makeDamagedDatabase(path, page, kPassword);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    const QByteArray before = digest(path);

    AppDatabase database(path);
    QSignalSpy told(&database.changes(), &DatabaseChanges::fileDamaged);
    QFuture<void> checked = database.checkIntegrity();
    try {
        checked.waitForFinished();
        QFAIL("the quick check passed a damaged file");
    } catch (const DamagedDatabaseError& error) {
        checkWords(error, path);
        QCOMPARE(error.filePath(), path);
    }
    QVERIFY(database.isDamaged());
    QTRY_COMPARE(told.count(), 1);

    // Nothing more goes into the file, and it is told only once.
    QVERIFY(isDamage(writeAnAccount(database)));
    QVERIFY(isDamage(writeAnAccount(database)));
    QCoreApplication::processEvents();
    QCOMPARE(told.count(), 1);
    QCOMPARE(digest(path), before);
}

void TestDamagedDatabase::aReadThatMeetsTheDamageStopsEveryLaterJob()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("virav.db"));
    const QString made = test::makeDamagedDatabase(path, test::DamagedPage::Table, kPassword);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    const QByteArray before = digest(path);

    AppDatabase database(path);
    QSignalSpy told(&database.changes(), &DatabaseChanges::fileDamaged);
    // The file opens and its users read well: the damage lies elsewhere.
    QVERIFY(test::await(database.run([](SqlConnection& c) {
                return c.selectFirst(QStringLiteral("SELECT count(*) AS n FROM users"))->integer(u"n");
            })) > 0);
    QVERIFY(!database.isDamaged());

    QFuture<qint64> read = database.run([](SqlConnection& c) {
        qint64 names = 0;
        c.scanRows(QStringLiteral("SELECT customer_name FROM collection_accounts NOT INDEXED"), {},
                   [&names](const RowView&) { ++names; });
        return names;
    });
    try {
        read.waitForFinished();
        QFAIL("a read through the damaged page passed");
    } catch (const DamagedDatabaseError& error) {
        checkWords(error, path);
        QVERIFY2(error.detail().contains(QLatin1String("malformed")), qPrintable(error.detail()));
    }
    QTRY_COMPARE(told.count(), 1);

    // A write to a sound table is refused too, and so is a read: the file is no longer used.
    QVERIFY(isDamage(writeAnAccount(database)));
    QVERIFY_THROWS_EXCEPTION(DamagedDatabaseError, test::await(database.run([](SqlConnection& c) {
                                 return c.selectFirst(QStringLiteral("SELECT count(*) AS n FROM users"))->integer(u"n");
                             })));
    QCOMPARE(digest(path), before);
}

void TestDamagedDatabase::aSoundFilePassesTheCheck()
{
    QTemporaryDir dir;
    AppDatabase database(dir.filePath(QStringLiteral("virav.db")));
    QSignalSpy told(&database.changes(), &DatabaseChanges::fileDamaged);
    QVERIFY_THROWS_NO_EXCEPTION(test::await(database.checkIntegrity()));
    QVERIFY(!writeAnAccount(database));
    QCoreApplication::processEvents();
    QCOMPARE(told.count(), 0);
    QVERIFY(!database.isDamaged());
}

QTEST_GUILESS_MAIN(TestDamagedDatabase)
#include "tst_damaged_database.moc"
