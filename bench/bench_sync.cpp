// Times synchronisation against the stand-in hub on loopback: a PC pushing its pending accounts and
// activities, a second, empty PC pulling and writing them, and a synchronisation with nothing to
// move. Prints the figures and each step's peak memory.
//
//   bench_sync [accounts] [activities] [database file] [--sealed]
//
// Defaults: 200000 accounts, 1000000 activities, a temporary file. --sealed sets a passphrase on
// both PCs, so every row is sealed on the way out and opened on the way in.

#include "core/security/secure_store.h"
#include "data/database/app_database.h"
#include "data/database/performance_indexes.h"
#include "data/repositories/sync_repository.h"
#include "support/bench_timing.h"
#include "support/collections_dataset.h"
#include "support/process_memory.h"
#include "sync_hub/hub_process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr double kAimBulkSeconds = 60;
constexpr double kAimNothingMs = 200;
constexpr long kAimPeakMiB = 1024;

// The secure store of a benchmark PC: in memory, every future finished at once.
class BenchSecureStore final : public SecureStore {
public:
    QFuture<std::optional<QString>> read(const QString& key) const override
    {
        return QtFuture::makeReadyFuture(entries_.contains(key) ? std::optional<QString>(entries_.value(key))
                                                                : std::nullopt);
    }
    QFuture<void> write(const QString& key, const QString& text) override
    {
        entries_.insert(key, text);
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> remove(const QString& key) override
    {
        entries_.remove(key);
        return QtFuture::makeReadyFuture();
    }

private:
    QHash<QString, QString> entries_;
};

template <class T>
T wait(QFuture<T> future)
{
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<T>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

struct Pc {
    Pc(AppDatabase& database, const QString& hubUrl, const QString& passphrase) : repository(database, secrets)
    {
        wait(repository.setServerUrl(hubUrl));
        wait(repository.secrets().setPassphrase(passphrase));
    }

    BenchSecureStore secrets;
    SyncRepository repository;
};

SyncResult timedSync(Pc& pc, const char* what, double aimSeconds)
{
    resetPeakResident();
    const auto start = SteadyClock::now();
    const SyncResult result = wait(pc.repository.syncNow());
    const double seconds = secondsSince(start);
    const long peakMiB = peakResidentKiB() / 1024;
    if (!result.ok) {
        std::printf("  %-30s FAILED: %s\n", what, qPrintable(result.message));
        return result;
    }
    std::printf("  %-30s pushed %8d  pulled %8d  skipped %d  %7.1f s  peak %5ld MiB   %s\n", what, result.pushed,
                result.pulled, result.skipped, seconds, peakMiB,
                seconds <= aimSeconds && peakMiB <= kAimPeakMiB ? "ok" : "ABOVE AIM");
    return result;
}

void nothingToMove(Pc& pc, const char* what)
{
    const Stats figures = measure([&pc] { wait(pc.repository.syncNow()); }, 10);
    printRow(what, figures, kAimNothingMs);
}

// Exactly the accounts and activities are pending, as on a PC that has taken in a portfolio.
void markOnlyAccountsAndActivitiesPending(AppDatabase& database)
{
    database.runAndWait([](SqlConnection& c) {
        Transaction transaction(c);
        for (const char* table :
             {"users", "roles", "collection_payments", "field_visits", "payment_arrangements", "message_templates"})
            c.execute(QStringLiteral("UPDATE %1 SET sync_status = 'synced' WHERE sync_status = 'pending'")
                          .arg(QLatin1String(table)));
        for (const char* table : {"collection_accounts", "collection_activities"})
            c.execute(QStringLiteral("UPDATE %1 SET sync_status = 'pending'").arg(QLatin1String(table)));
        c.execute(QStringLiteral("DELETE FROM sync_state"));
        transaction.commit();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool sealed = false;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sealed") == 0)
            sealed = true;
        else
            arguments.push_back(argv[i]);
    }
    const QString passphrase = sealed ? QStringLiteral("benchmark passphrase") : QString();

    PortfolioDatabase portfolio(int(arguments.size()), arguments.data(), 200000, 1000000);
    AppDatabase& first = portfolio.db();
    portfolio.open(QDateTime::currentSecsSinceEpoch());
    first.runAndWait([](SqlConnection& c) { createPerformanceIndexes(c); });
    markOnlyAccountsAndActivitiesPending(first);

    QTemporaryDir dir;
    const hub::HubProcess hub({QStringLiteral(VIRAV_SYNC_HUB), dir.filePath(QStringLiteral("hub.db"))});
    AppDatabase second(dir.filePath(QStringLiteral("second.db")));
    second.runAndWait([](SqlConnection& c) { createPerformanceIndexes(c); });
    Pc pushing(first, hub.url(), passphrase);
    Pc pulling(second, hub.url(), passphrase);

    std::printf("\nsynchronisation through the stand-in hub on loopback%s (aims: %.0f s and %ld MiB each; "
                "%.0f ms with nothing to move)\n",
                sealed ? ", sealed" : "", kAimBulkSeconds, kAimPeakMiB, kAimNothingMs);
    timedSync(pushing, "push from the first PC", kAimBulkSeconds);
    timedSync(pulling, "pull into the empty PC", kAimBulkSeconds);

    std::printf("\n  %-52s %9s %9s\n", "nothing to move (10 runs)", "median ms", "max ms");
    nothingToMove(pushing, "the first PC");
    nothingToMove(pulling, "the second PC");
    std::printf("\npeak memory of the whole run: %ld MiB\n", peakMemoryMiB());
    return 0;
}
