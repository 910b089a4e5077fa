/*
 * Tests the state library's asynchronous providers. A FutureProvider, an AsyncNotifier or
 * mapOnThreadPool exposes an AsyncValue that starts loading and settles to data or an error. It
 * keeps its last data while reloading or after a failure, and it ignores results from superseded
 * or disposed loads. Promises hands out futures that the test completes by hand, so each case
 * fixes the order in which loads finish. waitForDelivery proves that a completion reached the
 * event loop before a test asserts it changed nothing. Numbers is an AsyncNotifier fed by the same
 * Promises; container reads, listens and invalidations drive the rest.
 */
#include "core/state/async_map.h"
#include "core/state/state.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace virav::state;

namespace {

// Futures whose completion, and its order, the test decides.
class Promises {
public:
    QFuture<int> next()
    {
        // shared_ptr keeps each non-copyable QPromise alive in the vector after next returns, so a
        // later resolve or reject can still reach it.
        auto promise = std::make_shared<QPromise<int>>();
        // start() leaves the future unfinished until resolve or reject calls finish.
        promise->start();
        promises_.push_back(promise);
        return promise->future();
    }

    int count() const { return int(promises_.size()); }
    // The index is the order of next calls: 0 is the first load, 1 the second, and so on.
    QFuture<int> future(int index) const { return promises_.at(std::size_t(index))->future(); }

    void resolve(int index, int value)
    {
        QPromise<int>& promise = *promises_.at(std::size_t(index));
        promise.addResult(value);
        promise.finish();
    }

    void reject(int index, const char* message)
    {
        QPromise<int>& promise = *promises_.at(std::size_t(index));
        // The stored exception makes result() on the future rethrow this runtime_error; the tests
        // read its text back through errorMessage.
        promise.setException(std::make_exception_ptr(std::runtime_error(message)));
        promise.finish();
    }

private:
    std::vector<std::shared_ptr<QPromise<int>>> promises_;
};

// Returns once the event loop has delivered the future's completion to the watchers that were
// set on it before (their events are queued first), whether they still care or not.
bool waitForDelivery(const QFuture<int>& future)
{
    QFutureWatcher<int> watcher;
    QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(future);
    // qWaitFor spins the event loop, with QTest's default timeout, until the spy has seen the
    // finished signal.
    return QTest::qWaitFor([&] { return finished.count() > 0; });
}

class Numbers : public AsyncNotifier<QList<int>> {
public:
    explicit Numbers(Promises& source) : source_(source) {}

    // The initial state comes from the first load; the base class shows loading and then the
    // load's data or error.
    QFuture<QList<int>> build() override { return load(); }

    // Shown at once; the next load brings the stored truth.
    void append(int number)
    {
        // valueOr({}) yields an empty list when no data has loaded yet, so append works in any
        // phase.
        QList<int> numbers = state().valueOr({});
        numbers << number;
        // Setting data directly ends a pending load; asyncNotifierMethodsSetState checks that the
        // load's later result is dropped.
        setState(AsyncValue<QList<int>>::data(numbers));
    }

    // Starts reloading with the last data kept and applies the future's outcome once it settles.
    void reload() { setStateFrom(load()); }

private:
    QFuture<QList<int>> load()
    {
        // A resolved count n becomes the list 1..n; for example, 3 gives {1, 2, 3}.
        return source_.next().then([](int count) {
            QList<int> numbers;
            for (int i = 1; i <= count; ++i)
                numbers << i;
            return numbers;
        });
    }

    // Held by reference, so the Promises object must outlive every Numbers built from it.
    Promises& source_;
};

}  // namespace

class TestAsyncState : public QObject {
    Q_OBJECT

private slots:
    void futureGoesFromLoadingToItsOutcome_data();
    void futureGoesFromLoadingToItsOutcome();
    void latestDataStaysWhileReloadingAndAfterError();
    void copiesShareTheData();
    void staleResultIsDropped_data();
    void staleResultIsDropped();
    void resultAfterDisposalIsDropped();
    void listenedFutureReloadsWhenItsInputChanges();
    void immediateOutcomes_data();
    void immediateOutcomes();
    void asyncNotifierMethodsSetState();
    void settledResultIsMovedNotCopied();
    void mappedOnThePoolFollowsItsInput();
};

void TestAsyncState::futureGoesFromLoadingToItsOutcome_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("data") << false;
    QTest::newRow("error") << true;
}

void TestAsyncState::futureGoesFromLoadingToItsOutcome()
{
    QFETCH(bool, fails);
    Promises promises;
    // Each build takes the next promise, so promise i serves the i-th load.
    const FutureProvider<int> total{"total", [&](Ref&) { return promises.next(); }};
    ProviderContainer container;
    // One pair per listener call: whether the previous value was loading and whether the next one
    // is.
    QList<std::pair<bool, bool>> transitions;  // (previous was loading, next is loading)
    const Subscription subscription =
        container.listen(total, [&](const std::optional<AsyncValue<int>>& previous, const AsyncValue<int>& next) {
            transitions.append({previous && previous->isLoading(), next.isLoading()});
        });

    const AsyncValue<int>& loading = container.read(total);
    QVERIFY(loading.isLoading());
    QVERIFY(!loading.hasValue());
    QVERIFY(!loading.hasError());
    QVERIFY(!loading.isReloading());
    // value() throws StateError while nothing has loaded; after a failure it rethrows the load's
    // own exception instead.
    QVERIFY_THROWS_EXCEPTION(StateError, loading.value());

    if (fails)
        promises.reject(0, "database is locked");
    else
        promises.resolve(0, 7);
    // QTRY_VERIFY spins the event loop until the future's continuation has set the new state.
    QTRY_VERIFY(!container.read(total).isLoading());

    const AsyncValue<int>& outcome = container.read(total);
    QCOMPARE(outcome.hasError(), fails);
    QCOMPARE(outcome.hasValue(), !fails);
    if (fails) {
        QCOMPARE(outcome.errorMessage(), QStringLiteral("database is locked"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, outcome.value());
    } else {
        QCOMPARE(outcome.value(), 7);
    }
    // A single call, from loading to the outcome; listen without the immediate flag does not
    // report the initial loading state.
    QCOMPARE(transitions, (QList<std::pair<bool, bool>>{{true, false}}));
}

void TestAsyncState::copiesShareTheData()
{
    const auto rows = AsyncValue<std::vector<QString>>::data({QStringLiteral("a"), QStringLiteral("b")});
    const auto reloading = rows.reloading();
    const auto failed = reloading.failed(std::make_exception_ptr(std::runtime_error("down")));
    // Phase changes make new AsyncValues that share one data object: reloading, failed and
    // sharedValue all point at rows' vector.
    QCOMPARE(&reloading.value(), &rows.value());
    QCOMPARE(&failed.value(), &rows.value());
    QCOMPARE(rows.sharedValue().get(), &rows.value());
    QVERIFY(reloading.isReloading());
    QVERIFY(failed.hasError() && !failed.isLoading());

    // Equal data in two instances is still equal; other data, or another phase, is not.
    const auto same = AsyncValue<std::vector<QString>>::data({QStringLiteral("a"), QStringLiteral("b")});
    // Equality compares contents and phase, not addresses.
    QVERIFY(same == rows);
    QVERIFY(!(AsyncValue<std::vector<QString>>::data({QStringLiteral("a")}) == rows));
    QVERIFY(!(reloading == rows));
    // A loading value has no shared pointer; shared(nullptr) yields loading, while shared of an
    // existing pointer yields data aliasing it.
    QVERIFY(!AsyncValue<std::vector<QString>>::loading().sharedValue());
    QVERIFY(AsyncValue<std::vector<QString>>::shared(nullptr).isLoading());
    const auto taken = AsyncValue<std::vector<QString>>::shared(rows.sharedValue());
    QCOMPARE(&taken.value(), &rows.value());
    QVERIFY(!taken.isLoading());
}

void TestAsyncState::latestDataStaysWhileReloadingAndAfterError()
{
    Promises promises;
    const FutureProvider<int> total{"total", [&](Ref&) { return promises.next(); }};
    ProviderContainer container;
    QList<int> previousValues;
    // Traced calls: resolve 0 sees previous loading without data (-1); invalidate sees data 1;
    // reject sees reloading with 1; the next invalidate sees an error with 1; resolve 2 sees
    // reloading with 1. That gives {-1, 1, 1, 1, 1}.
    const Subscription subscription =
        container.listen(total, [&](const std::optional<AsyncValue<int>>& previous, const AsyncValue<int>&) {
            // -2 marks a call with no previous value, -1 a previous value without data.
            previousValues << (previous ? previous->valueOr(-1) : -2);
        });
    promises.resolve(0, 1);
    QTRY_VERIFY(container.read(total).hasValue());

    container.invalidate(total);  // listened: a new load starts at once
    QCOMPARE(promises.count(), 2);
    QVERIFY(container.read(total).isLoading());
    QVERIFY(container.read(total).isReloading());
    // value() still returns the last data during a reload.
    QCOMPARE(container.read(total).value(), 1);

    promises.reject(1, "network is down");
    QTRY_VERIFY(container.read(total).hasError());
    QVERIFY(!container.read(total).isLoading());
    QCOMPARE(container.read(total).value(), 1);
    QCOMPARE(container.read(total).errorMessage(), QStringLiteral("network is down"));

    container.invalidate(total);
    QVERIFY(container.read(total).isReloading());
    // A reload after a failure keeps both the error and data 1 until the next outcome replaces
    // them.
    QVERIFY(container.read(total).hasError());
    promises.resolve(2, 3);
    QTRY_COMPARE(container.read(total).valueOr(-1), 3);
    QVERIFY(!container.read(total).hasError());

    // Every listener call had the value before it at hand.
    QCOMPARE(previousValues, (QList<int>{-1, 1, 1, 1, 1}));
}

void TestAsyncState::staleResultIsDropped_data()
{
    QTest::addColumn<bool>("olderFinishesFirst");
    QTest::newRow("older finishes first") << true;
    QTest::newRow("newer finishes first") << false;
}

void TestAsyncState::staleResultIsDropped()
{
    QFETCH(bool, olderFinishesFirst);
    Promises promises;
    const FutureProvider<int> total{"total", [&](Ref&) { return promises.next(); }};
    ProviderContainer container;
    // A read alone starts the load; invalidate then starts a second one, so two promises exist.
    QVERIFY(container.read(total).isLoading());
    container.invalidate(total);
    QVERIFY(container.read(total).isLoading());
    QCOMPARE(promises.count(), 2);

    if (olderFinishesFirst) {
        promises.resolve(0, 1);
        // The older result has been delivered, yet the state stays loading because load 1 has
        // superseded it.
        QVERIFY(waitForDelivery(promises.future(0)));
        QVERIFY(container.read(total).isLoading());
        promises.resolve(1, 2);
        QTRY_VERIFY(!container.read(total).isLoading());
    } else {
        promises.resolve(1, 2);
        QTRY_VERIFY(!container.read(total).isLoading());
        promises.resolve(0, 1);
        // The newer value 2 is already set; the late older result must not overwrite it.
        QVERIFY(waitForDelivery(promises.future(0)));
    }
    QCOMPARE(container.read(total).value(), 2);
}

void TestAsyncState::resultAfterDisposalIsDropped()
{
    Promises promises;
    int disposals = 0;
    // An AutoDispose provider is dropped once nothing uses it, and onDispose counts that.
    const FutureProvider<int> total{"total",
                                    [&](Ref& ref) {
                                        ref.onDispose([&] { ++disposals; });
                                        return promises.next();
                                    },
                                    Lifetime::AutoDispose};
    ProviderContainer container;
    QList<int> seen;
    {
        // The inner scope ends the only subscription at its closing brace.
        const Subscription subscription =
            container.listen(total, [&](const AsyncValue<int>& next) { seen << next.valueOr(-1); });
    }
    // QTRY waits because disposal need not happen at the moment the subscription ends.
    QTRY_VERIFY(!container.exists(total));
    QCOMPARE(disposals, 1);

    // The first load, still pending, resolves now; it must neither recreate the provider nor reach
    // the old listener.
    promises.resolve(0, 5);
    QVERIFY(waitForDelivery(promises.future(0)));
    QVERIFY(!container.exists(total));
    QVERIFY(seen.isEmpty());

    // A new read starts over.
    QVERIFY(container.read(total).isLoading());
    // The rebuild asks for a fresh promise, index 1.
    QCOMPARE(promises.count(), 2);
}

void TestAsyncState::listenedFutureReloadsWhenItsInputChanges()
{
    class Filter : public Notifier<int> {
    public:
        int build() override { return 10; }
        // setState changes the value at once, so watchers of this provider rebuild.
        void set(int value) { setState(value); }
    };
    Promises promises;
    const NotifierProvider<Filter> filter{"filter"};
    const FutureProvider<int> rows{"rows", [&](Ref& ref) {
                                       // Watching filter makes rows rebuild when it changes, and
                                       // the limit caps the count: min(50, 10) = 10, later min(50,
                                       // 20) = 20.
                                       const int limit = ref.watch(filter);
                                       return promises.next().then(
                                           [limit](int count) { return std::min(count, limit); });
                                   }};
    const Provider<QString> caption{"caption", [&](Ref& ref) {
                                        const AsyncValue<int>& value = ref.watch(rows);
                                        // Reloading also counts as loading here, so the caption
                                        // shows "loading" again while rows reloads.
                                        return value.isLoading() ? QStringLiteral("loading")
                                                                 : QString::number(value.valueOr(0));
                                    }};
    ProviderContainer container;
    QStringList captions;
    const Subscription subscription = container.listen(
        caption, [&](const QString& next) { captions << next; }, true);
    promises.resolve(0, 50);
    QTRY_COMPARE(container.read(caption), QStringLiteral("10"));

    container.notifier(filter).set(20);
    QCOMPARE(promises.count(), 2);  // the reload started at once, not at the next read
    promises.resolve(1, 50);
    QTRY_COMPARE(container.read(caption), QStringLiteral("20"));
    QCOMPARE(captions, (QStringList{"loading", "10", "loading", "20"}));
}

void TestAsyncState::immediateOutcomes_data()
{
    QTest::addColumn<bool>("overridden");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<QString>("errorMessage");
    QTest::newRow("overridden with a value: data at once") << true << true << QString();
    QTest::newRow("builder throws: error at once")
        << false << false << QStringLiteral("pathProvider must be overridden");
}

void TestAsyncState::immediateOutcomes()
{
    QFETCH(bool, overridden);
    QFETCH(bool, hasValue);
    QFETCH(QString, errorMessage);
    // Reading path throws unless it is overridden, so without an override the builder throws at
    // once.
    const Provider<QString> path = Provider<QString>::mustBeOverridden("pathProvider");
    const FutureProvider<int> size{"size", [&](Ref& ref) { return readyFuture(int(ref.watch(path).size())); }};
    std::vector<Override> overrides;
    if (overridden)
        overrides.push_back(size.overrideWithValue(12));
    ProviderContainer container(overrides);

    const AsyncValue<int>& value = container.read(size);
    QVERIFY(!value.isLoading());
    QCOMPARE(value.hasValue(), hasValue);
    // errorMessage is empty when there is no error; a builder that throws gives an error at once
    // rather than loading.
    QCOMPARE(value.errorMessage(), errorMessage);
    if (hasValue)
        QCOMPARE(value.value(), 12);
}

void TestAsyncState::asyncNotifierMethodsSetState()
{
    Promises promises;
    // The factory builds a Numbers bound to this test's promises.
    const AsyncNotifierProvider<Numbers> numbers{"numbers", [&] { return std::make_unique<Numbers>(promises); }};
    ProviderContainer container;
    const Subscription subscription = container.listen(numbers, [](const AsyncValue<QList<int>>&) {});
    QVERIFY(container.read(numbers).isLoading());
    promises.resolve(0, 2);
    QTRY_COMPARE(container.read(numbers).valueOr({}), (QList<int>{1, 2}));

    container.notifier(numbers).reload();
    QVERIFY(container.read(numbers).isReloading());
    // Reload keeps {1, 2} visible; resolving promise 1 with 3 then gives {1, 2, 3}.
    QCOMPARE(container.read(numbers).value(), (QList<int>{1, 2}));
    promises.resolve(1, 3);
    QTRY_COMPARE(container.read(numbers).valueOr({}), (QList<int>{1, 2, 3}));

    // Set by hand while a load runs: the hand wins, the load's result is dropped.
    container.notifier(numbers).reload();
    // append makes {1, 2, 3, 9}; load 2 resolving with 1 would give {1} and must be ignored.
    container.notifier(numbers).append(9);
    QVERIFY(!container.read(numbers).isLoading());
    promises.resolve(2, 1);
    QVERIFY(waitForDelivery(promises.future(2)));
    QCOMPARE(container.read(numbers).value(), (QList<int>{1, 2, 3, 9}));
}

void TestAsyncState::settledResultIsMovedNotCopied()
{
    // Counts the copies made of it; a list of fifty thousand rows copied on the window's thread
    // blocks it.
    struct Tracked {
        // The counter is shared by every copy, so the test can read it through its own pointer
        // once the object has moved on.
        std::shared_ptr<int> copies = std::make_shared<int>(0);
        Tracked() = default;
        Tracked(const Tracked& other) : copies(other.copies) { ++*copies; }
        // Moves leave the counter untouched; only copies raise it.
        Tracked(Tracked&&) = default;
        Tracked& operator=(const Tracked& other)
        {
            copies = other.copies;
            ++*copies;
            return *this;
        }
        Tracked& operator=(Tracked&&) = default;
    };
    auto promise = std::make_shared<QPromise<Tracked>>();
    promise->start();
    const FutureProvider<Tracked> rows{"rows", [&](Ref&) { return promise->future(); }};
    ProviderContainer container;
    QVERIFY(container.read(rows).isLoading());
    Tracked made;
    const std::shared_ptr<int> copies = made.copies;
    // Moved into the promise, so this step makes no copy.
    promise->addResult(std::move(made));
    promise->finish();
    QTRY_VERIFY(!container.read(rows).isLoading());
    // The same counter shows that the stored value descends from made; zero copies means the
    // result was moved all the way into the container.
    QCOMPARE(container.read(rows).value().copies, copies);
    QCOMPARE(*copies, 0);
}

void TestAsyncState::mappedOnThePoolFollowsItsInput()
{
    class Filter : public Notifier<int> {
    public:
        int build() override { return 1; }
        void set(int value) { setState(value); }
    };
    Promises promises;
    const NotifierProvider<Filter> filter{"filter"};
    const FutureProvider<int> count{"count", [&](Ref& ref) {
                                        ref.watch(filter);
                                        return promises.next();
                                    }};
    // The calling thread, recorded so the mapper can check that it runs elsewhere.
    QThread* const window = QThread::currentThread();
    // Atomic because the mapper runs on pool threads; it stays true only if every call ran off the
    // window thread.
    std::atomic<bool> offTheWindowThread = true;
    const FutureProvider<QString> caption{"caption", [&](Ref& ref) {
                                              // The mapper runs only when count has data: 21
                                              // becomes "42", and later 5 becomes "10".
                                              return mapOnThreadPool(ref.watch(count), [&](int value) {
                                                  offTheWindowThread =
                                                      offTheWindowThread && QThread::currentThread() != window;
                                                  return QString::number(value * 2);
                                              });
                                          }};
    ProviderContainer container;
    const Subscription subscription = container.listen(caption, [](const auto&) {});
    QVERIFY(container.read(caption).isLoading());
    QVERIFY(!container.read(caption).hasValue());

    promises.resolve(0, 21);
    QTRY_VERIFY(!container.read(caption).isLoading());
    QCOMPARE(container.read(caption).value(), QStringLiteral("42"));
    QVERIFY(offTheWindowThread);

    // Its input reloading: loading, the latest data kept; its input failing: that error.
    container.notifier(filter).set(2);
    // count reloading puts caption into reloading with "42" kept.
    QVERIFY(container.read(caption).isReloading());
    QCOMPARE(container.read(caption).value(), QStringLiteral("42"));
    promises.reject(1, "database is locked");
    QTRY_VERIFY(!container.read(caption).isLoading());
    // count's error passes through with its message, and the old data stays.
    QCOMPARE(container.read(caption).errorMessage(), QStringLiteral("database is locked"));
    QCOMPARE(container.read(caption).value(), QStringLiteral("42"));

    // Setting 3 starts load 2; resolving it with 5 gives "10" and clears the error.
    container.notifier(filter).set(3);
    promises.resolve(2, 5);
    QTRY_COMPARE(container.read(caption).valueOr(QString()), QStringLiteral("10"));
    QVERIFY(!container.read(caption).hasError());
}

QTEST_GUILESS_MAIN(TestAsyncState)
#include "tst_async_state.moc"
