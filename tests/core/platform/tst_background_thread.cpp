/*
 * Checks that platform::lowerCurrentThreadPriority raises only the calling thread's Linux nice
 * value, by ten and capped at 19. It reads each thread's nice value with getpriority on its thread
 * id, from a worker thread and from the test thread.
 */
#include "core/platform/background_thread.h"

#include <QTest>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <thread>

using namespace virav;

class TestBackgroundThread : public QObject {
    Q_OBJECT

private slots:
    // Only the calling thread gives way; the others, this one among them, keep their place.
    void onlyTheCallingThreadGivesWay()
    {
#ifndef Q_OS_LINUX
        QSKIP("Thread nice values are Linux's");
#else
        const auto niceOf = [](pid_t thread) { return getpriority(PRIO_PROCESS, static_cast<id_t>(thread)); };
        const int before = niceOf(gettid());
        int during = before;
        std::thread worker([&during, &niceOf] {
            platform::lowerCurrentThreadPriority();
            during = niceOf(gettid());
        });
        worker.join();
        // Starting at nice 15, for example, 19 is expected rather than 25.
        QCOMPARE(during, std::min(before + 10, 19));
        QCOMPARE(niceOf(gettid()), before);
#endif
    }
};

QTEST_GUILESS_MAIN(TestBackgroundThread)
#include "tst_background_thread.moc"
