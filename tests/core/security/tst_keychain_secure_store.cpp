/*
 * Exercises KeychainSecureStore's asynchronous write, read and remove against a live Secret
 * Service. It checks that text round-trips, that missing and removed entries read as an empty
 * optional, and that an unreachable store makes each operation throw SecureStoreError.
 * initTestCase decides once whether the service can be used, and each test that needs it skips
 * with that reason. cleanup removes every key that newKey handed out, so a run leaves no entries
 * behind. The unreachable case re-launches this same binary with a marker variable and no bus,
 * then looks for a pass line in the child's output.
 */
#include "core/security/keychain_secure_store.h"
#include "core/security/security_errors.h"
#include "support/secret_service.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace virav;

// Runs against the real Secret Service. scripts/test.sh provides a private D-Bus session with an
// unlocked gnome-keyring; elsewhere the tests that need the service skip.
class TestKeychainSecureStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void writtenTextReadsBack_data();
    void writtenTextReadsBack();
    void missingEntryReadsAsAbsent();
    void writeReplacesTheText();
    void removedEntryReadsAsAbsent();
    void unreachableStoreIsAnError();

private:
    // Returns a key no other run will use and records it, so cleanup deletes it even when the test
    // stops halfway.
    QString newKey();

    // One store is shared by every test in the process; in the re-launched child it has no bus to
    // reach.
    KeychainSecureStore store_;
    // Keys handed out since the last cleanup, including ones never written. Removing an absent
    // entry still succeeds, as removedEntryReadsAsAbsent checks, so cleanup can remove them all.
    QStringList keysWritten_;
    // Empty when the service can be used; otherwise it holds the message that
    // REQUIRE_SECRET_SERVICE passes to QSKIP.
    QString unavailable_;
};

namespace {

// Upper bound for one asynchronous store call to finish; the child process as a whole is allowed
// four times this.
constexpr int operationTimeoutMs = 20000;
// Environment variable that marks the re-launched child. It switches initTestCase to its skip
// message and unreachableStoreIsAnError to its in-child branch.
const char* const childMarker = "VIRAV_TST_KEYCHAIN_WITHOUT_BUS";

// Spins the event loop until the future finishes, returning false on timeout. It never calls
// result(), so an exception stored in the future is left for the caller to observe.
template <class T>
bool settles(const QFuture<T>& future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, operationTimeoutMs);
}

}  // namespace

// The do/while makes the macro act as one statement. QSKIP returns from the calling function, so
// the macro must sit directly in a test body.
#define REQUIRE_SECRET_SERVICE()                                                                                       \
    do {                                                                                                               \
        if (!unavailable_.isEmpty())                                                                                   \
            QSKIP(qPrintable(unavailable_));                                                                           \
    } while (false)

void TestKeychainSecureStore::initTestCase()
{
    // In the child, the service is not probed at all: any test that needs it skips, and only
    // unreachableStoreIsAnError is asked to run there.
    if (!qEnvironmentVariableIsSet(childMarker))
        unavailable_ = test::secretServiceUnavailableReason();
    else
        unavailable_ = QStringLiteral("the child process has no session bus on purpose");
}

void TestKeychainSecureStore::cleanup()
{
    // std::as_const keeps the range-for from detaching the list. A removal that does not settle
    // fails the test that just ran.
    for (const QString& key : std::as_const(keysWritten_)) {
        QFuture<void> removed = store_.remove(key);
        QVERIFY(settles(removed));
    }
    // Cleared so that the next test's cleanup touches only its own keys.
    keysWritten_.clear();
}

QString TestKeychainSecureStore::newKey()
{
    // The UUID without braces keeps each key unique across runs, and the prefix marks it as a test
    // entry.
    keysWritten_ << QStringLiteral("virav_test_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return keysWritten_.constLast();
}

void TestKeychainSecureStore::writtenTextReadsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("key text") << QStringLiteral("q0Zb3_x-Yk2WvN8tL5rP1sD7fH9jK4mC6gE2aB0uT3o");
    QTest::newRow("multi-byte") << QStringLiteral("Grüße € 😀 ✓");
    // An empty secret must read back as an optional holding an empty string, not as nullopt, so
    // the store has to tell present-and-empty from absent.
    QTest::newRow("empty: present, not absent") << QStringLiteral("");
}

void TestKeychainSecureStore::writtenTextReadsBack()
{
    REQUIRE_SECRET_SERVICE();
    QFETCH(QString, text);
    const QString key = newKey();

    QFuture<void> written = store_.write(key, text);
    QVERIFY(settles(written));
    // settles only shows completion; waitForFinished rethrows any exception stored in the future,
    // which is what proves the write succeeded.
    QVERIFY_THROWS_NO_EXCEPTION(written.waitForFinished());

    QFuture<std::optional<QString>> read = store_.read(key);
    QVERIFY(settles(read));
    // result() would rethrow a failed read here, so an error cannot pass as a matching value.
    QCOMPARE(read.result(), std::optional<QString>(text));
}

void TestKeychainSecureStore::missingEntryReadsAsAbsent()
{
    REQUIRE_SECRET_SERVICE();
    // The key is fresh and never written, so no entry can exist under it.
    QFuture<std::optional<QString>> read = store_.read(newKey());
    QVERIFY(settles(read));
    // nullopt means the store was reached and held nothing; failures must throw instead, as the
    // unreachable case checks.
    QCOMPARE(read.result(), std::nullopt);
}

void TestKeychainSecureStore::writeReplacesTheText()
{
    REQUIRE_SECRET_SERVICE();
    const QString key = newKey();
    QFuture<void> first = store_.write(key, QStringLiteral("first"));
    QVERIFY(settles(first));
    QFuture<void> second = store_.write(key, QStringLiteral("second"));
    QVERIFY(settles(second));
    // The first write only has to settle so the two writes do not overlap; the second's outcome is
    // the one that matters.
    QVERIFY_THROWS_NO_EXCEPTION(second.waitForFinished());

    QFuture<std::optional<QString>> read = store_.read(key);
    QVERIFY(settles(read));
    QCOMPARE(read.result(), std::optional<QString>(QStringLiteral("second")));
}

void TestKeychainSecureStore::removedEntryReadsAsAbsent()
{
    REQUIRE_SECRET_SERVICE();
    const QString key = newKey();
    QFuture<void> written = store_.write(key, QStringLiteral("to be removed"));
    QVERIFY(settles(written));

    for (int round = 0; round < 2; ++round) {  // the second removal finds nothing and still succeeds
        QFuture<void> removed = store_.remove(key);
        QVERIFY(settles(removed));
        // The second round removes an entry that is no longer there and must still finish without
        // an exception.
        QVERIFY_THROWS_NO_EXCEPTION(removed.waitForFinished());
    }
    QFuture<std::optional<QString>> read = store_.read(key);
    QVERIFY(settles(read));
    QCOMPARE(read.result(), std::nullopt);
}

// Without any reachable store every operation must fail: a read must not pass for a missing
// entry (the caller would make a new key and lose the old one), and nothing may fall back to
// plaintext. The check runs in a child process that has no way to a session bus.
void TestKeychainSecureStore::unreachableStoreIsAnError()
{
    // Parent branch: it drops the session-bus and display variables, points XDG_RUNTIME_DIR at an
    // empty temporary folder, sets the marker, and runs only this function in a copy of the
    // binary.
    if (!qEnvironmentVariableIsSet(childMarker)) {
        QTemporaryDir runtimeDir;
        QVERIFY(runtimeDir.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QLatin1String(name));
        // An empty runtime folder hides a systemd user bus at $XDG_RUNTIME_DIR/bus.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
        environment.insert(QLatin1String(childMarker), QStringLiteral("1"));

        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Naming the slot makes QTest in the child run just this function, after its own
        // initTestCase.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("unreachableStoreIsAnError")});
        QVERIFY(child.waitForFinished(4 * operationTimeoutMs));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
        // Requiring the PASS line as well rules out a child that exited 0 after skipping the
        // function.
        QVERIFY2(output.contains(QLatin1String("PASS   : TestKeychainSecureStore::unreachableStoreIsAnError()")),
                 qPrintable(output));
        return;
    }

    // A fixed key is enough, since nothing can be written in the child.
    const QString key = QStringLiteral("virav_test_unreachable");
    QFuture<std::optional<QString>> read = store_.read(key);
    QVERIFY(settles(read));
    // The read must throw rather than yield nullopt, so a caller never mistakes an unreachable
    // store for a missing entry.
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, read.result());

    QFuture<void> written = store_.write(key, QStringLiteral("secret"));
    QVERIFY(settles(written));
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, written.waitForFinished());

    QFuture<void> removed = store_.remove(key);
    QVERIFY(settles(removed));
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, removed.waitForFinished());
}

QTEST_GUILESS_MAIN(TestKeychainSecureStore)
#include "tst_keychain_secure_store.moc"
