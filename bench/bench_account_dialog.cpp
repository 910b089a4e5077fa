// Times the account detail dialog over a large collections database, offscreen in the
// application's look: opening it on an account until its Details tab shows what the database
// holds, painted, and saving a logged call until the dialog shows the new attempt. Prints the
// figures (aim: opening in 15 ms at the median, beside the cost of its reads alone; the other
// steps in 100 ms; no single turn of the event loop while it opens above 50 ms).
//
//   bench_account_dialog [accounts] [activities] [database file]
//
// Defaults: 200000 accounts, 2000000 activities, a temporary file. A database file that already
// holds accounts is measured as it is, without generating anything.

#include "core/compliance/compliance_config.h"
#include "core/platform/local_time_zone.h"
#include "core/state/state.h"
#include "data/database/app_database.h"
#include "data/repositories/collections_query.h"
#include "data/repositories/compliance_settings_store.h"
#include "features/collections/account/account_detail_dialog.h"
#include "features/collections/account/activity_tab.h"
#include "features/collections/account/details_tab.h"
#include "features/collections/actions/log_activity_dialog.h"
#include "features/collections/state/account_detail_providers.h"
#include "features/collections/state/account_list_providers.h"
#include "features/common/app_database_provider.h"
#include "features/common/busy_button.h"
#include "features/common/load_state_view.h"
#include "features/common/session_provider.h"
#include "screen_support/application_look.h"
#include "screen_support/bench_session.h"
#include "support/bench_timing.h"
#include "support/collections_dataset.h"
#include "support/event_waits.h"
#include "support/sql_floor.h"
#include "support/ui_heartbeat.h"
#include "tables/app_settings_table.h"

#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr int kSamples = 40;
constexpr double kOpenAimMs = 15;  // in the application's look
constexpr double kAimMs = 100;
constexpr double kLongestBlockMs = 50;  // the window answers the user within this, always

template <class T>
bool isSettled(state::ProviderContainer& container, const state::ProviderOf<state::AsyncValue<T>>& provider)
{
    const auto& value = container.read(provider);
    return !value.isLoading() && (value.hasValue() || value.hasError());
}

// The Details tab shows the stored account with its arrangement, the agents and the client's fields.
bool detailsShown(state::ProviderContainer& container, const CollectionAccount& account)
{
    return isSettled(container, singleAccountProvider(account.uuid)) &&
           isSettled(container, latestArrangementProvider(account.uuid)) &&
           isSettled(container, assignableAgentsProvider) &&
           (!account.clientId || isSettled(container, clientVisibleFieldsProvider(*account.clientId)));
}

}  // namespace

int main(int argc, char** argv)
{
    // Local time as the application has it: the system zone read once, not per conversion.
    platform::pinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyApplicationLook(app);
    PortfolioDatabase portfolio(argc, argv);
    AppDatabase& db = portfolio.db();
    const Dataset data = portfolio.open(QDateTime::currentSecsSinceEpoch());
    // Calls are allowed at any hour, so that every save goes through whenever the bench runs.
    // Written as a fixture: the settings dialog offers no window that ends at midnight.
    runJob(db, [json = ComplianceConfig{.callWindowStartHour = 0, .callWindowEndHour = 24, .dailyFreqCap = 1000000}
                           .toJsonText()](SqlConnection& c) {
        c.insertOrUpdate(AppSettingsCompanion{.key = ComplianceSettingsStore::kSettingsKey, .value = json});
    });

    storeBenchUser(db, QStringLiteral("supervisor"));

    state::ProviderContainer container(
        {appDatabaseProvider.overrideWithValue(&db),
         // A supervisor: the dialog lists the assignable agents as well.
         sessionProvider.overrideWith([] { return std::make_unique<BenchSession>(QStringLiteral("supervisor")); })});
    refreshOnDatabaseChanges(container, db);
    const CollectionsQuery query(db);
    QWidget window;
    window.resize(1280, 800);

    std::mt19937 random(11);
    std::vector<CollectionAccount> sample;
    // Accounts that may be called: a do-not-contact account would refuse the logged call.
    while (sample.size() < size_t(kSamples)) {
        const QString uuid = data.accountUuids[random() % data.accountUuids.size()];
        const QFuture<std::optional<CollectionAccount>> read = query.account(uuid);
        waitForJob(read, "an account of the sample");
        const CollectionAccount account = *read.result();
        if (!account.doNotContact)
            sample.push_back(account);
    }

    UiHeartbeat heartbeat;
    heartbeat.start();
    std::vector<double> opening, openingFloor, openBlocks, repaints, history, saving;
    SqlFloor floor(db);
    // The first round warms the caches and is not counted.
    for (size_t i = 0; i <= sample.size(); ++i) {
        const CollectionAccount& account = sample[i == 0 ? 0 : i - 1];
        heartbeat.takeStepLongestMs();
        std::unique_ptr<AccountDetailDialog> dialog;
        double open = 0;
        // The reads the opening makes, kept to run alone for the floor.
        const std::vector<QByteArray> reads = floor.record([&] {
            const auto opened = SteadyClock::now();
            dialog = std::make_unique<AccountDetailDialog>(container, account, &window);
            dialog->show();
            waitUntil([&] { return detailsShown(container, account) && dialog->findChild<DetailsTab*>(); },
                      "the Details tab");
            // The layout and paint that the arrived values asked for.
            QCoreApplication::processEvents();
            open = millisecondsSince(opened);
        });
        // What painting the whole open dialog once more costs, for scale.
        const auto painting = SteadyClock::now();
        dialog->repaint();
        const double repainted = millisecondsSince(painting);
        const auto block = double(heartbeat.takeStepLongestMs());
        const double openFloor = floor.measure(reads, 3).median;

        auto start = SteadyClock::now();
        dialog->showTab(AccountDetailDialog::History);
        waitUntil([&] { return dialog->historyTab().states().showing() != LoadStateView::Showing::Loading; },
                  "the History tab");
        dialog->repaint();
        const double historyShown = millisecondsSince(start);

        const qint64 attempts = dialog->shownAccount().attempts;
        auto* log = new LogActivityDialog(container, dialog->shownAccount(), dialog.get());
        log->setAttribute(Qt::WA_DeleteOnClose);
        log->open();
        waitUntil([&] { return log->check().has_value(); }, "the contact-rule check");
        start = SteadyClock::now();
        log->primaryButton().click();
        auto* attemptsLabel = dialog->detailsTab().findChild<QLabel*>(QStringLiteral("attempts"));
        const QString expected = QStringLiteral("Attempts: %1").arg(attempts + 1);
        waitUntil(
            [&] {
                return attemptsLabel->text() == expected &&
                       isSettled(container, accountActivitiesProvider(account.uuid));
            },
            "the saved call");
        dialog->repaint();
        const double saved = millisecondsSince(start);

        if (i > 0) {
            opening.push_back(open);
            openingFloor.push_back(openFloor);
            openBlocks.push_back(block);
            repaints.push_back(repainted);
            history.push_back(historyShown);
            saving.push_back(saved);
        }
        dialog.reset();
        QCoreApplication::processEvents();
    }

    std::printf("\naccount detail dialog, %d accounts of the portfolio (aim at the median: open %.0f ms, the rest "
                "%.0f ms)\n",
                kSamples, kOpenAimMs, kAimMs);
    std::printf("  %-52s %9s %9s\n", "", "median ms", "max ms");
    const auto row = [](const char* what, const std::vector<double>& samples, double aim) {
        const Stats s = stats(samples);
        std::printf("  %-52s %9.2f %9.2f   %s\n", what, s.median, s.max, s.median <= aim ? "ok" : "ABOVE AIM");
    };
    row("open, Details tab showing the stored account", opening, kOpenAimMs);
    const Stats openFloor = stats(openingFloor);
    std::printf("  %-52s %9.2f %9.2f   its reads alone on a bare connection (%.0fx)\n", "open, floor", openFloor.median,
                openFloor.max, stats(opening).median / std::max(openFloor.median, 0.001));
    std::printf("  %-52s %9.2f %9.2f   for scale\n", "  the whole open dialog painted again", stats(repaints).median,
                stats(repaints).max);
    row("History tab, first shown", history, kAimMs);
    const Stats blocks = stats(openBlocks);
    std::printf("  %-52s %9.2f %9.2f   %s\n", "open, longest UI-thread block", blocks.median, blocks.max,
                blocks.max < kLongestBlockMs ? "ok" : "ABOVE AIM (50 ms)");
    row("save a logged call, dialog showing the new attempt", saving, kAimMs);
    std::printf("\npeak memory (max RSS): %ld MiB\n", peakMemoryMiB());
    return 0;
}
