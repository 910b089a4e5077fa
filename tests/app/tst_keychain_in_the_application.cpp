#include "app/app_launcher.h"
#include "core/security/keychain_secure_store.h"
#include "core/state/hand_over.h"
#include "data/database/app_database.h"
#include "scoped_environment.h"
#include "support/secret_service.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

using namespace virav;

// The real secure store driven from the threads the application uses: the start-up reads the
// database key while the window is built, then the screens read, write and remove their secrets
// from the UI thread, their continuations bound to a widget. Needs an unlocked Secret Service
// (scripts/test.sh makes a throwaway one); skips without it.
class TestKeychainInTheApplication : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theStartupReadThenTwentyRoundsFromTheUiThread();

private:
    QString unavailable_;
};

namespace {

constexpr int kOperationTimeoutMs = 20000;
constexpr int kRounds = 20;

// Waits for the future; false when it has not finished in time.
template <class T>
bool settles(const QFuture<T>& future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, kOperationTimeoutMs);
}

// What a continuation bound to a UI object saw: whether it ran on the UI thread, and the value.
template <class T>
struct Seen {
    bool onUiThread = false;
    T value{};
};

}  // namespace

void TestKeychainInTheApplication::initTestCase()
{
    unavailable_ = test::secretServiceUnavailableReason();
}

void TestKeychainInTheApplication::theStartupReadThenTwentyRoundsFromTheUiThread()
{
    if (!unavailable_.isEmpty())
        QSKIP(qPrintable(unavailable_));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    test::ScopedEnvironment environment{{"LOCALAPPDATA", dir.path()}};
    KeychainSecureStore store;
    // The launcher stays for the whole test, as it does for the whole run of the application.
    AppLauncher launcher(store, {.makeDatabase = [path = dir.filePath(QStringLiteral(
                                                      "virav.db"))] { return std::make_shared<AppDatabase>(path); },
                                 .seedPassword = [] { return std::optional<QString>(QStringLiteral("abcd1234")); }});
    launcher.start();
    QTRY_VERIFY_WITH_TIMEOUT(launcher.window(), kOperationTimeoutMs);
    QVERIFY(!launcher.failed());

    QWidget* const page = launcher.window();
    QThread* const uiThread = QApplication::instance()->thread();
    for (int round = 0; round < kRounds; ++round) {
        const QString key = QStringLiteral("virav_test_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString text = QStringLiteral("secret %1 ✓").arg(round);

        QFuture<bool> written =
            handOver(store.write(key, text)).then(page, [uiThread] { return QThread::currentThread() == uiThread; });
        QVERIFY(settles(written));
        QVERIFY2(written.result(), "a write's continuation ran off the UI thread");

        QFuture<Seen<std::optional<QString>>> read =
            handOver(store.read(key)).then(page, [uiThread](const std::optional<QString>& stored) {
                return Seen<std::optional<QString>>{QThread::currentThread() == uiThread, stored};
            });
        QVERIFY(settles(read));
        QVERIFY2(read.result().onUiThread, "a read's continuation ran off the UI thread");
        QCOMPARE(read.result().value, std::optional<QString>(text));

        QFuture<bool> removed =
            handOver(store.remove(key)).then(page, [uiThread] { return QThread::currentThread() == uiThread; });
        QVERIFY(settles(removed));
        QVERIFY2(removed.result(), "a removal's continuation ran off the UI thread");

        auto gone = store.read(key);
        QVERIFY(settles(gone));
        QCOMPARE(gone.result(), std::nullopt);
    }
}

QTEST_MAIN(TestKeychainInTheApplication)
#include "tst_keychain_in_the_application.moc"
