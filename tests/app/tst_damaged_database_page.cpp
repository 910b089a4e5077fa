#include "app/app_launcher.h"
#include "app/startup_error_page.h"
#include "data/database/app_database.h"
#include "scoped_environment.h"
#include "support/damaged_database_file.h"
#include "support/memory_secure_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace virav;

// A file damaged in a page that the start-up does not read opens, and the sign-in page shows; the
// quick check that follows finds the damage, and the window gives way to a page that says the file
// is damaged, where it is and what to do. Nothing is written into the file meanwhile.
class TestDamagedDatabasePage : public QObject {
    Q_OBJECT

private slots:
    void theQuickCheckAfterStartUpNamesTheFile_data();
    void theQuickCheckAfterStartUpNamesTheFile();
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

}  // namespace

void TestDamagedDatabasePage::theQuickCheckAfterStartUpNamesTheFile_data()
{
    QTest::addColumn<test::DamagedPage>("page");
    QTest::newRow("a page of the accounts table") << test::DamagedPage::Table;
    QTest::newRow("a page of one of its indexes") << test::DamagedPage::Index;
}

void TestDamagedDatabasePage::theQuickCheckAfterStartUpNamesTheFile()
{
    QFETCH(test::DamagedPage, page);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    test::ScopedEnvironment environment{{"LOCALAPPDATA", dir.path()}};
    const QString path = dir.filePath(QStringLiteral("virav.db"));
    const QString made = test::makeAccountsDatabase(path, kPassword);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    const StartupSequence::Options options{.makeDatabase = [path] { return std::make_shared<AppDatabase>(path); },
                                           .seedPassword = [] { return std::optional<QString>(kPassword); }};
    test::MemorySecureStore store;
    {
        // A first start on the sound file, which seeds what a start seeds: the start that follows
        // the damage then has nothing to write.
        AppLauncher first(store, options);
        first.start();
        QTRY_VERIFY_WITH_TIMEOUT(first.window(), 30000);
        QVERIFY(!first.failed());
    }
    const QString damaged = test::damagePage(path, page);
    QVERIFY2(damaged.isEmpty(), qPrintable(damaged));
    const QByteArray before = digest(path);

    AppLauncher launcher(store, options);
    launcher.start();
    // The window comes up first; the check that follows finds the damage.
    QTRY_VERIFY_WITH_TIMEOUT(launcher.window(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(launcher.failed(), 30000);

    auto* shown = qobject_cast<StartupErrorPage*>(launcher.window());
    QVERIFY(shown);
    QCOMPARE(shown->findChild<QLabel*>(QStringLiteral("startupErrorHeadline"))->text(),
             QStringLiteral("ViRAV stopped: its database file is damaged"));
    const QString explanation = shown->failure().explanation;
    for (const QString& part :
         {QDir::toNativeSeparators(path), QStringLiteral("is damaged"),
          QStringLiteral("good copy of the file from a backup"), QStringLiteral("synchronisation hub")})
        QVERIFY2(explanation.contains(part), qPrintable(explanation));
    QCOMPARE(shown->findChild<QLabel*>(QStringLiteral("startupErrorExplanation"))->text(), explanation);
    QCOMPARE(digest(path), before);
}

QTEST_MAIN(TestDamagedDatabasePage)
#include "tst_damaged_database_page.moc"
