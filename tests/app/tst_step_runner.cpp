/*
 * Tests the startup step runner by giving it steps whose futures come from a QPromise the test
 * holds, then checking the returned future and the startup log. Each test builds a Fixture, which
 * points LOCALAPPDATA at a temporary directory so that startup::logPath() resolves there and log()
 * reads back only this test's lines. The cases cover a step that finishes in time, a failed
 * future, an operation that throws before returning one, a time-out, and the optional long-work
 * check that can push a time-out back. After a time-out the promise is finished late to show that
 * its completion adds nothing to the log.
 */
#include "app/step_runner.h"
#include "scoped_environment.h"
#include "startup_log_reader.h"
#include "support/ui_await.h"

#include <QTemporaryDir>
#include <QTest>

using namespace virav;
using namespace std::chrono_literals;

namespace {

// Members are built in declaration order. The environment needs dir.path(), and the runner needs
// &context, so moving a member above the one it uses would hand it an unbuilt object.
struct Fixture {
    explicit Fixture(std::chrono::milliseconds timeout = 10s, std::chrono::milliseconds longWorkLimit = 10s)
        : runner(&context, timeout, longWorkLimit)
    {}

    QTemporaryDir dir;
    test::ScopedEnvironment environment{{"LOCALAPPDATA", dir.path()}};
    QObject context;
    startup::StepRunner runner;

    QStringList log() const { return test::startupLogMessages(startup::logPath()); }
};

// waitForFinished rethrows an exception that was stored in the future. This returns that
// exception, or a null pointer when the future ended without one, so a test can inspect the
// failure's type and message.
template <class T>
std::exception_ptr failureOf(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

}  // namespace

class TestStepRunner : public QObject {
    Q_OBJECT

private slots:
    void aStepInTimeIsLoggedAndGivesItsResult();
    void aFailureReachesTheCallerUnchanged();
    void anOperationThatThrowsAtOnceFailsTheStep();
    void aSlowStepTimesOutAndItsLateResultIsDropped();
    void aStepAtLongWorkOutlastsItsTimeout();
    void aStepTimesOutOnceItsLongWorkIsOver_data();
    void aStepTimesOutOnceItsLongWorkIsOver();
};

void TestStepRunner::aStepInTimeIsLoggedAndGivesItsResult()
{
    Fixture f;
    QPromise<QString> promise;
    promise.start();
    // BEGIN is logged when the step starts, before the promise has any result.
    auto result = f.runner.step<QString>(QStringLiteral("key"), [&] { return promise.future(); });
    QCOMPARE(f.log(), QStringList{"BEGIN key"});

    promise.addResult(QStringLiteral("the key"));
    promise.finish();
    // QTRY_VERIFY keeps polling while it processes events, until the result future reports
    // finished.
    QTRY_VERIFY(result.isFinished());
    QCOMPARE(result.result(), QStringLiteral("the key"));
    QCOMPARE(f.log(), (QStringList{"BEGIN key", "END key"}));
}

void TestStepRunner::aFailureReachesTheCallerUnchanged()
{
    Fixture f;
    auto result = f.runner.step<void>(QStringLiteral("seed-auth"), [] {
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::invalid_argument("no seed password")));
    });
    QTRY_VERIFY(result.isFinished());
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, result.waitForFinished());
    // A failed step logs no END line.
    QCOMPARE(f.log(), QStringList{"BEGIN seed-auth"});
}

void TestStepRunner::anOperationThatThrowsAtOnceFailsTheStep()
{
    Fixture f;
    auto result = f.runner.step<void>(QStringLiteral("seed-roles"),
                                      []() -> QFuture<void> { throw std::runtime_error("could not start"); });
    // A plain QVERIFY is enough here because the future is already finished when step returns.
    QVERIFY(result.isFinished());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, result.waitForFinished());
    QCOMPARE(f.log(), QStringList{"BEGIN seed-roles"});
}

void TestStepRunner::aSlowStepTimesOutAndItsLateResultIsDropped()
{
    Fixture f(100ms);
    QPromise<void> promise;
    promise.start();
    auto result = f.runner.step<void>(QStringLiteral("seed-expenses"), [&] { return promise.future(); });
    QTRY_VERIFY(result.isFinished());

    const std::exception_ptr failure = failureOf(result);
    QVERIFY(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const startup::StepTimeoutError& error) {
        QCOMPARE(error.message(), QStringLiteral("Startup step \"seed-expenses\" timed out after 100ms"));
    }

    promise.finish();
    // Without this, the late continuation might run after the log is read, and the check below
    // would prove nothing.
    test::settle();  // serves the late completion's continuation, which must not log
    QCOMPARE(f.log(), QStringList{"BEGIN seed-expenses"});
}

void TestStepRunner::aStepAtLongWorkOutlastsItsTimeout()
{
    Fixture f(100ms);
    QPromise<void> promise;
    promise.start();
    int checks = 0;
    // The third argument is the long-work check. While it returns true at each time-out, the step
    // keeps waiting. The expected log shows one WAIT line even though the check runs three or more
    // times.
    auto result = f.runner.step<void>(
        QStringLiteral("seed-auth"), [&] { return promise.future(); },
        [&] {
            ++checks;
            return true;
        });
    // Three time-outs pass while the work goes on.
    QTRY_VERIFY(checks >= 3);
    QVERIFY(!result.isFinished());

    promise.finish();
    QTRY_VERIFY(result.isFinished());
    QVERIFY(!failureOf(result));
    QCOMPARE(f.log(), (QStringList{"BEGIN seed-auth", "WAIT seed-auth (still at work after 100ms)", "END seed-auth"}));
}

void TestStepRunner::aStepTimesOutOnceItsLongWorkIsOver_data()
{
    QTest::addColumn<int>("busyChecks");  // how many checks find the step still at long work
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("log");
    const QStringList waited{"BEGIN seed-auth", "WAIT seed-auth (still at work after 100ms)"};
    // Timeout 100ms in every row. With busyChecks 0, the first check at 100ms is false, so the
    // step fails at once and logs no WAIT. With busyChecks 2, the checks at 100ms and 200ms are
    // true and the one at 300ms is false. With a 250ms limit, the checks at 100ms and 200ms fall
    // within the limit, but 300ms is past it, so the step fails there even though the check still
    // returns true.
    QTest::newRow("never at long work") << 0 << 10'000 << "Startup step \"seed-auth\" timed out after 100ms"
                                        << QStringList{"BEGIN seed-auth"};
    QTest::newRow("long work ends, the step does not")
        << 2 << 10'000 << "Startup step \"seed-auth\" timed out after 300ms" << waited;
    QTest::newRow("long work past the limit")
        << 1'000'000 << 250 << "Startup step \"seed-auth\" timed out after 300ms" << waited;
}

void TestStepRunner::aStepTimesOutOnceItsLongWorkIsOver()
{
    QFETCH(int, busyChecks);
    QFETCH(int, limitMs);
    QFETCH(QString, message);
    QFETCH(QStringList, log);
    Fixture f(100ms, std::chrono::milliseconds(limitMs));
    QPromise<void> promise;
    promise.start();
    int checks = 0;
    auto result = f.runner.step<void>(
        QStringLiteral("seed-auth"), [&] { return promise.future(); }, [&] { return checks++ < busyChecks; });
    QTRY_VERIFY(result.isFinished());
    const std::exception_ptr failure = failureOf(result);
    QVERIFY(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const startup::StepTimeoutError& error) {
        QCOMPARE(error.message(), message);
    }
    promise.finish();
    test::settle();
    QCOMPARE(f.log(), log);
}

QTEST_GUILESS_MAIN(TestStepRunner)
#include "tst_step_runner.moc"
