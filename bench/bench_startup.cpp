// Times the start-up from a new process to its first window, beside two floors launched
// alternately in the same run: a bare Qt Widgets program that shows one empty window, and the same
// window showing one line of text (startup_bare_window [--text]); any real first window shows text,
// and the first text a process draws loads the font database. Each launch is a process of its own,
// as a user's would be.
//
//   bench_startup [launches]
//
// Default: 15 launches of each, after one of each to warm the caches and to create the database
// and the key. Each launch reports three moments: entering main (loading and linking its
// libraries comes before), the first paint event of its window (what this benchmark reported
// first), and the end of the paint pass that event began: the first frame, every widget drawn.
// The application opens a database in a temporary folder and logs there. Its key comes from the
// session's secure store when a session bus is there (run it inside a throwaway keyring, as
// scripts/test.sh makes one, to leave your own alone), otherwise from memory; the output says
// which. VIRAV_BENCH_MEMORY_STORE=1 forces the memory.

#include "app/app_launcher.h"
#include "app/guarded_application.h"
#include "core/platform/app_paths.h"
#include "core/security/keychain_secure_store.h"
#include "data/database/app_database.h"
#include "startup/first_paint_watch.h"
#include "support/bench_timing.h"
#include "support/memory_secure_store.h"

#include <QDir>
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
    double toMain = 0;   // from starting the process to its main: loading and linking its libraries
    double painted = 0;  // from main to the first paint event of its window
    double drawn = 0;    // from main to the end of that paint pass: the first frame
    bool ok = false;
};

Launch launch(const QString& program, const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QLatin1String(kLaunchedAtVariable),
        QString::number(
            std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count()));
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
    QByteArray output;
    while (!output.contains('\n') && child.waitForReadyRead(kChildDeadlineMs))
        output += child.readAllStandardOutput();
    if (!child.waitForFinished(kChildDeadlineMs)) {
        child.kill();
        child.waitForFinished();
    }
    const QList<QByteArray> words = output.trimmed().split(' ');
    Launch result;
    result.ok = words.size() == 4 && words[0] == "shown";
    if (result.ok) {
        result.painted = words[1].toDouble();
        result.toMain = words[2].toDouble();
        result.drawn = words[3].toDouble();
    }
    if (!result.ok)
        std::fprintf(stderr, "%s did not show its window: %s %s\n", qPrintable(program), output.constData(),
                     child.readAllStandardError().constData());
    return result;
}

// The launches of one program.
struct Series {
    std::vector<double> toMain, painted, drawn, startToPainted, startToDrawn;

    void add(const Launch& launch)
    {
        toMain.push_back(launch.toMain);
        painted.push_back(launch.painted);
        drawn.push_back(launch.drawn);
        startToPainted.push_back(launch.toMain + launch.painted);
        startToDrawn.push_back(launch.toMain + launch.drawn);
    }
};

void printRows(const char* name, const Series& series)
{
    const auto row = [name](const char* what, const std::vector<double>& samples) {
        const Stats figures = stats(samples);
        std::printf("  %-20s %-32s %9.1f %9.1f\n", name, what, figures.median, figures.max);
    };
    row("process start to main", series.toMain);
    row("main to first paint event", series.painted);
    row("main to first frame", series.drawn);
    row("process start to first paint", series.startToPainted);
    row("process start to first frame", series.startToDrawn);
}

double median(const std::vector<double>& samples)
{
    return stats(samples).median;
}

void printRatios(const char* floorName, const Series& app, const Series& floor)
{
    const double ratio = median(app.startToDrawn) / median(floor.startToDrawn);
    std::printf("\n  against the %s:\n", floorName);
    std::printf("    process start to first frame:  %.2f x (aim %.1f x)  %s\n", ratio, kAim,
                ratio <= kAim ? "ok" : "ABOVE AIM");
    std::printf("    process start to first paint:  %.2f x\n",
                median(app.startToPainted) / median(floor.startToPainted));
    std::printf("    process start to main:         %.2f x\n", median(app.toMain) / median(floor.toMain));
    std::printf("    main to first frame:           %.2f x\n", median(app.drawn) / median(floor.drawn));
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

    const QStringList textArguments{QStringLiteral("--text")};

    std::printf("start-up to the first frame, %d launches each, platform %s, key from %s\n", launches,
                qgetenv("QT_QPA_PLATFORM").isEmpty() ? "default" : qgetenv("QT_QPA_PLATFORM").constData(),
                usesKeyring() ? "the session's secure store" : "memory (no keyring wait in these figures)");
    // The first launch creates the database and the key; neither is timed.
    if (!launch(self, appArguments).ok || !launch(bare, {}).ok || !launch(bare, textArguments).ok)
        return 1;
    Series viravSeries, empty, text;
    for (int i = 0; i < launches; ++i) {
        const Launch emptyFloor = launch(bare, {});
        const Launch textFloor = launch(bare, textArguments);
        const Launch measured = launch(self, appArguments);
        if (!emptyFloor.ok || !textFloor.ok || !measured.ok)
            return 1;
        empty.add(emptyFloor);
        text.add(textFloor);
        viravSeries.add(measured);
    }
    std::printf("\n  %-20s %-32s %9s %9s\n", "ms", "", "median", "max");
    printRows("empty window", empty);
    printRows("window with text", text);
    printRows("ViRAV", viravSeries);
    printRatios("empty window", viravSeries, empty);
    printRatios("window with text", viravSeries, text);
    printStepTimes(dir.filePath(QStringLiteral("local/ViRAV/startup_error.log")));
    return 0;
}
