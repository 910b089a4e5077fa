/*
 * Tests CoreShare, which limits how many threads may hold a Turn at once, going by a core count
 * and by whether reading is behind. TurnTakers starts threads that each take a Turn, count
 * themselves in and then block on a semaphore until they are released. Its destructor releases and
 * joins every thread, so no test leaves a thread running. The tests cover: the allowed counts from
 * a data table; setReadingBehind letting a waiting turn in; Aside giving up a turn for its scope
 * and getting it back only after another turn ends; nested turns on one thread counting once; and
 * a waiting turn starting anyway once the wait given to the constructor has passed.
 */
#include "data/xlsx_reader/core_share.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <semaphore>
#include <thread>
#include <vector>

using namespace virav;
using namespace std::chrono_literals;

namespace {

// Long enough that no turn in these tests starts by waiting it out, unless a test wants it to.
constexpr std::chrono::milliseconds kForever = std::chrono::hours(1);
// Long enough for a thread that could take a turn to have taken it.
constexpr auto kSettle = 100ms;

// Threads that each take a turn and hold it until released.
class TurnTakers {
public:
    // Each thread holds its Turn until it gets a permit from release_, so inside_ counts only the
    // threads that got past the Turn constructor. Threads beyond the allowed number stay blocked
    // inside it.
    TurnTakers(CoreShare& share, int count)
    {
        for (int i = 0; i < count; ++i) {
            // The lambda keeps share by reference. Every test declares share before its
            // TurnTakers, so share is destroyed after the threads are joined.
            threads_.emplace_back([this, &share] {
                const CoreShare::Turn turn(&share);
                ++inside_;
                release_.acquire();
            });
        }
    }
    // One permit goes to each thread, including those still waiting for a turn; they use it once
    // they get in. With fewer permits some thread would never end, and join would hang.
    ~TurnTakers()
    {
        release_.release(std::ptrdiff_t(threads_.size()));
        for (std::thread& thread : threads_)
            thread.join();
    }
    TurnTakers(const TurnTakers&) = delete;
    TurnTakers& operator=(const TurnTakers&) = delete;

    // inside_ is atomic because several threads increment it while the test thread reads it.
    int inside() const { return inside_; }
    void releaseOne() { release_.release(); }

private:
    std::atomic<int> inside_ = 0;
    // The semaphore starts at zero, so a thread leaves only through releaseOne or the destructor.
    std::counting_semaphore<> release_{0};
    std::vector<std::thread> threads_;
};

}  // namespace

class TestCoreShare : public QObject {
    Q_OBJECT

private slots:
    void turnsAtOnceFollowReading_data();
    void turnsAtOnceFollowReading();
    void readingFallingBehindLetsAnotherTurnIn();
    void steppingAsideLetsAnotherTurnIn();
    void turnsOfOneThreadCountOnce();
    void aTurnStartsOnceItHasWaitedTheLongestWait();
};

void TestCoreShare::turnsAtOnceFollowReading_data()
{
    // Reading ahead allows one turn fewer than the cores, and reading behind allows all of them,
    // with at least one either way: 4 cores ahead give 3, 2 behind give 2, and 0 cores give 1.
    QTest::addColumn<int>("cores");
    QTest::addColumn<bool>("readingBehind");
    QTest::addColumn<int>("allowed");
    QTest::newRow("one core, reading ahead") << 1 << false << 1;
    QTest::newRow("one core, reading behind") << 1 << true << 1;
    QTest::newRow("two cores, reading ahead") << 2 << false << 1;
    QTest::newRow("two cores, reading behind") << 2 << true << 2;
    QTest::newRow("four cores, reading ahead") << 4 << false << 3;
    QTest::newRow("no cores counted") << 0 << true << 1;
}

void TestCoreShare::turnsAtOnceFollowReading()
{
    QFETCH(int, cores);
    QFETCH(bool, readingBehind);
    QFETCH(int, allowed);
    CoreShare share(cores, kForever);
    share.setReadingBehind(readingBehind);
    // One taker more than allowed, so exactly one must wait. After the count is reached, the pause
    // checks that the extra thread really stays out.
    TurnTakers takers(share, allowed + 1);
    QTRY_COMPARE(takers.inside(), allowed);
    std::this_thread::sleep_for(kSettle);
    QCOMPARE(takers.inside(), allowed);
    QCOMPARE(share.running(), allowed);

    takers.releaseOne();  // the last one takes the turn it leaves
    QTRY_COMPARE(takers.inside(), allowed + 1);
    // One turn ended and another began, so the count is unchanged.
    QCOMPARE(share.running(), allowed);
}

void TestCoreShare::readingFallingBehindLetsAnotherTurnIn()
{
    // Two cores with reading ahead allow one turn, so the second taker waits until reading falls
    // behind.
    CoreShare share(2, kForever);
    TurnTakers takers(share, 2);
    QTRY_COMPARE(takers.inside(), 1);
    std::this_thread::sleep_for(kSettle);
    QCOMPARE(takers.inside(), 1);

    share.setReadingBehind(true);
    QTRY_COMPARE(takers.inside(), 2);
    QCOMPARE(share.running(), 2);
}

void TestCoreShare::steppingAsideLetsAnotherTurnIn()
{
    CoreShare share(2, kForever);
    std::binary_semaphore aside{0};
    std::binary_semaphore otherInside{0};
    std::atomic<bool> takenAgain = false;
    // The aside semaphore tells the test thread that Aside is in place. otherInside keeps this
    // thread aside until the other taker is inside.
    std::thread first([&] {
        const CoreShare::Turn turn(&share);
        {
            const CoreShare::Aside away(&share);
            aside.release();
            otherInside.acquire();  // as a hand-over waits for the stage after it
        }
        takenAgain = true;
    });
    aside.acquire();
    // While its only turn is set aside, the share counts no running turn.
    QCOMPARE(share.running(), 0);
    {
        // The end of this block destroys other, which ends its turn and lets the first thread take
        // its own turn back.
        TurnTakers other(share, 1);
        QTRY_COMPARE(other.inside(), 1);
        otherInside.release();
        std::this_thread::sleep_for(kSettle);
        QVERIFY(!takenAgain);  // its turn comes back once the other one ends
    }
    QTRY_VERIFY(takenAgain);
    first.join();
    QCOMPARE(share.running(), 0);
}

void TestCoreShare::turnsOfOneThreadCountOnce()
{
    // A single core, so a second counted turn on this thread would block here forever.
    CoreShare share(1, kForever);
    {
        const CoreShare::Turn outer(&share);
        {
            const CoreShare::Turn inner(&share);
            QCOMPARE(share.running(), 1);
            {
                const CoreShare::Aside away(&share);
                QCOMPARE(share.running(), 0);
            }
            QCOMPARE(share.running(), 1);
        }
        QCOMPARE(share.running(), 1);  // the outer turn goes on
    }
    QCOMPARE(share.running(), 0);
    // An Aside without a held Turn is expected to leave the count at zero rather than lower it.
    const CoreShare::Aside withoutTurn(&share);
    QCOMPARE(share.running(), 0);
}

void TestCoreShare::aTurnStartsOnceItHasWaitedTheLongestWait()
{
    // Only 20 ms of wait. The turn held by this thread fills the one core, so the other taker can
    // get in only by waiting that long, and it brings the count to 2, above the core count.
    CoreShare share(1, 20ms);
    const CoreShare::Turn held(&share);  // as a stage blocked inside its turn would hold it
    TurnTakers other(share, 1);
    QTRY_COMPARE(other.inside(), 1);
    QCOMPARE(share.running(), 2);
}

QTEST_GUILESS_MAIN(TestCoreShare)
#include "tst_core_share.moc"
