// The accounts workspace as a person uses it, on a large portfolio, driving the real screen
// offscreen: each step is timed until the table has painted its new rows, while a heartbeat timer
// on the UI thread records the longest time the window could not have answered. A page change and a
// DPD card click stand beside their floor: the reads they made, run alone on a bare connection (aim:
// within 5 times that, and under 10 ms).
//
//   bench_workspace_screen [accounts] [activities] [database file]
#include "core/platform/local_time_zone.h"
#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "features/collections/state/account_list_providers.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/collections/workspace/accounts_screen.h"
#include "features/collections/workspace/accounts_table.h"
#include "features/collections/workspace/accounts_table_model.h"
#include "features/collections/workspace/dpd_cards.h"
#include "features/common/app_database_provider.h"
#include "features/common/load_state_view.h"
#include "features/common/session_provider.h"
#include "screen_support/bench_session.h"
#include "support/bench_timing.h"
#include "support/collections_dataset.h"
#include "support/event_waits.h"
#include "support/sql_floor.h"
#include "support/ui_heartbeat.h"
#include "tables/users_table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr double kAimMs = 150;
constexpr double kStepAimMs = 10;  // a page change or a card click
constexpr double kStepFloorRatio = 5;
constexpr double kSearchAimMs = 100;
constexpr double kBlockAimMs = 50;

struct Workspace {
    state::ProviderContainer& container;
    AccountsScreen& screen;

    // Runs the step and serves events until the table shows rows of a new page load, then a
    // little longer for the count and cards that follow.
    double timeUntilShown(const std::function<void()>& step)
    {
        const quint64 before = pageLoads;
        QElapsedTimer timer;
        timer.start();
        step();
        waitUntil([&] { return pageLoads != before && !container.read(accountsProvider).isLoading(); },
                  "a new page of accounts");
        // The paint the new rows asked for, of what changed only, as the window would draw it next.
        QCoreApplication::processEvents();
        return double(timer.nsecsElapsed()) / 1e6;
    }

    // Serves events until every part of the workspace (the cards, the counts, the filters' lists)
    // holds its values and the database worker has nothing left of them, so that the next step is
    // timed on its own and not behind the jobs of the one before.
    void settle(AppDatabase& database)
    {
        waitUntil(
            [this] {
                return !container.read(accountsProvider).isLoading() &&
                       !container.read(dpdBreakdownProvider).isLoading() &&
                       !container.read(campaignsProvider).isLoading() &&
                       !container.read(dueCountProvider).isLoading() &&
                       !container.read(teamCountsProvider).isLoading() &&
                       !container.read(segregationTodayProvider).isLoading();
            },
            "the whole workspace");
        waitForJob(database.run([](SqlConnection&) {}), "the jobs queued before");
    }

    quint64 pageLoads = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    // Local time as the application has it: the system zone read once, not per conversion.
    platform::pinLocalTimeZone();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PortfolioDatabase portfolio(argc, argv);
    const QDateTime now = QDateTime::currentDateTime();
    const Dataset data = portfolio.open(now.toSecsSinceEpoch());
    std::printf("portfolio: %zu accounts\n", data.accountUuids.size());

    state::ProviderContainer container({appDatabaseProvider.overrideWithValue(&portfolio.db()),
                                        sessionProvider.overrideWith([] { return std::make_unique<BenchSession>(); }),
                                        clockProvider.overrideWithValue([now] { return now; })});
    refreshOnDatabaseChanges(container, portfolio.db());
    // The file is opened (and its indexes checked) before the clock starts, as at sign-in.
    portfolio.db().runAndWait([](SqlConnection&) {});

    UiHeartbeat heartbeat;
    heartbeat.start();
    std::vector<double> firstDisplay;
    AccountsScreen* screen = nullptr;
    QElapsedTimer opening;
    opening.start();
    auto owned = std::make_unique<AccountsScreen>(container);
    screen = owned.get();
    Workspace workspace{container, *screen};
    const auto subscription = container.listen(accountsProvider, [&workspace](const auto& page) {
        if (!page.isLoading() && page.hasValue())
            ++workspace.pageLoads;
    });
    screen->resize(1400, 900);
    screen->show();
    waitUntil([&] { return !container.read(accountsProvider).isLoading(); }, "the first page of accounts");
    firstDisplay.push_back(double(opening.nsecsElapsed()) / 1e6);
    workspace.settle(portfolio.db());
    const double complete = double(opening.nsecsElapsed()) / 1e6;

    AccountsQueryController& query = container.notifier(accountsQueryProvider);
    std::printf("\n  %-52s %9s %9s\n", "step, until the table shows it", "median ms", "max ms");
    const auto printBlocked = [&heartbeat] {
        std::printf("  %-52s %9s %9lld\n", "  longest UI-thread block during it", "",
                    static_cast<long long>(heartbeat.takeStepLongestMs()));
    };
    printRow("first display of the workspace", stats(firstDisplay), kAimMs);
    std::printf("  %-52s %9.2f %9s   counts over every account\n", "  its cards, counts and filters complete", complete,
                "");
    printBlocked();

    // Each step beside the reads it made, run alone on a bare connection.
    SqlFloor floor(portfolio.db());
    const auto timeWithFloor = [&](const std::function<void()>& step, std::vector<double>& times,
                                   std::vector<double>& floors) {
        double shown = 0;
        const std::vector<QByteArray> reads = floor.record([&] { shown = workspace.timeUntilShown(step); });
        times.push_back(shown);
        floors.push_back(floor.measure(reads, 3).median);
    };
    const auto printStep = [](const char* what, const std::vector<double>& times, const std::vector<double>& floors) {
        const Stats application = stats(times);
        const Stats alone = stats(floors);
        const bool ok = application.median <= kStepAimMs && application.median <= kStepFloorRatio * alone.median;
        std::printf("  %-52s %9.2f %9.2f   floor %8.2f  %5.1fx   %s\n", what, application.median, application.max,
                    alone.median, alone.median > 0 ? application.median / alone.median : 0.0,
                    ok ? "ok" : "ABOVE AIM (10 ms, 5x)");
    };

    std::vector<double> pages, pageFloors;
    for (int i = 1; i <= 9; ++i)
        timeWithFloor([&] { query.setPage(i % 3 + 1); }, pages, pageFloors);
    printStep("page change", pages, pageFloors);
    printBlocked();
    workspace.settle(portfolio.db());

    std::vector<double> cards, cardFloors;
    const QStringList buckets{QStringLiteral("30"), QStringLiteral("90"), QStringLiteral("current")};
    for (int i = 0; i < 9; ++i) {
        const QString bucket = buckets[i % buckets.size()];
        timeWithFloor(
            [&] {
                QTest::mouseClick(screen->findChild<DpdCard*>(QStringLiteral("dpdCard_") + bucket), Qt::LeftButton);
            },
            cards, cardFloors);
    }
    printStep("DPD card click", cards, cardFloors);
    printBlocked();
    // Every step below changes the query, so each is sure to bring a new page.
    workspace.timeUntilShown([&] { query.setDpd(std::nullopt); });
    workspace.settle(portfolio.db());

    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("search"));
    std::vector<double> keystrokes;
    for (int round = 0; round < 3; ++round) {
        for (const QChar letter : QStringLiteral("dela c"))
            keystrokes.push_back(workspace.timeUntilShown([&] { QTest::keyClick(search, letter.toLatin1()); }));
        workspace.timeUntilShown([&] {
            search->clear();
            query.setSearch(QString());
        });
        workspace.settle(portfolio.db());
    }
    printRow("search keystroke (\"dela c\", each letter)", stats(keystrokes), kSearchAimMs);
    printBlocked();

    std::printf("  longest the UI thread was blocked: %lld ms (aim: under %.0f ms)\n",
                static_cast<long long>(heartbeat.longestMs()), kBlockAimMs);
    std::printf("peak memory (max RSS): %ld MiB\n", peakMemoryMiB());
    return 0;
}
