/*
 * Checks the report providers against a temporary database, with a signed-in session and a clock
 * that each test moves by hand. Each test builds a Fixture whose container overrides the database,
 * session and clock providers. It inserts rows through the fixture's helpers, then either reads
 * providers directly or watches them and waits with test::settled. The range, field-status and
 * commission parameters are changed through their notifiers, and the tests check that the
 * dependent reports recompute. The month boundaries of the default range and the rounding of
 * commission figures are pinned with concrete numbers.
 */
#include "core/platform/uuid.h"
#include "core/state/state.h"
#include "features/common/app_database_provider.h"
#include "features/reports/report_providers.h"
#include "support/collections_rows.h"
#include "support/provider_await.h"
#include "support/temp_database.h"
#include "support/ui/test_session.h"
#include "tables/app_settings_table.h"
#include "tables/collection_payments_table.h"
#include "tables/field_visits_table.h"

#include <QTest>

#include <functional>
#include <stdexcept>

using namespace virav;
using namespace virav::state;

using ParamsChange = std::function<CommissionParams(const CommissionParams&)>;
// Declared as metatypes so QTest data columns can hold a change function and the expected
// parameters, and QFETCH can take them back out.
Q_DECLARE_METATYPE(ParamsChange)
Q_DECLARE_METATYPE(CommissionParams)

namespace {

// Builds a local date-time. Omitted time parts default to zero, so at(2026, 3, 1) is the first
// second of March.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Holds one test's database, provider container and listeners. Members are built in declaration
// order, so temp and now exist before the container's overrides capture them.
struct Fixture {
    test::TempDatabase temp;
    // The clock the test moves by hand.
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(at(2026, 3, 15, 10));
    // The clock override copies the shared pointer, not the time, so assigning *now changes what
    // every later clock read returns. A provider that has already taken its range keeps it, as
    // rangeIsTakenWhenFirstUsedAndReplacedBySet shows.
    ProviderContainer container{{appDatabaseProvider.overrideWithValue(&temp.db()),
                                 sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); }),
                                 clockProvider.overrideWithValue([now = now] { return *now; })}};
    // Each subscription keeps one watched provider listening until the fixture is destroyed.
    std::vector<Subscription> subscriptions;

    // The reports are read by someone who reaches them: the super administrator does.
    Fixture()
    {
        // The session notifier is the TestSession built by the override, which is why the downcast
        // holds. Signing in before any report is read sets the role the reports check.
        static_cast<test::TestSession&>(container.notifier(sessionProvider))
            .signIn(QStringLiteral("boss"), QStringLiteral("super_admin"));
    }

    // Keeps a released provider alive, as a watching screen would.
    template <class T>
    void watch(const ProviderOf<AsyncValue<T>>& provider)
    {
        // The listener ignores every value; only the subscription's lifetime matters.
        subscriptions.push_back(container.listen(provider, [](const AsyncValue<T>&) {}));
    }

    void call(const QDateTime& when, const QString& agent)
    {
        // Every call row belongs to the account "acc". The agent's uuid doubles as its name, so
        // agent report rows read "ana" or "ben".
        auto row = test::activityRow(QStringLiteral("acc"), QStringLiteral("call"));
        row.occurredAt = when;
        row.agentUuid = agent;
        row.agentName = agent;
        test::insertRow(temp, row);
    }

    void payment(const QDateTime& when, qint64 cents)
    {
        // Each payment gets a fresh uuid and is always Ana's. With cfRateBps 1000, a payment of
        // 10100 cents carries a CF of 1010, as commissionSettersRecomputeTheReport checks.
        auto row = CollectionPaymentsCompanion::insert(platform::newUuid(), QStringLiteral("acc"), when);
        row.agentUuid = QStringLiteral("ana");
        row.agentName = QStringLiteral("Ana");
        row.amountCents = cents;
        row.cfRateBps = 1000;
        test::insertRow(temp, row);
    }

    void visit(const QString& status, const QString& notes)
    {
        // Visits differ only by status and notes; the notes identify which visits a filter kept.
        auto row = FieldVisitsCompanion::insert(platform::newUuid(), QStringLiteral("acc"));
        row.status = status;
        row.notes = notes;
        test::insertRow(temp, row);
    }
};

}  // namespace

class TestReportProviders : public QObject {
    Q_OBJECT

private slots:
    void defaultRangeIsTheCurrentMonth_data();
    void defaultRangeIsTheCurrentMonth();
    void rangeIsTakenWhenFirstUsedAndReplacedBySet();
    void reportsFollowTheRange();
    void aSupervisorWithoutClientsReadsEveryAccountsFigures();
    void fieldStatusFiltersVisits();
    void commissionParamsCopyWith_data();
    void commissionParamsCopyWith();
    void commissionSettersRecomputeTheReport();
    void cfRatesAreTheStoredOnes();
};

// Each row gives the clock's now and the month the default range must span, from midnight on the
// first day to 23:59:59 on the last. The rows cover a year end, both February lengths and the
// first and last seconds of a month.
void TestReportProviders::defaultRangeIsTheCurrentMonth_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::newRow("31 December") << at(2025, 12, 31, 23, 30) << at(2025, 12, 1) << at(2025, 12, 31, 23, 59, 59);
    QTest::newRow("February of a leap year") << at(2024, 2, 10) << at(2024, 2, 1) << at(2024, 2, 29, 23, 59, 59);
    QTest::newRow("February of another year")
        << at(2026, 2, 28, 23, 59, 59) << at(2026, 2, 1) << at(2026, 2, 28, 23, 59, 59);
    QTest::newRow("first second of a month") << at(2026, 4, 1) << at(2026, 4, 1) << at(2026, 4, 30, 23, 59, 59);
}

void TestReportProviders::defaultRangeIsTheCurrentMonth()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    Fixture f;
    *f.now = now;

    // The clock is set before the first read, so both providers take this month. The commission
    // parameters also start with a 5% agent rate and no allowance.
    QCOMPARE(f.container.read(reportRangeProvider), (ReportRange{from, to}));
    const CommissionParams params = f.container.read(commissionParamsProvider);
    QCOMPARE(params.from, from);
    QCOMPARE(params.to, to);
    QCOMPARE(params.agentRatePct, 5.0);
    QCOMPARE(params.baseAllowanceCents, qint64(0));
}

void TestReportProviders::rangeIsTakenWhenFirstUsedAndReplacedBySet()
{
    Fixture f;
    const ReportRange march{at(2026, 3, 1), at(2026, 3, 31, 23, 59, 59)};
    // The first read fixes the range at March, the clock's month at that moment.
    QCOMPARE(f.container.read(reportRangeProvider), march);
    // The month stays as first taken while the application runs on into April.
    *f.now = at(2026, 4, 2);
    QCOMPARE(f.container.read(reportRangeProvider), march);
    // commissionParamsProvider had not been read before, so it takes its own month from the clock
    // now: April.
    QCOMPARE(f.container.read(commissionParamsProvider).from, at(2026, 4, 1));

    // set stores the given instants as they are, without widening them to whole days, so the end
    // stays at noon.
    f.container.notifier(reportRangeProvider).set(at(2026, 1, 5), at(2026, 1, 6, 12));
    QCOMPARE(f.container.read(reportRangeProvider), (ReportRange{at(2026, 1, 5), at(2026, 1, 6, 12)}));
}

void TestReportProviders::reportsFollowTheRange()
{
    Fixture f;
    // Ana's two calls fall in March, the default month; Ben's one call falls in February.
    f.call(at(2026, 3, 10), QStringLiteral("ana"));
    f.call(at(2026, 3, 11), QStringLiteral("ana"));
    f.call(at(2026, 2, 10), QStringLiteral("ben"));
    f.watch(agentReportProvider);
    f.watch(reportSummaryProvider);
    // contacts counts only calls inside the range, so the March summary sees 2 of the 3 calls.
    QCOMPARE(test::settled(f.container, reportSummaryProvider).contacts, qint64(2));
    QCOMPARE(test::settled(f.container, agentReportProvider),
             (std::vector<AgentReportRow>{{.agentName = "ana", .attempts = 2}}));

    // Setting the range makes both watched reports reload, and February holds only Ben's call.
    f.container.notifier(reportRangeProvider).set(at(2026, 2, 1), at(2026, 2, 28, 23, 59, 59));
    QCOMPARE(test::settled(f.container, reportSummaryProvider).contacts, qint64(1));
    QCOMPARE(test::settled(f.container, agentReportProvider),
             (std::vector<AgentReportRow>{{.agentName = "ben", .attempts = 1}}));
}

// The figures are the office's, not the reader's own accounts'; who may read them follows the role
// as stored.
void TestReportProviders::aSupervisorWithoutClientsReadsEveryAccountsFigures()
{
    Fixture f;
    // Database changes must reach the container so that the later role update makes the reports
    // reload.
    refreshOnDatabaseChanges(f.container, f.temp.db());
    auto account = test::accountRow(QStringLiteral("Client seven's debtor"));
    account.uuid = QStringLiteral("acc");
    // The account sits under client 7, yet the supervisor signed in below still counts its call
    // and payment.
    account.clientId = std::optional<qint64>(7);
    test::insertRow(f.temp, account);
    f.call(at(2026, 3, 10), QStringLiteral("ana"));
    f.payment(at(2026, 3, 10), 5000);
    // Signing in again replaces the boss with a supervisor before either report is watched.
    static_cast<test::TestSession&>(f.container.notifier(sessionProvider))
        .signIn(QStringLiteral("sup"), QStringLiteral("supervisor"));
    f.watch(reportSummaryProvider);
    f.watch(commissionReportProvider);

    const ReportSummary summary = test::settled(f.container, reportSummaryProvider);
    QCOMPARE(summary.contacts, qint64(1));
    QCOMPARE(summary.collectedCents, qint64(5000));
    // The commission report counts the single 5000-cent payment as well.
    QCOMPARE(test::settled(f.container, commissionReportProvider).total.payments, qint64(1));

    // Made an agent, the same user reads them no more.
    f.temp.run(
        [](SqlConnection& c) { c.execute(QStringLiteral("UPDATE users SET role = 'agent' WHERE uuid = 'sup'")); });
    // The role change reaches the reports through the refresh hook asynchronously, so QTRY polls
    // until both turn into errors.
    QTRY_VERIFY(f.container.read(reportSummaryProvider).hasError());
    QTRY_VERIFY(f.container.read(commissionReportProvider).hasError());
}

void TestReportProviders::fieldStatusFiltersVisits()
{
    Fixture f;
    // One scheduled and one completed visit; the status filter starts unset.
    f.visit(QStringLiteral("scheduled"), QStringLiteral("planned"));
    f.visit(QStringLiteral("completed"), QStringLiteral("done"));
    f.watch(allVisitsProvider);
    auto notes = [&f] {
        QStringList texts;
        // settled waits for the provider to finish loading after each filter change.
        for (const VisitEntry& entry : test::settled(f.container, allVisitsProvider))
            texts << entry.visit.notes.value_or(QString());
        // Sorting makes the comparison independent of the order in which visits come back.
        texts.sort();
        return texts;
    };

    QCOMPARE(f.container.read(fieldStatusProvider), std::nullopt);
    QCOMPARE(notes(), (QStringList{"done", "planned"}));
    f.container.notifier(fieldStatusProvider).set(QStringLiteral("completed"));
    QCOMPARE(notes(), QStringList{"done"});
    // Setting nullopt clears the filter and brings back every visit.
    f.container.notifier(fieldStatusProvider).set(std::nullopt);
    QCOMPARE(notes(), (QStringList{"done", "planned"}));
}

void TestReportProviders::commissionParamsCopyWith_data()
{
    QTest::addColumn<ParamsChange>("change");
    QTest::addColumn<CommissionParams>("expected");
    // Every row starts from March with a 5% rate and 100 cents of allowance.
    const CommissionParams base{at(2026, 3, 1), at(2026, 3, 31, 23, 59, 59), 5.0, 100};
    // Adds one named row: the change to apply and the parameters it must give.
    auto row = [](const char* name, ParamsChange change, CommissionParams expected) {
        QTest::newRow(name) << change << expected;
    };
    // An empty change gives back base unchanged.
    row(
        "nothing", [](const auto& p) { return p.copyWith({}); }, base);
    row("from", [](const auto& p) { return p.copyWith({.from = at(2026, 2, 1)}); },
        {at(2026, 2, 1), base.to, 5.0, 100});
    row("to", [](const auto& p) { return p.copyWith({.to = at(2026, 4, 1)}); }, {base.from, at(2026, 4, 1), 5.0, 100});
    row("rate", [](const auto& p) { return p.copyWith({.agentRatePct = 7.25}); }, {base.from, base.to, 7.25, 100});
    // A zero passed explicitly replaces the old value, so copyWith must tell a field left out from
    // a field set to zero.
    row("allowance to zero", [](const auto& p) { return p.copyWith({.baseAllowanceCents = 0}); },
        {base.from, base.to, 5.0, 0});
    row("rate to zero and allowance",
        [](const auto& p) { return p.copyWith({.agentRatePct = 0.0, .baseAllowanceCents = 9}); },
        {base.from, base.to, 0.0, 9});
}

void TestReportProviders::commissionParamsCopyWith()
{
    QFETCH(ParamsChange, change);
    QFETCH(CommissionParams, expected);
    // This is the same base as in the data function, since the change functions carry only the
    // edit.
    const CommissionParams base{at(2026, 3, 1), at(2026, 3, 31, 23, 59, 59), 5.0, 100};
    QCOMPARE(change(base), expected);
}

void TestReportProviders::commissionSettersRecomputeTheReport()
{
    Fixture f;
    // Only the March payment is in the default range; the February one enters after setRange
    // below.
    f.payment(at(2026, 3, 5), 10100);
    f.payment(at(2026, 2, 5), 40000);
    f.watch(commissionReportProvider);
    CommissionParamsController& controller = f.container.notifier(commissionParamsProvider);
    auto total = [&f] { return test::settled(f.container, commissionReportProvider).total; };
    // With the 5% default rate: 1 payment, 10100 collected, CF 1010 at 1000 bps, commission 10100
    // × 5% = 505, and no allowance.
    QCOMPARE(total(), (CommissionRow{"TOTAL", 1, 10100, 1010, 505, 0}));

    controller.setAgentRate(2.5);
    // The setter updates the parameters provider itself, not only the report built from it.
    QCOMPARE(f.container.read(commissionParamsProvider).agentRatePct, 2.5);
    QCOMPARE(total(), (CommissionRow{"TOTAL", 1, 10100, 1010, 253, 0}));  // 252.5 away from zero

    controller.setBaseAllowance(50000);
    QCOMPARE(f.container.read(commissionParamsProvider).baseAllowanceCents, qint64(50000));
    // The allowance appears as its own figure and leaves payments, CF and commission as they were.
    QCOMPARE(total(), (CommissionRow{"TOTAL", 1, 10100, 1010, 253, 50000}));

    // Widening the range to February adds the 40000 payment: 50100 collected and CF 5010. The
    // commission is 50100 × 2.5% = 1252.5, rounded away from zero to 1253.
    controller.setRange(at(2026, 2, 1), at(2026, 3, 31, 23, 59, 59));
    const CommissionParams params = f.container.read(commissionParamsProvider);
    // setRange keeps the rate and allowance set earlier.
    QCOMPARE(params, (CommissionParams{at(2026, 2, 1), at(2026, 3, 31, 23, 59, 59), 2.5, 50000}));
    QCOMPARE(total(), (CommissionRow{"TOTAL", 2, 50100, 5010, 1253, 50000}));
}

void TestReportProviders::cfRatesAreTheStoredOnes()
{
    Fixture f;
    // With nothing stored, the provider gives the defaults.
    QCOMPARE(test::settled(f.container, cfRatesProvider), CfRates::defaults());
    // The setting is written as JSON under CfRates::kSettingsKey, and only the "current" rate is
    // given.
    f.temp.db().runAndWait([](SqlConnection& c) {
        c.insertOrUpdate(
            AppSettingsCompanion{.key = CfRates::kSettingsKey, .value = QStringLiteral(R"({"current":1000})")});
    });
    // This fixture has no database refresh hook, so the cached rates are invalidated by hand
    // before reading again.
    f.container.invalidate(cfRatesProvider);
    const CfRates rates = test::settled(f.container, cfRatesProvider);
    QCOMPARE(rates.rateFor(u"current"), 1000);
    // Keys missing from the stored JSON fall back to the default rate.
    QCOMPARE(rates.rateFor(u"30"), CfRates::defaults().rateFor(u"30"));
}

// A GUI-less main, since these tests read providers and create no widgets.
QTEST_GUILESS_MAIN(TestReportProviders)
#include "tst_report_providers.moc"
