#include "app/app_launcher.h"
#include "app/guarded_application.h"
#include "core/platform/app_paths.h"
#include "core/security/keychain_secure_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

using namespace virav;
using namespace std::chrono_literals;

// The process ends when its window closes, also when the desktop keyring never answers (its unlock
// prompt waits for a person who is not there). The application runs in a child process, in a
// private D-Bus session whose Secret Service takes every call and answers none: its start-up key
// step gives up, the error page shows and is closed, and the child must be gone within seconds.
class TestExitWithSilentKeyring : public QObject {
    Q_OBJECT

private slots:
    void processEndsSoonAfterItsWindowCloses();
};

namespace {

const char* const kChildMarker = "VIRAV_TST_SILENT_KEYRING_CHILD";
const QByteArray kClosingLine = "closing the window";
const QByteArray kErrorPageLine = "error page:";

// From the window's close to the end of the process, with the allowance the store gives the jobs
// under way and the thread, and room for a loaded machine.
constexpr qint64 kExitLimitMs = 10'000;
// Far beyond anything the child should take: then it is killed.
constexpr int kChildLimitMs = 90'000;

void say(const QByteArray& line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// The application as main() runs it, with a key step that gives up after a second and a half
// instead of twenty: once its page is up, the window closes.
int runTheApplication(int argc, char* argv[])
{
    GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QLatin1String(platform::kApplicationName));
    KeychainSecureStore store;
    AppLauncher launcher(store, {.seedPassword = [] { return std::optional<QString>(QStringLiteral("abcd1234")); },
                                 .stepTimeouts = {{QStringLiteral("key"), 1500ms}}});
    QObject::connect(&launcher, &AppLauncher::mounted, &launcher, [&launcher] {
        QStringList texts;
        for (const QLabel* label : launcher.window()->findChildren<QLabel*>())
            texts << label->text();
        say((launcher.failed() ? kErrorPageLine : QByteArray("root page:")) + texts.join(QLatin1Char(' ')).toUtf8());
        QTimer::singleShot(0, launcher.window(), [&launcher] {
            say(kClosingLine);
            launcher.window()->close();
        });
    });
    launcher.start();
    return QApplication::exec();
}

}  // namespace

void TestExitWithSilentKeyring::processEndsSoonAfterItsWindowCloses()
{
#if !defined(Q_OS_UNIX) || !defined(VIRAV_SILENT_SECRET_SERVICE)
    QSKIP("needs D-Bus and the silent Secret Service stand-in");
#else
    const QString sessionRunner = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (sessionRunner.isEmpty())
        QSKIP("dbus-run-session is not installed");
    QTemporaryDir home;
    QVERIFY(home.isValid());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChildMarker), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("LOCALAPPDATA"), home.filePath(QStringLiteral("log")));
    // The child's own bus only: neither the session's keyring nor a systemd user bus.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // A process group of its own, so that a child that hangs is killed with its bus and service.
    child.setChildProcessModifier([] { ::setsid(); });
    child.start(sessionRunner, {QStringLiteral("--"), QStringLiteral(VIRAV_SILENT_SECRET_SERVICE),
                                QCoreApplication::applicationFilePath()});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    const auto killGroup = qScopeGuard([&child] {
        if (child.state() != QProcess::NotRunning) {
            ::kill(-pid_t(child.processId()), SIGKILL);
            child.waitForFinished(5000);
        }
    });

    QElapsedTimer sinceStart;
    sinceStart.start();
    QByteArray output;
    std::optional<QElapsedTimer> sinceClosing;
    while (!sinceClosing && child.state() != QProcess::NotRunning && sinceStart.elapsed() < kChildLimitMs) {
        child.waitForReadyRead(200);
        output += child.readAllStandardOutput();
        if (output.contains(kClosingLine)) {
            sinceClosing.emplace();
            sinceClosing->start();
        }
    }
    QVERIFY2(sinceClosing, output + child.readAllStandardError());
    QVERIFY2(output.contains(kErrorPageLine) && output.contains("keyring"), output);

    const bool ended = child.waitForFinished(int(std::max<qint64>(1, kExitLimitMs - sinceClosing->elapsed())));
    const qint64 exitMs = sinceClosing->elapsed();
    QVERIFY2(ended, qPrintable(QStringLiteral("the process still runs %1 ms after its window closed").arg(exitMs)));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             child.readAllStandardError().constData());
    qInfo("the process ended %lld ms after its window closed", exitMs);
#endif
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(kChildMarker))
        return runTheApplication(argc, argv);
    QCoreApplication application(argc, argv);
    TestExitWithSilentKeyring test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exit_with_silent_keyring.moc"
