#include "app/startup_log.h"
#include "scoped_environment.h"
#include "startup_log_reader.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace virav;
using namespace std::chrono;
using test::ScopedEnvironment;

namespace {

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
    void appendsToAFolderOnlyTheUserCanRead();
    void anUnwritableFolderLosesTheEntry();
};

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
    const QDateTime local(QDate(2026, 3, 1), QTime(9, 5, 7));
    QCOMPARE(startup::logEntry(localTime(local, microseconds(micros)), message), entry);
}

void TestStartupLog::pathFollowsTheVariables_data()
{
    QTest::addColumn<QString>("localAppData");
    QTest::addColumn<QString>("appData");
    QTest::addColumn<QString>("folder");
    const QString temp = QDir::tempPath();
    QTest::newRow("LOCALAPPDATA first") << "/home/u/local"
                                        << "/home/u/roaming"
                                        << "/home/u/local";
    QTest::newRow("APPDATA when LOCALAPPDATA is unset") << QString() << "/home/u/roaming"
                                                        << "/home/u/roaming";
    QTest::newRow("temporary directory when neither") << QString() << QString() << temp;
    QTest::newRow("value used unchanged") << " /odd " << QString() << " /odd ";
}

void TestStartupLog::pathFollowsTheVariables()
{
    QFETCH(QString, localAppData);
    QFETCH(QString, appData);
    QFETCH(QString, folder);
    const auto orUnset = [](const QString& value) { return value.isNull() ? std::nullopt : std::optional(value); };
    ScopedEnvironment environment{{"LOCALAPPDATA", orUnset(localAppData)}, {"APPDATA", orUnset(appData)}};
    QCOMPARE(startup::logPath(), QDir::toNativeSeparators(folder + QStringLiteral("/ViRAV/startup_error.log")));
}

void TestStartupLog::appendsToAFolderOnlyTheUserCanRead()
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("missing/parents"));
    ScopedEnvironment environment{{"LOCALAPPDATA", base}};
    startup::logStartup(QStringLiteral("first"));
    startup::logStartup(QStringLiteral("second\nwith a trace"));

    const QString path = startup::logPath();
    QCOMPARE(test::startupLogMessages(path), (QStringList{"first", "second\nwith a trace"}));
#ifdef Q_OS_UNIX
    const QFileDevice::Permissions permissions = QFileInfo(QFileInfo(path).absolutePath()).permissions();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QVERIFY(permissions & QFileDevice::WriteOwner);
    QCOMPARE(permissions & others, QFileDevice::Permissions());
#endif
}

void TestStartupLog::anUnwritableFolderLosesTheEntry()
{
    // A folder cannot be made inside a plain file, whoever runs the test.
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("a-file"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ScopedEnvironment environment{{"LOCALAPPDATA", blocker}};
    startup::logStartup(QStringLiteral("lost"));
    QVERIFY(!QFileInfo::exists(startup::logPath()));
}

QTEST_GUILESS_MAIN(TestStartupLog)
#include "tst_startup_log.moc"
