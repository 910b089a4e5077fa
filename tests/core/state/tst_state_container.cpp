/*
 * Tests the provider container. Providers are built lazily from builders that receive a Ref.
 * Notifiers hold state that can be changed, and watch() records the dependencies that decide what
 * is rebuilt. The tests cover overrides, families keyed by an argument, listeners, invalidation
 * and refresh, dispose callbacks, error and cycle reporting, and auto-dispose that is deferred to
 * an event loop turn. Build counters and logs pin down exactly when and in what order builds,
 * disposals and notifications happen.
 */
#include "core/state/state.h"

#include <QObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace virav::state;

namespace {

// Starts at 0. set() of an equal value notifies nobody and rebuilds nothing, as the tests below
// check.
class Counter : public Notifier<int> {
public:
    int build() override { return 0; }
    void increment() { setState(state() + 1); }
    void set(int value) { setState(value); }
};

// A notifier that reads another provider from a method, not from build().
class Accumulator : public Notifier<int> {
public:
    int build() override { return 0; }
    // Reads another provider through ref() outside of build(). Each call adds 5, so two calls
    // bring 0 to 10.
    void addStep() { setState(state() + ref().read(stepProvider)); }

    // static inline, so every Accumulator reads the one Provider object.
    static inline const Provider<int> stepProvider{"stepProvider", [](Ref&) { return 5; }};
};

// A family argument with == and no qHash: must still work.
struct Period {
    // Used as a family argument, with a defaulted == and no qHash.
    int year;
    int month;
    bool operator==(const Period&) const = default;
};

// A value type without ==: every rebuild counts as a change.
struct Opaque {
    // No ==, so the container cannot tell an equal rebuild from a change.
    int value;
};

// Has no builder: reading it, directly or through a dependent, throws MissingOverrideError that
// names it.
const Provider<QString> appDatabaseProvider = Provider<QString>::mustBeOverridden("appDatabaseProvider");

// Stand-ins for generated table classes: only the SQL name matters to the state.
struct FakeOrdersTable {
    // kSqlName is the name that watchTables matches against the names passed to tablesChanged.
    static constexpr char kSqlName[] = "orders";
};
struct FakeCustomersTable {
    static constexpr char kSqlName[] = "customers";
};

}  // namespace

class TestStateContainer : public QObject {
    Q_OBJECT

private slots:
    void overrideReplacesTheBuilder_data();
    void overrideReplacesTheBuilder();
    void missingOverrideNamesTheProvider_data();
    void missingOverrideNamesTheProvider();
    void dependentRebuildsWhenWatchedValueChanges();
    void equalValueStopsTheRebuild();
    void valueWithoutEqualityAlwaysCountsAsChanged();
    void rebuildIsEagerOnlyWhenListened_data();
    void rebuildIsEagerOnlyWhenListened();
    void listenersGetPreviousAndNext();
    void listenersSeeSettledStateInFixedOrder();
    void diamondRebuildsOnce();
    void reentrantChangesDuringNotification();
    void unwatchedDependencyNoLongerRebuilds();
    void watchedTablesRebuildOnTheirChangesOnly_data();
    void watchedTablesRebuildOnTheirChangesOnly();
    void invalidateAndRefreshRebuild();
    void disposeCallbacksRunBeforeRebuildAndAtTheEnd();
    void notifierMethodsChangeState();
    void buildErrorIsRethrownUntilRebuilt();
    void cycleIsReported_data();
    void cycleIsReported();
    void familyMembersAreIndependent();
    void familyOverrideCoversEveryMember();
    void autoDisposeWhenNothingListens();
    void autoDisposeWaitsForWatchers();
    void contextBoundListenerEndsWithContext();
};

// ---------------------------------------------------------------- overrides

namespace {
// Selects which override, if any, the data-driven test installs.
enum OverrideKind { NoOverride, ValueOverride, BuilderOverride, FamilyMemberOverride };
}

// Expected values follow answer + plus(2) - 42. With no override that is 42 + 42 - 42 = 42, with
// the value override 7 + 42 - 42 = 7, and with plus(2) overridden 42 + 53 - 42 = 53.
void TestStateContainer::overrideReplacesTheBuilder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("expected");
    QTest::newRow("none") << int(NoOverride) << 42;
    QTest::newRow("value") << int(ValueOverride) << 7;
    QTest::newRow("builder") << int(BuilderOverride) << 9;
    QTest::newRow("family member value") << int(FamilyMemberOverride) << 53;
}

void TestStateContainer::overrideReplacesTheBuilder()
{
    QFETCH(int, kind);
    QFETCH(int, expected);
    const Provider<int> answer{"answer", [](Ref&) { return 42; }};
    const ProviderFamily<int, int> plus{"plus", [](Ref&, const int& n) { return 40 + n; }};
    // answer + plus(2) - 42: each override shows through the dependent
    const Provider<int> dependent{"dependent", [&](Ref& ref) { return ref.watch(answer) + ref.watch(plus(2)) - 42; }};

    std::vector<Override> overrides;
    if (kind == ValueOverride)
        overrides.push_back(answer.overrideWithValue(7));
    if (kind == BuilderOverride)
        overrides.push_back(answer.overrideWith([](Ref&) { return 9; }));
    if (kind == FamilyMemberOverride)
        overrides.push_back(plus(2).overrideWithValue(53));
    // The overrides are fixed when the container is built.
    ProviderContainer container(overrides);

    QCOMPARE(container.read(dependent), expected);
    ProviderContainer plain;  // overrides belong to one container
    QCOMPARE(plain.read(dependent), 42);
}

void TestStateContainer::missingOverrideNamesTheProvider_data()
{
    QTest::addColumn<bool>("throughDependent");
    QTest::newRow("read directly") << false;
    QTest::newRow("watched by another provider") << true;
}

void TestStateContainer::missingOverrideNamesTheProvider()
{
    QFETCH(bool, throughDependent);
    // Reads the string's length, so the overridden value, which is 8 characters long, gives 8.
    const Provider<int> dependent{"dependent", [](Ref& ref) { return int(ref.watch(appDatabaseProvider).size()); }};
    ProviderContainer container;
    try {
        if (throughDependent)
            container.read(dependent);
        else
            container.read(appDatabaseProvider);
        QFAIL("reading a provider that must be overridden did not throw");
    } catch (const MissingOverrideError& error) {
        // message() and what() must carry the same text.
        QCOMPARE(error.message(), QStringLiteral("appDatabaseProvider must be overridden"));
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("appDatabaseProvider must be overridden"));
    }

    ProviderContainer overridden({appDatabaseProvider.overrideWithValue(QStringLiteral("virav.db"))});
    QCOMPARE(overridden.read(dependent), 8);
}

// ---------------------------------------------------------------- dependencies

void TestStateContainer::dependentRebuildsWhenWatchedValueChanges()
{
    // Counts builds: 1 for the first read, 2 after set(21), and still 2 after setting an equal
    // value.
    int builds = 0;
    const NotifierProvider<Counter> counter{"counter"};
    const Provider<int> doubled{"doubled", [&](Ref& ref) {
                                    ++builds;
                                    return ref.watch(counter) * 2;
                                }};
    ProviderContainer container;

    QCOMPARE(container.read(doubled), 0);
    container.notifier(counter).set(21);
    QCOMPARE(container.read(doubled), 42);
    QCOMPARE(builds, 2);
    container.notifier(counter).set(21);  // equal: not a change
    QCOMPARE(container.read(doubled), 42);
    QCOMPARE(builds, 2);
}

// isEven is rebuilt on every counter change, but label is rebuilt only when isEven's value
// differs. 0 → 2 keeps "even" (one label build), while 2 → 3 gives "odd" (two).
void TestStateContainer::equalValueStopsTheRebuild()
{
    int parityBuilds = 0;
    int labelBuilds = 0;
    const NotifierProvider<Counter> counter{"counter"};
    const Provider<bool> isEven{"isEven", [&](Ref& ref) {
                                    ++parityBuilds;
                                    return ref.watch(counter) % 2 == 0;
                                }};
    const Provider<QString> label{"label", [&](Ref& ref) {
                                      ++labelBuilds;
                                      return ref.watch(isEven) ? QStringLiteral("even") : QStringLiteral("odd");
                                  }};
    ProviderContainer container;
    QCOMPARE(container.read(label), QStringLiteral("even"));

    container.notifier(counter).set(2);  // isEven rebuilds to an equal value: label stays
    QCOMPARE(container.read(label), QStringLiteral("even"));
    QCOMPARE(parityBuilds, 2);
    QCOMPARE(labelBuilds, 1);

    container.notifier(counter).set(3);
    QCOMPARE(container.read(label), QStringLiteral("odd"));
    QCOMPARE(labelBuilds, 2);
}

// sign goes from 1 to 1, but Opaque has no ==, so boxed is still rebuilt, which gives two builds.
void TestStateContainer::valueWithoutEqualityAlwaysCountsAsChanged()
{
    int builds = 0;
    const NotifierProvider<Counter> counter{"counter"};
    const Provider<Opaque> sign{"sign", [&](Ref& ref) { return Opaque{ref.watch(counter) >= 0 ? 1 : -1}; }};
    const Provider<std::unique_ptr<int>> boxed{"boxed", [&](Ref& ref) {
                                                   ++builds;
                                                   return std::make_unique<int>(ref.watch(sign).value);
                                               }};
    ProviderContainer container;
    QCOMPARE(*container.read(boxed), 1);
    container.notifier(counter).set(5);  // sign rebuilds to the same content, but cannot tell
    QCOMPARE(*container.read(boxed), 1);
    QCOMPARE(builds, 2);
}

void TestStateContainer::rebuildIsEagerOnlyWhenListened_data()
{
    QTest::addColumn<bool>("listened");
    QTest::newRow("listened: rebuilt at once") << true;
    QTest::newRow("not listened: rebuilt at the next read") << false;
}

// The builder logs its build and registers a dispose. With a listener, a change disposes the old
// value and builds the new one at once; without one, the old value is disposed and the build waits
// for the next read.
void TestStateContainer::rebuildIsEagerOnlyWhenListened()
{
    QFETCH(bool, listened);
    QStringList log;
    const NotifierProvider<Counter> counter{"counter"};
    const Provider<int> doubled{"doubled", [&](Ref& ref) {
                                    const int value = ref.watch(counter) * 2;
                                    log << QStringLiteral("build %1").arg(value);
                                    ref.onDispose([&log, value] { log << QStringLiteral("dispose %1").arg(value); });
                                    return value;
                                }};
    ProviderContainer container;
    Subscription subscription;
    if (listened)
        subscription = container.listen(doubled, [](const int&) {});
    else
        container.read(doubled);

    // The counter goes from 0 to 1, so doubled goes from 0 to 2.
    container.notifier(counter).increment();
    const QStringList afterChange =
        listened ? QStringList{"build 0", "dispose 0", "build 2"} : QStringList{"build 0", "dispose 0"};
    QCOMPARE(log, afterChange);

    QCOMPARE(container.read(doubled), 2);
    QCOMPARE(log, (QStringList{"build 0", "dispose 0", "build 2"}));
}

// The third argument asks for an immediate first call: the listener with a previous value gets
// (nullopt, 0) at once. The next-only listener is first called at the change to 1, and set(1)
// right after is equal, so nobody is called for it.
void TestStateContainer::listenersGetPreviousAndNext()
{
    const NotifierProvider<Counter> counter{"counter"};
    ProviderContainer container;
    QList<std::pair<std::optional<int>, int>> calls;
    QList<int> nextOnly;
    const Subscription withPrevious = container.listen(
        counter,
        [&](const std::optional<int>& previous, const int& next) {
            calls.append({previous, next});
        },
        true);
    const Subscription withNextOnly = container.listen(counter, [&](const int& next) { nextOnly << next; });

    container.notifier(counter).increment();
    container.notifier(counter).set(1);  // equal: nobody is called
    container.notifier(counter).set(5);

    const QList<std::pair<std::optional<int>, int>> expected{{std::nullopt, 0}, {0, 1}, {1, 5}};
    QCOMPARE(calls, expected);
    QCOMPARE(nextOnly, (QList<int>{1, 5}));
}

// The log shows the order: the counter's listeners in registration order, then doubled's. The
// first listener already reads doubled at its new value, so listeners see the state after
// everything has been rebuilt.
void TestStateContainer::listenersSeeSettledStateInFixedOrder()
{
    const NotifierProvider<Counter> counter{"counter"};
    const Provider<int> doubled{"doubled", [&](Ref& ref) { return ref.watch(counter) * 2; }};
    ProviderContainer container;
    QStringList log;
    const Subscription first = container.listen(counter, [&](const int& next) {
        log << QStringLiteral("counter %1, doubled %2").arg(next).arg(container.read(doubled));
    });
    const Subscription second =
        container.listen(doubled, [&](const int& next) { log << QStringLiteral("doubled %1").arg(next); });
    const Subscription third =
        container.listen(counter, [&](const int& next) { log << QStringLiteral("counter again %1").arg(next); });

    container.notifier(counter).increment();
    container.notifier(counter).increment();

    QCOMPARE(log, (QStringList{"counter 1, doubled 2", "counter again 1", "doubled 2", "counter 2, doubled 4",
                               "counter again 2", "doubled 4"}));
}

// left and right both depend on counter. After set(3), joined is built once more from both new
// values, 3 + 1 = 4 and 3 × 10 = 30, so the listener sees "4/30" only. The two builds are the
// first one plus this one.
void TestStateContainer::diamondRebuildsOnce()
{
    const NotifierProvider<Counter> counter{"counter"};
    const Provider<int> left{"left", [&](Ref& ref) { return ref.watch(counter) + 1; }};
    const Provider<int> right{"right", [&](Ref& ref) { return ref.watch(counter) * 10; }};
    int builds = 0;
    const Provider<QString> joined{"joined", [&](Ref& ref) {
                                       ++builds;
                                       return QStringLiteral("%1/%2").arg(ref.watch(left)).arg(ref.watch(right));
                                   }};
    ProviderContainer container;
    QStringList seen;
    const Subscription subscription = container.listen(joined, [&](const QString& next) { seen << next; });

    container.notifier(counter).set(3);

    QCOMPARE(seen, QStringList{"4/30"});  // never a mix of old and new
    QCOMPARE(builds, 2);
}

// The copier changes echo and adds a listener while a notification is in progress. Afterwards echo
// is 2, sum is 2 + 2 = 4, the sum listener's last value is 4, and the copier ran once.
void TestStateContainer::reentrantChangesDuringNotification()
{
    const NotifierProvider<Counter> counter{"counter"};
    const NotifierProvider<Counter> echo{"echo"};
    const Provider<int> sum{"sum", [&](Ref& ref) { return ref.watch(counter) + ref.watch(echo); }};
    ProviderContainer container;
    QList<int> sums;
    const Subscription sumListener = container.listen(sum, [&](const int& next) { sums << next; });
    // Changes another notifier, and listens anew, from inside a notification.
    std::vector<Subscription> late;
    const Subscription copier = container.listen(counter, [&](const int& next) {
        container.notifier(echo).set(next);
        late.push_back(container.listen(sum, [](const int&) {}));
    });

    container.notifier(counter).set(2);

    QCOMPARE(container.read(echo), 2);
    QCOMPARE(container.read(sum), 4);
    QCOMPARE(sums.last(), 4);
    QCOMPARE(late.size(), std::size_t(1));
}

// Dependencies are taken again from each build. After useSecond becomes 1, chosen watches
// useSecond and second but no longer first, so changing first causes no build.
void TestStateContainer::unwatchedDependencyNoLongerRebuilds()
{
    const NotifierProvider<Counter> useSecond{"useSecond"};
    const NotifierProvider<Counter> first{"first"};
    const NotifierProvider<Counter> second{"second"};
    int builds = 0;
    const Provider<int> chosen{"chosen", [&](Ref& ref) {
                                   ++builds;
                                   return ref.watch(useSecond) ? ref.watch(second) : ref.watch(first);
                               }};
    ProviderContainer container;
    const Subscription subscription = container.listen(chosen, [](const int&) {});
    QCOMPARE(builds, 1);

    container.notifier(useSecond).set(1);
    QCOMPARE(builds, 2);
    container.notifier(first).set(10);  // no longer watched
    QCOMPARE(builds, 2);
    container.notifier(second).set(20);
    QCOMPARE(builds, 3);
    QCOMPARE(container.read(chosen), 20);
}

void TestStateContainer::watchedTablesRebuildOnTheirChangesOnly_data()
{
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<int>("builds");
    QTest::newRow("the first table") << QStringList{"orders"} << 2;
    QTest::newRow("the second table") << QStringList{"customers"} << 2;
    QTest::newRow("both at once rebuild once") << QStringList{"customers", "orders"} << 2;
    QTest::newRow("another table") << QStringList{"payments"} << 1;
    QTest::newRow("a name that only starts like one") << QStringList{"order"} << 1;
}

// One change set naming both tables gives one rebuild. Names must match exactly, so "order" and
// "payments" leave the count at 1.
void TestStateContainer::watchedTablesRebuildOnTheirChangesOnly()
{
    QFETCH(QStringList, changed);
    QFETCH(int, builds);
    int built = 0;
    const Provider<int> report{"report", [&](Ref& ref) {
                                   ref.watchTables<FakeOrdersTable, FakeCustomersTable>();
                                   return ++built;
                               }};
    ProviderContainer container;
    const Subscription subscription = container.listen(report, [](const int&) {});
    QCOMPARE(built, 1);
    container.tablesChanged(QSet<QString>(changed.cbegin(), changed.cend()));
    QCOMPARE(built, builds);
}

// invalidate on a provider that has never been built does nothing. Later, invalidate only marks
// the value stale, and the next read rebuilds it (2), while refresh rebuilds at once and returns
// the new value (3).
void TestStateContainer::invalidateAndRefreshRebuild()
{
    int builds = 0;
    const Provider<int> stamp{"stamp", [&](Ref&) { return ++builds; }};
    ProviderContainer container;
    container.invalidate(stamp);  // never read: nothing to do
    QCOMPARE(builds, 0);

    QCOMPARE(container.read(stamp), 1);
    QCOMPARE(container.read(stamp), 1);
    container.invalidate(stamp);
    QCOMPARE(builds, 1);  // lazily
    QCOMPARE(container.read(stamp), 2);
    QCOMPARE(container.refresh(stamp), 3);

    // invalidateSelf from outside the build, as a timer would.
    Ref* kept = nullptr;
    // The Ref is kept past the build to call invalidateSelf later. builds is shared with stamp, so
    // the counts continue at 4 and then 5.
    const Provider<int> selfStamp{"selfStamp", [&](Ref& ref) {
                                      kept = &ref;
                                      return ++builds;
                                  }};
    QCOMPARE(container.read(selfStamp), 4);
    kept->invalidateSelf();
    QCOMPARE(container.read(selfStamp), 5);
}

void TestStateContainer::disposeCallbacksRunBeforeRebuildAndAtTheEnd()
{
    QStringList log;
    const NotifierProvider<Counter> counter{"counter"};
    const Provider<int> base{"base", [&](Ref& ref) {
                                 const int value = ref.watch(counter);
                                 log << QStringLiteral("build base %1").arg(value);
                                 ref.onDispose([&log, value] { log << QStringLiteral("base first %1").arg(value); });
                                 ref.onDispose([&log, value] { log << QStringLiteral("base second %1").arg(value); });
                                 return value;
                             }};
    const Provider<int> top{"top", [&](Ref& ref) {
                                ref.onDispose([&log] { log << QStringLiteral("top"); });
                                return ref.watch(base);
                            }};
    auto container = std::make_unique<ProviderContainer>();
    container->read(top);
    // With nothing listening, the change disposes base's old value right away. The new value is
    // built on the read that follows.
    container->notifier(counter).increment();
    container->read(base);
    // Destroying the container disposes what is left. Dispose callbacks run in reverse order of
    // registration, as the second-before-first entries in the log show.
    container.reset();

    QCOMPARE(log, (QStringList{"build base 0", "base second 0", "base first 0", "build base 1",
                               // what watches goes before what it watches
                               "top", "base second 1", "base first 1"}));
}

// Notifier methods change the state that dependents watch: two steps give 10, and label shows 10 ×
// 100 = 1000.
void TestStateContainer::notifierMethodsChangeState()
{
    ProviderContainer container;
    const NotifierProvider<Accumulator> total{"total"};
    const Provider<int> label{"label", [&](Ref& ref) { return ref.watch(total) * 100; }};
    QCOMPARE(container.read(label), 0);
    container.notifier(total).addStep();
    container.notifier(total).addStep();
    QCOMPARE(container.read(total), 10);
    QCOMPARE(container.read(label), 1000);

    // A fake notifier through an override.
    class FakeCounter : public Counter {
    public:
        int build() override { return 100; }
    };
    const NotifierProvider<Counter> counter{"counter"};
    // overrideWith supplies a factory for the notifier, so the fake's build() starts it at 100 and
    // increment() gives 101.
    ProviderContainer faked({counter.overrideWith([] { return std::make_unique<FakeCounter>(); })});
    faked.notifier(counter).increment();
    QCOMPARE(faked.read(counter), 101);
}

// The builder throws while counter is 0. The error is kept and rethrown to dependents and direct
// reads alike, until a watched change leads to a successful rebuild: 4 + 1 = 5.
void TestStateContainer::buildErrorIsRethrownUntilRebuilt()
{
    const NotifierProvider<Counter> counter{"counter"};
    int builds = 0;
    const Provider<int> checked{"checked", [&](Ref& ref) {
                                    ++builds;
                                    if (ref.watch(counter) == 0)
                                        throw std::runtime_error("no accounts");
                                    return ref.watch(counter);
                                }};
    const Provider<int> dependent{"dependent", [&](Ref& ref) { return ref.watch(checked) + 1; }};
    ProviderContainer container;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, container.read(dependent));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, container.read(checked));
    QCOMPARE(builds, 1);  // the failure is kept, not retried on every read

    container.notifier(counter).set(4);
    QCOMPARE(container.read(dependent), 5);
}

void TestStateContainer::cycleIsReported_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("path");
    QTest::newRow("itself") << 1 << QStringLiteral("a -> a");
    QTest::newRow("two") << 2 << QStringLiteral("a -> b -> a");
    QTest::newRow("three") << 3 << QStringLiteral("a -> b -> c -> a");
}

// The builders refer to each other through pointers captured by reference, which are filled only
// after every provider exists. length picks a loop of 1, 2 or 3 providers, and the error message
// must end with the path of that loop.
void TestStateContainer::cycleIsReported()
{
    QFETCH(int, length);
    QFETCH(QString, path);
    const Provider<int>* a = nullptr;
    const Provider<int>* b = nullptr;
    const Provider<int>* c = nullptr;
    const Provider<int> providerA{"a", [&](Ref& ref) { return ref.watch(length == 1 ? *a : *b); }};
    const Provider<int> providerB{"b", [&](Ref& ref) { return ref.watch(length == 2 ? *a : *c); }};
    const Provider<int> providerC{"c", [&](Ref& ref) { return ref.watch(*a); }};
    a = &providerA;
    b = &providerB;
    c = &providerC;
    ProviderContainer container;
    try {
        container.read(providerA);
        QFAIL("a cycle did not throw");
    } catch (const CircularDependencyError& error) {
        QVERIFY2(error.message().endsWith(path), qPrintable(error.message()));
    }
}

// ---------------------------------------------------------------- families

namespace {
// The same checks run for several argument types. An equal argument must reach the same member:
// builds go 2 after reading both members, stay 2 for the copy, become 3 after other's counter
// changes, and become 4 because invalidating the family makes one rebuild too.
template <class Arg>
void checkIndependentMembers(const Arg& one, const Arg& other)
{
    int builds = 0;
    const NotifierProviderFamily<Counter, Arg> counters{"counters",
                                                        [](const Arg&) { return std::make_unique<Counter>(); }};
    const ProviderFamily<int, Arg> doubled{"doubled", [&](Ref& ref, const Arg& argument) {
                                               ++builds;
                                               return ref.watch(counters(argument)) * 2;
                                           }};
    ProviderContainer container;
    container.notifier(counters(one)).set(3);
    QCOMPARE(container.read(doubled(one)), 6);
    QCOMPARE(container.read(doubled(other)), 0);
    QCOMPARE(container.read(doubled(Arg(one))), 6);  // an equal argument is the same member
    QCOMPARE(builds, 2);

    container.notifier(counters(other)).set(1);
    QCOMPARE(container.read(doubled(other)), 2);
    QCOMPARE(container.read(doubled(one)), 6);
    QCOMPARE(builds, 3);

    container.invalidate(doubled);
    QCOMPARE(container.read(doubled(one)), 6);
    QCOMPARE(builds, 4);
}
}  // namespace

void TestStateContainer::familyMembersAreIndependent()
{
    // Stops at the first failing type, so the failure reported is that type's.
    checkIndependentMembers<qint64>(42, 43);
    if (QTest::currentTestFailed())
        return;
    checkIndependentMembers<QString>(QStringLiteral("Juan"), QStringLiteral("Maria"));
    if (QTest::currentTestFailed())
        return;
    checkIndependentMembers<Period>(Period{2024, 1}, Period{2024, 2});
}

// A family override applies to every argument: 7 gives "#7" and 8 gives "#8". A family that must
// be overridden throws with the family's name in a container without the override.
void TestStateContainer::familyOverrideCoversEveryMember()
{
    const ProviderFamily<QString, qint64> accountName{"accountName",
                                                      [](Ref&, const qint64& id) { return QString::number(id); }};
    const ProviderFamily<QString, qint64> database = ProviderFamily<QString, qint64>::mustBeOverridden("database");
    ProviderContainer container(
        {accountName.overrideWith([](Ref&, const qint64& id) { return QStringLiteral("#%1").arg(id); }),
         database.overrideWith([](Ref&, const qint64&) { return QStringLiteral("db"); })});
    QCOMPARE(container.read(accountName(7)), QStringLiteral("#7"));
    QCOMPARE(container.read(accountName(8)), QStringLiteral("#8"));
    QCOMPARE(container.read(database(1)), QStringLiteral("db"));

    ProviderContainer plain;
    try {
        plain.read(database(1));
        QFAIL("a family that must be overridden was read");
    } catch (const MissingOverrideError& error) {
        QCOMPARE(error.message(), QStringLiteral("database must be overridden"));
    }
}

// ---------------------------------------------------------------- auto-dispose

void TestStateContainer::autoDisposeWhenNothingListens()
{
    // Auto-dispose is deferred to an event loop turn. A read followed by a listen in the same turn
    // keeps the provider. A moved subscription stays active, and the provider is disposed only
    // after the last listener is cancelled and the loop turns, while a provider with the default
    // lifetime stays.
    int disposals = 0;
    const Provider<int> temporary{"temporary",
                                  [&](Ref& ref) {
                                      ref.onDispose([&] { ++disposals; });
                                      return 1;
                                  },
                                  Lifetime::AutoDispose};
    const Provider<int> lasting{"lasting", [](Ref&) { return 2; }};
    ProviderContainer container;

    // Read, then listened to in the same turn: kept.
    container.read(temporary);
    container.read(lasting);
    Subscription subscription = container.listen(temporary, [](const int&) {});
    QCoreApplication::processEvents();
    QVERIFY(container.exists(temporary));

    Subscription moved = std::move(subscription);
    QVERIFY(!subscription.isActive());
    QVERIFY(moved.isActive());
    QCoreApplication::processEvents();
    QVERIFY(container.exists(temporary));

    moved.cancel();
    QVERIFY(container.exists(temporary));  // not before the event loop turns
    QTRY_VERIFY(!container.exists(temporary));
    QCOMPARE(disposals, 1);
    QVERIFY(container.exists(lasting));

    // Read and never listened to: gone at the next turn; a new read builds it again.
    QCOMPARE(container.read(temporary), 1);
    QTRY_VERIFY(!container.exists(temporary));
    QCOMPARE(disposals, 2);
}

void TestStateContainer::autoDisposeWaitsForWatchers()
{
    const NotifierProvider<Counter> useFilter{"useFilter"};
    // Auto-dispose waits for watchers too: filter stays while keptList watches it. Once keptList
    // is rebuilt without watching it, filter is disposed at the next turn.
    const Provider<int> filter{"filter", [](Ref&) { return 3; }, Lifetime::AutoDispose};
    const Provider<int> keptList{"keptList", [&](Ref& ref) { return ref.watch(useFilter) ? ref.watch(filter) : 0; }};
    const Provider<int> screen{"screen", [&](Ref& ref) { return ref.watch(filter) * 2; }, Lifetime::AutoDispose};
    ProviderContainer container;

    container.notifier(useFilter).set(1);
    QCOMPARE(container.read(keptList), 3);
    Subscription subscription = container.listen(screen, [](const int&) {});
    subscription.cancel();
    QTRY_VERIFY(!container.exists(screen));
    QVERIFY(container.exists(filter));  // keptList still watches it

    container.notifier(useFilter).set(0);
    QCOMPARE(container.read(keptList), 0);
    QTRY_VERIFY(!container.exists(filter));
}

// The listener is bound to a QObject instead of a kept Subscription. Destroying the context ends
// it, so the second increment is not seen, and the auto-dispose counter is then removed.
void TestStateContainer::contextBoundListenerEndsWithContext()
{
    const NotifierProvider<Counter> counter{"counter", Lifetime::AutoDispose};
    ProviderContainer container;
    QList<int> seen;
    auto context = std::make_unique<QObject>();
    container.listen(counter, context.get(), [&](const int& next) { seen << next; });

    container.notifier(counter).increment();
    QCoreApplication::processEvents();
    QVERIFY(container.exists(counter));
    context.reset();
    container.notifier(counter).increment();

    QCOMPARE(seen, QList<int>{1});
    QTRY_VERIFY(!container.exists(counter));
}

QTEST_GUILESS_MAIN(TestStateContainer)
#include "tst_state_container.moc"
