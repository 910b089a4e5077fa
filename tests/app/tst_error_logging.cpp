/*
 * Checks that an exception thrown from an event handler, whether the event is sent or posted, ends
 * up in the start-up log while the test goes on, and that the installed message handler logs
 * critical messages but not warnings. init points LOCALAPPDATA at a fresh temporary directory for
 * each test and cleanup undoes it, so the log each test reads holds only its own entries.
 */
#include "app/error_logging.h"
#include "app/guarded_application.h"
#include "app/startup_log.h"
#include "scoped_environment.h"
#include "startup_log_reader.h"

#include <QEvent>
#include <QTemporaryDir>
#include <QTest>

using namespace virav;

namespace {

// Throws from its event handler, as a faulty slot or paint routine would.
class ThrowingObject : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("handler broke");
        return QObject::event(event);
    }
};

}  // namespace

class TestErrorLogging : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void anExceptionInAnEventHandlerIsLoggedAndTheAppGoesOn();
    void criticalMessagesAreLoggedWarningsAreNot();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<test::ScopedEnvironment> environment_;
};

void TestErrorLogging::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    environment_ = std::make_unique<test::ScopedEnvironment>(
        std::initializer_list<test::ScopedEnvironment::Entry>{{"LOCALAPPDATA", dir_->path()}});
}

void TestErrorLogging::cleanup()
{
    // The environment is restored before its directory is removed, the reverse of the order in
    // which init set them up.
    environment_.reset();
    dir_.reset();
}

void TestErrorLogging::anExceptionInAnEventHandlerIsLoggedAndTheAppGoesOn()
{
    ThrowingObject target;
    QEvent direct(QEvent::User);
    // The throw is expected to be caught inside notify, so sendEvent reports the event as
    // unhandled with false instead of the exception leaving this call.
    QCOMPARE(QCoreApplication::sendEvent(&target, &direct), false);

    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));  // the queue takes ownership
    QCoreApplication::processEvents();

    const QStringList messages = test::startupLogMessages(startup::logPath());
    // Two identical entries: one for the sent event and one for the posted event.
    QCOMPARE(test::firstLines(messages), (QStringList{"QApplication::notify: std::runtime_error: handler broke",
                                                      "QApplication::notify: std::runtime_error: handler broke"}));
#if __has_include(<execinfo.h>)
    QVERIFY2(messages.first().count(QLatin1Char('\n')) >= 2, "the entry carries the stack trace");
#endif
}

void TestErrorLogging::criticalMessagesAreLoggedWarningsAreNot()
{
    // QTest routes messages through its own handler; ours replaces it for this test only.
    const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
    startup::installErrorLogging();
    qWarning("only a warning");
    qCritical("the toolkit complains");
    qInstallMessageHandler(testHandler);

    QCOMPARE(test::firstLines(test::startupLogMessages(startup::logPath())),
             QStringList{"QtCriticalMsg: the toolkit complains"});
}

int main(int argc, char** argv)
{
    // GuardedApplication instead of QTEST_MAIN, so that every event in these tests passes through
    // its notify.
    GuardedApplication app(argc, argv);
    TestErrorLogging test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_error_logging.moc"
