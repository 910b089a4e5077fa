// Times the start-up from a new process to the first paint of its first window, beside the floor:
// a bare Qt Widgets program that shows one empty window (startup_bare_window), launched
// alternately in the same run. Each launch is a process of its own, as a user's would be.
//
//   bench_startup [launches]
//
// Default: 15 launches of each, after one of each to warm the caches and to create the database
// and the key. The application opens a database in a temporary folder and logs there. Its key
// comes from the session's secure store when a session bus is there (run it inside a throwaway
// keyring, as scripts/test.sh makes one, to leave your own alone), otherwise from memory; the
// output says which. VIRAV_BENCH_MEMORY_STORE=1 forces the memory.

#include "app/app_launcher.h"
#include "app/guarded_application.h"
#include "core/platform/app_paths.h"
#include "core/security/keychain_secure_store.h"
#include "data/database/app_database.h"
#include "support/bench_timing.h"
#include "support/memory_secure_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QPromise>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr double kAim = 1.5;
constexpr int kChildDeadlineMs = 60'000;

// ---------------------------------------------------------------- child process

bool usesKeyring()
{
    return qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") &&
           !qEnvironmentVariableIsSet("VIRAV_BENCH_MEMORY_STORE");
}

// Prints "shown <ms since main>" at the first paint of the watched window and quits.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(SteadyClock::time_point start) : start_(start) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            std::printf("shown %.2f\n", millisecondsSince(start_));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    SteadyClock::time_point start_;
    bool done_ = false;
};

int appChild(int argc, char** argv, SteadyClock::time_point start)
{
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(platform::kApplicationName));
    const QString databasePath = QApplication::arguments().value(2);
    KeychainSecureStore keyring;
    MemorySecureStore memory;
    SecureStore& store = usesKeyring() ? static_cast<SecureStore&>(keyring) : memory;
    FirstPaintWatch watch(start);
    AppLauncher launcher(store, {.makeDatabase = [databasePath] { return std::make_shared<AppDatabase>(databasePath); },
                                 .seedPassword = [] { return std::optional<QString>(QStringLiteral("bench123")); }});
    QObject::connect(&launcher, &AppLauncher::mounted, &launcher, [&launcher, &watch, start] {
        if (launcher.failed()) {
            std::printf("failed\n");
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(2); });
            return;
        }
        launcher.window()->installEventFilter(&watch);
        if (qEnvironmentVariableIsSet("VIRAV_BENCH_TRACE"))
            std::fprintf(stderr, "mounted %.2f\n", millisecondsSince(start));
    });
    if (qEnvironmentVariableIsSet("VIRAV_BENCH_TRACE"))
        std::fprintf(stderr, "application made %.2f\n", millisecondsSince(start));
    launcher.start();
    return QApplication::exec();
}

// ---------------------------------------------------------------- parent

struct Launch {
    double wall = 0;    // from starting the process to its line
    double inside = 0;  // from entering main to the first paint, as the child measured it
    bool ok = false;
};

Launch launch(const QString& program, const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    Launch result;
    QByteArray output;
    while (!output.contains('\n') && child.waitForReadyRead(kChildDeadlineMs))
        output += child.readAllStandardOutput();
    result.wall = double(clock.nsecsElapsed()) / 1e6;
    if (!child.waitForFinished(kChildDeadlineMs)) {
        child.kill();
        child.waitForFinished();
    }
    const QList<QByteArray> words = output.trimmed().split(' ');
    result.ok = words.size() == 2 && words[0] == "shown";
    result.inside = result.ok ? words[1].toDouble() : 0;
    if (!result.ok)
        std::fprintf(stderr, "%s did not show its window: %s %s\n", qPrintable(program), output.constData(),
                     child.readAllStandardError().constData());
    return result;
}

// The time of each entry of the last launch in the start-up log, from its launch entry.
void printStepTimes(const QString& logFile)
{
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const qsizetype last = lines.lastIndexOf(QRegularExpression(QStringLiteral(".*=== launch ===.*")));
    if (last < 0)
        return;
    static const QRegularExpression entry(QStringLiteral("^\\[[0-9-]+T([0-9]+):([0-9]+):([0-9.]+)\\] (.*)$"));
    std::optional<double> first;
    std::printf("\nthe last launch's start-up log, ms after its launch entry:\n");
    for (qsizetype i = last; i < lines.size(); ++i) {
        const auto match = entry.match(lines[i]);
        if (!match.hasMatch())
            continue;
        const double at =
            (match.captured(1).toDouble() * 3600 + match.captured(2).toDouble() * 60 + match.captured(3).toDouble()) *
            1000;
        if (!first)
            first = at;
        std::printf("  %8.1f  %s\n", at - *first, qPrintable(match.captured(4)));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const auto start = SteadyClock::now();
    if (argc > 2 && QByteArray(argv[1]) == "--app")
        return appChild(argc, argv, start);

    QCoreApplication app(argc, argv);
    const int launches = std::max(1, QCoreApplication::arguments().value(1, QStringLiteral("15")).toInt());
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("LOCALAPPDATA", QFile::encodeName(dir.filePath(QStringLiteral("local"))));
    const QString self = QCoreApplication::applicationFilePath();
    const QString bare = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("startup_bare_window"));
    const QStringList appArguments{QStringLiteral("--app"), dir.filePath(QStringLiteral("virav.db"))};

    std::printf("start-up to the first paint, %d launches each, platform %s, key from %s\n", launches,
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "default" : qgetenv("QT_QPA_PLATFORM").constData(),
                usesKeyring() ? "the session's secure store" : "memory (no keyring wait in these figures)");
    // The first launch creates the database and the key; neither is timed.
    if (!launch(self, appArguments).ok || !launch(bare, {}).ok)
        return 1;
    std::vector<double> appWall, appInside, bareWall, bareInside;
    for (int i = 0; i < launches; ++i) {
        const Launch floor = launch(bare, {});
        const Launch measured = launch(self, appArguments);
        if (!floor.ok || !measured.ok)
            return 1;
        bareWall.push_back(floor.wall);
        bareInside.push_back(floor.inside);
        appWall.push_back(measured.wall);
        appInside.push_back(measured.inside);
    }
    const Stats bareW = stats(bareWall), bareI = stats(bareInside), appW = stats(appWall), appI = stats(appInside);
    std::printf("\n  %-44s %9s %9s\n", "ms (median, max)", "median", "max");
    std::printf("  %-44s %9.1f %9.1f\n", "floor: bare window, process start to paint", bareW.median, bareW.max);
    std::printf("  %-44s %9.1f %9.1f\n", "floor: bare window, main to paint", bareI.median, bareI.max);
    std::printf("  %-44s %9.1f %9.1f\n", "ViRAV, process start to paint", appW.median, appW.max);
    std::printf("  %-44s %9.1f %9.1f\n", "ViRAV, main to paint", appI.median, appI.max);
    const double ratio = appW.median / bareW.median;
    std::printf("\n  process start to paint: %.2f x the floor (aim %.1f x)  %s\n", ratio, kAim,
                ratio <= kAim ? "ok" : "ABOVE AIM");
    std::printf("  main to paint:          %.2f x the floor\n", appI.median / bareI.median);
    printStepTimes(dir.filePath(QStringLiteral("local/ViRAV/startup_error.log")));
    return 0;
}
