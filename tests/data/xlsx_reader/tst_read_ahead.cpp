#include "data/xlsx_reader/read_ahead.h"

#include <QTest>

#include <atomic>
#include <stdexcept>

using namespace virav;

class TestReadAhead : public QObject {
    Q_OBJECT

private slots:
    void handsOnEveryItemInOrder();
    void throwsTheProducersFailureAfterItsItems();
    void endsTheProducerWhenTheTakerStops();
    void runsFurtherAheadUntilTheFirstTake();
};

void TestReadAhead::handsOnEveryItemInOrder()
{
    ReadAhead<int> items(
        [](const ReadAhead<int>::Put& put) {
            for (int i = 0; i < 1000; ++i)
                put(int(i));
        },
        2);
    int item = -1;
    for (int expected = 0; expected < 1000; ++expected) {
        QVERIFY(items.next(item));
        QCOMPARE(item, expected);
    }
    QVERIFY(!items.next(item));
}

void TestReadAhead::throwsTheProducersFailureAfterItsItems()
{
    ReadAhead<int> items(
        [](const ReadAhead<int>::Put& put) {
            put(1);
            put(2);
            throw std::runtime_error("damaged");
        },
        4);
    int item = 0;
    QVERIFY(items.next(item));
    QCOMPARE(item, 1);
    QVERIFY(items.next(item));
    QCOMPARE(item, 2);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, items.next(item));
}

// A producer that would never end on its own is stopped once the taker drops the ReadAhead, with no
// more than the items ahead made meanwhile.
void TestReadAhead::endsTheProducerWhenTheTakerStops()
{
    std::atomic<int> made = 0;
    std::atomic<bool> stopped = false;
    {
        ReadAhead<int> items(
            [&](const ReadAhead<int>::Put& put) {
                try {
                    for (;;) {
                        put(int(made));
                        ++made;
                    }
                } catch (const ReadAhead<int>::Stopped&) {
                    stopped = true;
                    throw;
                }
            },
            3);
        int item = 0;
        QVERIFY(items.next(item));
    }
    QVERIFY(stopped);
    QVERIFY2(made <= 5, qPrintable(QString::number(made)));
}

// Before its first take the taker lets the producer go past the items ahead while those waiting weigh
// no more than the allowance; from then on only the items ahead wait.
void TestReadAhead::runsFurtherAheadUntilTheFirstTake()
{
    std::atomic<int> made = 0;
    ReadAhead<int> items(
        [&](const ReadAhead<int>::Put& put) {
            for (int i = 0; i < 100; ++i) {
                put(int(i));
                ++made;
            }
        },
        2, [](const int&) { return 3LL; }, 30);
    const auto settled = [&made] {
        QTest::qSleep(100);
        return made.load();
    };
    for (int waited = 0; made < 10 && waited < 5000; waited += 10)
        QTest::qSleep(10);
    QCOMPARE(settled(), 10);  // ten items of weight 3 fill the allowance of 30
    int item = -1;
    QVERIFY(items.next(item));
    QCOMPARE(item, 0);
    QCOMPARE(settled(), 10);  // nine still wait, more than the two ahead
    for (int expected = 1; expected < 100; ++expected) {
        QVERIFY(items.next(item));
        QCOMPARE(item, expected);
    }
    QVERIFY(!items.next(item));
}

QTEST_APPLESS_MAIN(TestReadAhead)
#include "tst_read_ahead.moc"
