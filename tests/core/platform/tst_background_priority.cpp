#include "core/platform/background_priority.h"

#include <QTest>

#include <thread>

using namespace virav;

class TestBackgroundPriority : public QObject {
    Q_OBJECT

private slots:
    void lowersOnlyTheCallingThreadAndWhatItStarts();
};

// The lowered thread runs below its starter, a thread it starts runs as low as it does, and the
// starter keeps its own priority.
void TestBackgroundPriority::lowersOnlyTheCallingThreadAndWhatItStarts()
{
#ifndef Q_OS_LINUX
    QSKIP("threads have no priority of their own to lower here");
#else
    const int starter = platform::threadPriorityLevel();
    if (starter >= 19)
        QSKIP("the tests already run at the lowest priority");
    bool lowered = false;
    int background = starter;
    int started = starter;
    std::thread([&] {
        lowered = platform::lowerThreadPriority();
        background = platform::threadPriorityLevel();
        std::thread([&] { started = platform::threadPriorityLevel(); }).join();
    }).join();
    QVERIFY(lowered);
    QVERIFY2(background > starter, qPrintable(QStringLiteral("%1 after %2").arg(background).arg(starter)));
    QCOMPARE(started, background);
    QCOMPARE(platform::threadPriorityLevel(), starter);
#endif
}

QTEST_GUILESS_MAIN(TestBackgroundPriority)
#include "tst_background_priority.moc"
