// A large masterlist import as a person sees it: the real progress dialog over an offscreen window,
// while a heartbeat timer on the UI thread records the longest time the window could not have
// answered. Prints, for a .csv and an .xlsx list, the import time, how often the dialog's figures
// changed, the longest wait between two changes while saving, and the longest block.
//
//   bench_import_progress_dialog [rows] [work directory]
//
// Defaults: 100000 rows, a temporary directory. Each import goes into a fresh database file.
#include "core/state/state.h"
#include "data/database/app_database.h"
#include "features/collections/workspace/import_progress_dialog.h"
#include "features/collections/workspace/masterlist_import_run.h"
#include "features/common/app_database_provider.h"
#include "features/common/message_bar.h"
#include "screen_support/application_look.h"
#include "screen_support/bench_session.h"
#include "support/bench_timing.h"
#include "support/event_waits.h"
#include "support/masterlist_files.h"
#include "support/ui_heartbeat.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr qint64 kBlockAimMs = 50;

MasterlistContent content()
{
    MasterlistContent list;
    list.headers = {"Customer Name", "Account No", "Outstanding Amount", "Mobile Phone", "Address", "Aging"};
    list.cell = [](int row, int column, MasterlistFormat) -> MasterlistCell {
        const QByteArray r = QByteArray::number(row);
        switch (column) {
        case 0:
            return {"Debtor " + r + " dela Cruz"};
        case 1:
            return {"ACC-" + r};
        case 2:
            return {QByteArray::number(row % 90000 + 1000) + ".50", true};
        case 3:
            return {"0917" + QByteArray::number(1000000 + row)};
        case 4:
            return {r + " Rizal Street, Quezon City"};
        default:
            return {QByteArray::number(row % 400), true};
        }
    };
    return list;
}

struct Figures {
    double seconds = 0;
    qint64 imported = 0;
    int changes = 0;            // distinct texts of the dialog's count line
    qint64 longestStillMs = 0;  // longest the count line stayed the same once saving began
    qint64 blockedMs = 0;
    qint64 blockEndedAtMs = 0;
    qint64 blockedAfterFirstFrameMs = 0;  // the dialog's first paint left out
    qint64 savingFromMs = 0;              // when the dialog first showed a saved count
    qint64 savingToMs = 0;                // when it last changed
};

Figures importWithDialog(const QString& file, const QString& databasePath)
{
    for (const QString& suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(databasePath + suffix);
    AppDatabase database(databasePath);
    // Creates the file, so the schema is not timed.
    storeBenchUser(database);
    state::ProviderContainer container({appDatabaseProvider.overrideWithValue(&database),
                                        sessionProvider.overrideWith([] { return std::make_unique<BenchSession>(); })});
    QWidget screen;
    screen.resize(1280, 800);
    auto* bar = new MessageBar(&screen);
    screen.show();
    // The window's first paint is the window's cost, not the import's.
    QCoreApplication::processEvents();

    UiHeartbeat heartbeat;
    heartbeat.start();
    QElapsedTimer clock;
    clock.start();
    QFuture<void> done = importMasterlistWithProgress(screen, container, *bar, file, {}, false);

    Figures figures;
    QString shown;
    qint64 changedAt = 0;
    UiHeartbeat afterFirstFrame;
    bool served = false;
    const auto observe = [&] {
        if (std::exchange(served, true) && !afterFirstFrame.isActive())
            afterFirstFrame.start();
        const auto* dialog = screen.findChild<ImportProgressDialog*>();
        const auto* count = dialog ? dialog->findChild<QLabel*>(QStringLiteral("countText")) : nullptr;
        if (!count || count->text() == shown)
            return;
        const qint64 now = clock.elapsed();
        if (shown.contains(QLatin1String(" of ")))
            figures.longestStillMs = std::max(figures.longestStillMs, now - changedAt);
        else if (count->text().contains(QLatin1String(" of ")))
            figures.savingFromMs = now;
        figures.savingToMs = now;
        shown = count->text();
        changedAt = now;
        ++figures.changes;
    };
    waitUntil(
        [&] {
            observe();
            return done.isFinished();
        },
        "the import to finish", std::chrono::minutes(10));
    figures.seconds = double(clock.nsecsElapsed()) / 1e9;
    figures.blockedMs = heartbeat.longestMs();
    figures.blockEndedAtMs = heartbeat.longestEndedAtMs();
    figures.blockedAfterFirstFrameMs = afterFirstFrame.longestMs();
    const QString message = bar->lastText();
    std::printf("    outcome: %s\n", qPrintable(message));
    figures.imported = message.section(QLatin1Char(' '), 1, 1).toLongLong();
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyApplicationLook(app);
    const QStringList args = app.arguments();
    const MasterlistWorkspace work(args);
    const int rows = work.rows();
    const QString& dir = work.dir();
    const auto [xlsx, csv] = openMasterlist(dir, rows, content());

    for (const QString& path : {csv, xlsx}) {
        std::printf("\n  %s\n", qPrintable(QFileInfo(path).fileName()));
        const Figures f = importWithDialog(path, dir + QStringLiteral("/import.db"));
        std::printf("    import behind the dialog: %.2f s, %.0f rows/s\n", f.seconds, double(f.imported) / f.seconds);
        std::printf("    the dialog's figures changed %d times; longest unchanged while saving: %lld ms\n", f.changes,
                    static_cast<long long>(f.longestStillMs));
        std::printf("    saving shown from %lld ms to %lld ms\n", static_cast<long long>(f.savingFromMs),
                    static_cast<long long>(f.savingToMs));
        std::printf("    longest the UI thread was blocked: %lld ms, ending at %lld ms (aim: under %lld ms)\n",
                    static_cast<long long>(f.blockedMs), static_cast<long long>(f.blockEndedAtMs),
                    static_cast<long long>(kBlockAimMs));
        std::printf("    the same once the dialog's first frame is drawn: %lld ms\n",
                    static_cast<long long>(f.blockedAfterFirstFrameMs));
    }
    std::printf("\npeak memory (max RSS): %ld MiB\n", peakMemoryMiB());
    return 0;
}
