/*
 * Tests the startup log from three sides: the text of one entry built by startup::logEntry, the
 * folder startup::logPath picks from a LogEnvironment or from the real variables, and what
 * startup::logStartup does on disk. The disk tests steer the path through LOCALAPPDATA with a
 * ScopedEnvironment that restores the variable when it leaves scope. They read the entries back
 * with test::startupLogMessages. On Unix, further rows prepare a log place that someone else could
 * control, and check that logStartup returns false and leaves the target file as it was.
 */
#include "app/startup_log.h"
#include "scoped_environment.h"
#include "startup_log_reader.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace virav;
using namespace std::chrono;
using test::ScopedEnvironment;

namespace {

// Turns the QDateTime's whole seconds since the epoch into a system_clock point and adds the row's
// microseconds, so each row sets the fraction exactly.
system_clock::time_point localTime(const QDateTime& time, microseconds extra)
{
    return system_clock::time_point(seconds(time.toSecsSinceEpoch())) + extra;
}

}  // namespace

class TestStartupLog : public QObject {
    Q_OBJECT

private slots:
    void entryFormat_data();
    void entryFormat();
    void pathFollowsTheVariables_data();
    void pathFollowsTheVariables();
    void thisSystemsPath();
    void appendsToAFolderOnlyTheUserCanRead();
#ifdef Q_OS_UNIX
    void refusesAPlaceSomeoneElseControls_data();
    void refusesAPlaceSomeoneElseControls();
#endif
    void anUnwritableFolderLosesTheEntry();
};

// The rows pin the width of the fraction. Zero or whole milliseconds print three digits: 123000 µs
// gives .123. Any other count prints six: 123456 gives .123456 and 5 gives .000005. A multi-line
// message is stamped on its first line only and ends with one newline.
void TestStartupLog::entryFormat_data()
{
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("entry");
    QTest::newRow("whole second") << qint64(0) << "=== launch ==="
                                  << "[2026-03-01T09:05:07.000] === launch ===\n";
    QTest::newRow("milliseconds only") << qint64(123'000) << "BEGIN key"
                                       << "[2026-03-01T09:05:07.123] BEGIN key\n";
    QTest::newRow("microseconds follow") << qint64(123'456) << "END key"
                                         << "[2026-03-01T09:05:07.123456] END key\n";
    QTest::newRow("a lone microsecond") << qint64(5) << "x"
                                        << "[2026-03-01T09:05:07.000005] x\n";
    QTest::newRow("later lines unstamped") << qint64(0) << "STARTUP FAILURE: boom\n#0 main"
                                           << "[2026-03-01T09:05:07.000] STARTUP FAILURE: boom\n#0 main\n";
}

void TestStartupLog::entryFormat()
{
    QFETCH(qint64, micros);
    QFETCH(QString, message);
    QFETCH(QString, entry);
    // A fixed local wall time, so the expected strings depend only on the microsecond column.
    const QDateTime local(QDate(2026, 3, 1), QTime(9, 5, 7));
    QCOMPARE(startup::logEntry(localTime(local, microseconds(micros)), message), entry);
}

// Order under test: LOCALAPPDATA, then APPDATA, then the temporary folder. A shared temporary
// folder is replaced by the user's state folder, and if that is empty there is no log.
void TestStartupLog::pathFollowsTheVariables_data()
{
    QTest::addColumn<QString>("localAppData");
    QTest::addColumn<QString>("appData");
    QTest::addColumn<bool>("sharedTemporaryDirectory");
    QTest::addColumn<QString>("stateDirectory");
    QTest::addColumn<QString>("folder");  // empty: no log at all
    // Windows: the temporary folder is the user's own.
    QTest::newRow("LOCALAPPDATA first") << "/home/u/local"
                                        << "/home/u/roaming" << false << QString() << "/home/u/local";
    QTest::newRow("APPDATA when LOCALAPPDATA is unset")
        << QString() << "/home/u/roaming" << false << QString() << "/home/u/roaming";
    QTest::newRow("temporary directory when neither") << QString() << QString() << false << QString() << "/tmp/u";
    // A set variable is taken as written, spaces included, with no trimming.
    QTest::newRow("value used unchanged") << " /odd " << QString() << false << QString() << " /odd ";
    // Unix: the temporary folder is everyone's, so the user's state folder takes its place.
    QTest::newRow("shared temporary directory: state folder")
        << QString() << QString() << true << "/home/u/.local/state"
        << "/home/u/.local/state";
    // An empty state folder together with a shared temporary folder must give an empty path, which
    // means no log at all.
    QTest::newRow("shared temporary directory, no home: no log")
        << QString() << QString() << true << QString() << QString();
    QTest::newRow("LOCALAPPDATA still first") << "/home/u/local" << QString() << true << "/home/u/.local/state"
                                              << "/home/u/local";
}

void TestStartupLog::pathFollowsTheVariables()
{
    QFETCH(QString, localAppData);
    QFETCH(QString, appData);
    QFETCH(bool, sharedTemporaryDirectory);
    QFETCH(QString, stateDirectory);
    QFETCH(QString, folder);
    // A null QString in a row stands for an unset variable, which differs from a variable set to
    // an empty value.
    const auto orUnset = [](const QString& value) { return value.isNull() ? std::nullopt : std::optional(value); };
    const startup::LogEnvironment environment{.localAppData = orUnset(localAppData),
                                              .appData = orUnset(appData),
                                              .temporaryDirectory = QStringLiteral("/tmp/u"),
                                              .userStateDirectory = stateDirectory,
                                              .temporaryDirectoryIsShared = sharedTemporaryDirectory};
    // The expected path is the folder plus ViRAV/startup_error.log in native separators; an empty
    // folder expects an empty path.
    const QString expected =
        folder.isEmpty() ? QString() : QDir::toNativeSeparators(folder + QStringLiteral("/ViRAV/startup_error.log"));
    QCOMPARE(startup::logPath(environment), expected);
}

void TestStartupLog::thisSystemsPath()
{
    // Both variables are removed, so logPath() falls to the platform's own fallback.
    ScopedEnvironment environment{{"LOCALAPPDATA", std::nullopt}, {"APPDATA", std::nullopt}};
#ifdef Q_OS_WIN
    QCOMPARE(startup::logPath(),
             QDir::toNativeSeparators(QDir::tempPath() + QStringLiteral("/ViRAV/startup_error.log")));
#else
    ScopedEnvironment state{{"XDG_STATE_HOME", QStringLiteral("/home/u/state")}};
    QCOMPARE(startup::logPath(), QStringLiteral("/home/u/state/ViRAV/startup_error.log"));
    // A relative XDG_STATE_HOME is ignored: the path falls back to .local/state under the home
    // folder.
    ScopedEnvironment relative{{"XDG_STATE_HOME", QStringLiteral("state")}};
    QCOMPARE(startup::logPath(), QDir::homePath() + QStringLiteral("/.local/state/ViRAV/startup_error.log"));
#endif
}

void TestStartupLog::appendsToAFolderOnlyTheUserCanRead()
{
    QTemporaryDir dir;
    // LOCALAPPDATA points two levels below an existing folder, so logStartup has to create the
    // missing parents.
    const QString base = dir.filePath(QStringLiteral("missing/parents"));
    ScopedEnvironment environment{{"LOCALAPPDATA", base}};
    QVERIFY(startup::logStartup(QStringLiteral("first")));
    QVERIFY(startup::logStartup(QStringLiteral("second\nwith a trace")));

    const QString path = startup::logPath();
    // Both messages come back in order, and the second keeps its embedded newline inside one
    // entry.
    QCOMPARE(test::startupLogMessages(path), (QStringList{"first", "second\nwith a trace"}));
#ifdef Q_OS_UNIX
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Both the created ViRAV folder and the log file must be writable by the owner and carry no
    // group or other permission bits.
    for (const QString& created : {QFileInfo(path).absolutePath(), path}) {
        const QFileDevice::Permissions permissions = QFileInfo(created).permissions();
        QVERIFY(permissions & QFileDevice::WriteOwner);
        QCOMPARE(permissions & others, QFileDevice::Permissions());
    }
#endif
}

#ifdef Q_OS_UNIX
// Another local user who can prepare the log's place must not be able to choose what we write to.
void TestStartupLog::refusesAPlaceSomeoneElseControls_data()
{
    // Each place names one way the ViRAV folder or its log file is prepared before logStartup
    // runs.
    QTest::addColumn<QString>("place");
    QTest::newRow("folder owned by another user") << "foreign owner";
    QTest::newRow("folder others may write to") << "group writable";
    QTest::newRow("symbolic link for the folder") << "folder link";
    QTest::newRow("symbolic link for the file") << "file link";
    QTest::newRow("pipe for the file") << "fifo";
}

void TestStartupLog::refusesAPlaceSomeoneElseControls()
{
    QFETCH(QString, place);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("ViRAV"));
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    QFile file(victim);
    // victim.txt sits in the parent folder. A log write that was redirected there would change its
    // single line.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("kept\n") == 5);
    file.close();
    if (place == QLatin1String("folder link")) {
        // The ViRAV folder is a symbolic link back to the temporary folder itself, so following it
        // would put startup_error.log next to victim.txt.
        QVERIFY(QFile::link(dir.path(), folder));
    } else {
        QVERIFY(QDir().mkdir(folder));
        const QByteArray native = QFile::encodeName(folder);
        // Hands the folder to a different uid and gid. chown fails without root, and the row is
        // then skipped.
        if (place == QLatin1String("foreign owner") && ::chown(native.constData(), 65534, 65534) != 0)
            QSKIP("giving a folder to another user needs root");
        if (place == QLatin1String("group writable"))
            QCOMPARE(::chmod(native.constData(), 0770), 0);
        if (place == QLatin1String("file link"))
            QVERIFY(QFile::link(victim, folder + QStringLiteral("/startup_error.log")));
        if (place == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/startup_error.log")).constData(), 0600), 0);
    }
    ScopedEnvironment environment{{"LOCALAPPDATA", dir.path()}};

    // Every row expects logStartup to report failure, the victim to keep its one line, and no log
    // to appear in the parent folder.
    QVERIFY(!startup::logStartup(QStringLiteral("redirected")));
    QFile check(victim);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("kept\n"));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("startup_error.log"))));
}
#endif

void TestStartupLog::anUnwritableFolderLosesTheEntry()
{
    // A folder cannot be made inside a plain file, whoever runs the test.
    QTemporaryDir dir;
    // LOCALAPPDATA names a plain file, so the ViRAV folder cannot be created under it and nothing
    // exists at the log path afterwards.
    const QString blocker = dir.filePath(QStringLiteral("a-file"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ScopedEnvironment environment{{"LOCALAPPDATA", blocker}};
    QVERIFY(!startup::logStartup(QStringLiteral("lost")));
    QVERIFY(!QFileInfo::exists(startup::logPath()));
}

// Needs no widgets, so it runs with a non-GUI application.
QTEST_GUILESS_MAIN(TestStartupLog)
#include "tst_startup_log.moc"
