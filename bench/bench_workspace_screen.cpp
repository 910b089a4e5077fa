// The accounts workspace as a person uses it, on a large portfolio, driving the real screen
// offscreen in the application's look, inside a window already on screen as the application's is:
// each step is timed until the table has painted its new rows, while a heartbeat timer on the UI
// thread records the longest time the window could not have answered. A page change and a DPD card click stand beside their floor: the reads they made,
// run alone on a bare connection (aim: within 5 times that, and under 10 ms).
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
#include "screen_support/application_look.h"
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
#include <QVBoxLayout>

#include <cstdio>
#include <stdexcept>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr double kAimMs = 150;
constexpr double kStepAimMs = 10;  // a page change or a card click
constexpr double kStepFloorRatio = 5;
constexpr double kSearchAimMs = 100;  // up to kSearchAimAccounts accounts
constexpr double kLargeSearchAimMs = 150;
constexpr size_t kSearchAimAccounts = 200000;
constexpr double kBlockAimMs = 50;

struct Workspace {
    state::ProviderContainer& container;
    AccountsScreen& screen;

    // Runs the step, which must change the query, and serves events until the table holds the page
    // of the new query. The page is rebuilt within the step (the table listens to it), so once it
    // is no longer loading it is the new query's. Waiting for a change of the page instead would
    // wait forever when the new query has the same rows ("dela " after "dela") and the read ended
    // before the step returned: the state then goes from those rows to the same rows and nobody is
    // told.
    double timeUntilShown(const std::function<void()>& step)
    {
        const AccountsQuery before = container.read(accountsQueryProvider);
        QElapsedTimer timer;
        timer.start();
        step();
        if (container.read(accountsQueryProvider) == before) {
            std::fprintf(stderr, "benchmark step left the query as it was (search \"%s\", page %d)\n",
                         qPrintable(before.search), before.page);
            std::exit(2);
        }
        waitUntil([&] { return !container.read(accountsProvider).isLoading(); }, "the page of the new query");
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
};

}  // namespace

int main(int argc, char** argv)
{
    // Local time as the application has it: the system zone read once, not per conversion.
    platform::pinLocalTimeZone();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyApplicationLook(app);
    PortfolioDatabase portfolio(argc, argv);
    const QDateTime now = QDateTime::currentDateTime();
    const Dataset data = portfolio.open(now.toSecsSinceEpoch());
    std::printf("portfolio: %zu accounts\n", data.accountUuids.size());

    state::ProviderContainer container({appDatabaseProvider.overrideWithValue(&portfolio.db()),
                                        sessionProvider.overrideWith([] { return std::make_unique<BenchSession>(); }),
                                        clockProvider.overrideWithValue([now] { return now; })});
    refreshOnDatabaseChanges(container, portfolio.db());
    // The file is opened (and its indexes checked) before the clock starts, as at sign-in.
    runJob(portfolio.db(), [](SqlConnection&) {});

    // The workspace opens inside the application's window, which is on screen before the user
    // picks the section: the host stands for it, shown and painted before the clock starts.
    QWidget host;
    auto* hostLayout = new QVBoxLayout(&host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    host.resize(1400, 900);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        throw std::runtime_error("the host window never showed");
    QCoreApplication::processEvents();

    UiHeartbeat heartbeat;
    heartbeat.start();
    // Each step beside the reads it made, run alone on a bare connection.
    SqlFloor floor(portfolio.db());
    std::vector<double> firstDisplay;
    QElapsedTimer opening;
    opening.start();
    auto* screen = new AccountsScreen(container, &host);
    hostLayout->addWidget(screen);
    screen->show();
    waitUntil([&] { return !container.read(accountsProvider).isLoading(); }, "the first page of accounts");
    firstDisplay.push_back(double(opening.nsecsElapsed()) / 1e6);
    Workspace workspace{container, *screen};
    workspace.settle(portfolio.db());
    const double complete = double(opening.nsecsElapsed()) / 1e6;
    const qint64 openingBlocked = heartbeat.takeStepLongestMs();

    AccountsQueryController& query = container.notifier(accountsQueryProvider);
    std::printf("\n  %-52s %9s %9s\n", "step, until the table shows it", "median ms", "max ms");
    const auto printBlocked = [&heartbeat] {
        std::printf("  %-52s %9s %9lld\n", "  longest UI-thread block during it", "",
                    static_cast<long long>(heartbeat.takeStepLongestMs()));
    };
    // Its reads are those of a page change to the first page (below); the rest is building the screen.
    printRow("first display of the workspace", stats(firstDisplay), kAimMs);
    std::printf("  %-52s %9.2f %9s   counts over every account\n", "  its cards, counts and filters complete", complete,
                "");
    std::printf("  %-52s %9s %9lld\n", "  longest UI-thread block during it", "",
                static_cast<long long>(openingBlocked));

    const auto timeWithFloor = [&](const std::function<void()>& step, std::vector<double>& times,
                                   std::vector<double>& floors) {
        double shown = 0;
        const std::vector<QByteArray> reads = floor.record([&] { shown = workspace.timeUntilShown(step); });
        times.push_back(shown);
        floors.push_back(floor.measure(reads, 3).median);
        heartbeat.forgetGap();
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

    // Each letter of a search typed one at a time, timed until the table shows its page and again
    // until the count and the DPD cards show theirs; beside the reads both made, run alone.
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("search"));
    const QString typed = QStringLiteral("dela c");
    const double searchAim = data.accountUuids.size() > kSearchAimAccounts ? kLargeSearchAimMs : kSearchAimMs;
    std::vector<std::vector<double>> pageShown(typed.size()), allShown(typed.size());
    std::vector<std::vector<QByteArray>> searchReads(typed.size());
    const auto totalsSettled = [&container] { return !container.read(dpdBreakdownProvider).isLoading(); };
    for (int round = 0; round < 3; ++round) {
        search->clear();
        query.setSearch(QString());
        waitUntil([&] { return !container.read(accountsProvider).isLoading() && totalsSettled(); },
                  "the page and counts of an empty search");
        workspace.settle(portfolio.db());
        for (qsizetype letter = 0; letter < typed.size(); ++letter) {
            QElapsedTimer typing;
            const auto keystroke = [&] {
                typing.start();
                pageShown[letter].push_back(
                    workspace.timeUntilShown([&] { QTest::keyClick(search, typed.at(letter).toLatin1()); }));
                waitUntil(totalsSettled, "the count and cards of a search");
                QCoreApplication::processEvents();
                allShown[letter].push_back(double(typing.nsecsElapsed()) / 1e6);
            };
            // The floors are measured once the typing is over: run here they would block the window.
            if (round == 0)
                searchReads[letter] = floor.record(keystroke);
            else
                keystroke();
        }
    }
    // The same letters typed without a pause: each keystroke replaces the reads of the one before,
    // so the last one should wait for little more than its own reads.
    std::vector<double> burstPage, burstAll;
    for (int round = 0; round < 3; ++round) {
        search->clear();
        query.setSearch(QString());
        waitUntil([&] { return !container.read(accountsProvider).isLoading() && totalsSettled(); },
                  "the page and counts of an empty search");
        workspace.settle(portfolio.db());
        for (qsizetype letter = 0; letter + 1 < typed.size(); ++letter)
            QTest::keyClick(search, typed.at(letter).toLatin1());
        QElapsedTimer lastLetter;
        lastLetter.start();
        burstPage.push_back(workspace.timeUntilShown([&] { QTest::keyClick(search, typed.back().toLatin1()); }));
        waitUntil(totalsSettled, "the count and cards of a search");
        QCoreApplication::processEvents();
        burstAll.push_back(double(lastLetter.nsecsElapsed()) / 1e6);
    }

    std::vector<double> everyPage, everyAll;
    for (qsizetype letter = 0; letter < typed.size(); ++letter) {
        everyPage.insert(everyPage.end(), pageShown[letter].begin(), pageShown[letter].end());
        everyAll.insert(everyAll.end(), allShown[letter].begin(), allShown[letter].end());
    }
    printRow("search keystroke, until the page shows (every letter)", stats(everyPage), searchAim);
    printRow("search keystroke, until count and cards show", stats(everyAll), searchAim);
    printRow("typed without pauses: last letter until its page", stats(burstPage), searchAim);
    printRow("typed without pauses: last letter until its cards", stats(burstAll), searchAim);
    printBlocked();

    std::printf("  longest the UI thread was blocked: %lld ms (aim: under %.0f ms)\n",
                static_cast<long long>(heartbeat.longestMs()), kBlockAimMs);

    std::printf("\n  search keystroke, typing \"%s\" (aim %.0f ms)          page ms  +cards ms   floor ms\n",
                qPrintable(typed), searchAim);
    for (qsizetype letter = 0; letter < typed.size(); ++letter) {
        const QByteArray label = QStringLiteral("    \"%1\"").arg(typed.left(letter + 1)).toUtf8();
        const double all = stats(allShown[letter]).median;
        std::printf("  %-52s %9.2f %9.2f  %9.2f   %s\n", label.constData(), stats(pageShown[letter]).median, all,
                    floor.measure(searchReads[letter], 3).median, all <= searchAim ? "ok" : "ABOVE AIM");
    }
    std::printf("peak memory (max RSS): %ld MiB\n", peakMemoryMiB());
    return 0;
}
