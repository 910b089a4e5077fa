// Times opening three back-office screens, driving the real widgets offscreen in the application's
// look: from the screen's construction until its data is on the widgets and a frame of it has been
// painted, and the longest the window could not have answered meanwhile. Each screen is
// opened once to warm the caches, then several times, each in a fresh state container (as when the
// section is chosen in the sidebar, nothing is kept from the opening before).
//
//   bench_screen_open [staff] [days] [media files] [clients] [openings]
//
// Defaults: 50 staff with a year (365 days) of cards each, a media folder of 20,000 files, 500
// clients with 20 accounts each, 5 timed openings of each screen.

#include "core/platform/local_time_zone.h"
#include "core/platform/uuid.h"
#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "data/database/app_database.h"
#include "features/clients/clients_providers.h"
#include "features/clients/clients_screen.h"
#include "features/common/app_database_provider.h"
#include "features/common/data_table_view.h"
#include "features/common/pill.h"
#include "features/common/session_provider.h"
#include "features/common/tile_list.h"
#include "features/media/media_providers.h"
#include "features/media/media_screen.h"
#include "features/team/team_providers.h"
#include "features/team/time_cards_screen.h"
#include "screen_support/application_look.h"
#include "screen_support/bench_session.h"
#include "screen_support/screen_open_timing.h"
#include "support/bench_timing.h"
#include "support/event_waits.h"
#include "support/team_dataset.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr double kTimeCardsAimMs = 200;
constexpr double kMediaAimMs = 200;
constexpr double kClientsAimMs = 100;
// The smallest window the application supports; the screens are measured at it.
constexpr int kWidth = 960;
constexpr int kHeight = 600;

struct Sizes {
    int staff = 50;
    int days = 365;
    int mediaFiles = 20000;
    int clients = 500;
    int accountsPerClient = 20;
    int openings = 5;
};

// The files lie in the root, where the library opens.
void fillMediaRoot(AppDatabase& db, const Sizes& sizes)
{
    runJob(db, [&sizes](SqlConnection& c) {
        static const char* const kinds[] = {"pdf", "docx", "xlsx", "png", "jpg", "txt", "csv", "zip"};
        const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
        Transaction transaction(c);
        for (int i = 0; i < sizes.mediaFiles; ++i) {
            const QString extension = QLatin1String(kinds[i % 8]);
            const QString uuid = platform::newUuid();
            const QString name = QStringLiteral("Report %1 client %2.%3").arg(i).arg(i % 97).arg(extension);
            auto row = MediaFilesCompanion::insert(uuid, name, name, uuid + QLatin1Char('.') + extension);
            row.extension = std::optional<QString>(extension);
            row.size = 1000 + (i * 7919) % 5000000;
            row.createdAt = start.addSecs(i * 60);
            c.insert(row);
        }
        for (int i = 0; i < 12; ++i)
            c.insert(MediaFoldersCompanion::insert(platform::newUuid(), QStringLiteral("Folder %1").arg(i)));
        transaction.commit();
    });
}

void fillClients(AppDatabase& db, const Sizes& sizes)
{
    runJob(db, [&sizes](SqlConnection& c) {
        Transaction transaction(c);
        for (int i = 0; i < sizes.clients; ++i) {
            auto client = ClientsCompanion::insert(platform::newUuid(), QStringLiteral("Creditor %1 Lending").arg(i));
            client.code = std::optional<QString>(QStringLiteral("CR%1").arg(i, 4, 10, QLatin1Char('0')));
            client.isActive = i % 9 != 0;
            const qint64 clientId = c.insert(client);
            for (int a = 0; a < sizes.accountsPerClient; ++a) {
                auto account = CollectionAccountsCompanion::insert(platform::newUuid(),
                                                                   QStringLiteral("Debtor %1-%2").arg(i).arg(a));
                account.clientId = std::optional<qint64>(clientId);
                c.insert(account);
            }
        }
        transaction.commit();
    });
}

// Opens the screen once to warm the caches, then openings times, each in a fresh container, and
// prints its row.
template <class Screen>
void report(ScreenOpenTiming& timing, const ScreenTable& table, const QString& label, double aimMs, int openings,
            const std::function<std::unique_ptr<state::ProviderContainer>()>& makeContainer,
            const std::function<bool(state::ProviderContainer&, Screen&)>& shown)
{
    const QByteArray what = label.toUtf8();
    const auto openOnce = [&] {
        const std::unique_ptr<state::ProviderContainer> container = makeContainer();
        return timing.open<Screen>(
            what.constData(), [&](Screen& screen) { return shown(*container, screen); }, *container);
    };
    openOnce();
    table.printRow(what.constData(), repeatSteps(openings, openOnce), aimMs);
}

}  // namespace

int main(int argc, char** argv)
{
    // Local time as the application has it: the system zone read once, not per conversion.
    platform::pinLocalTimeZone();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyApplicationLook(app);
    Sizes sizes;
    if (argc > 1)
        sizes.staff = std::atoi(argv[1]);
    if (argc > 2)
        sizes.days = std::atoi(argv[2]);
    if (argc > 3)
        sizes.mediaFiles = std::atoi(argv[3]);
    if (argc > 4)
        sizes.clients = std::atoi(argv[4]);
    if (argc > 5)
        sizes.openings = std::max(1, std::atoi(argv[5]));

    QTemporaryDir dir;
    AppDatabase db(dir.filePath(QStringLiteral("virav.db")));
    fillTeam(db, sizes.staff, sizes.days);
    fillMediaRoot(db, sizes);
    fillClients(db, sizes);
    const QString mediaStore = dir.filePath(QStringLiteral("media"));
    const QDateTime now = QDateTime::currentDateTime();
    const size_t cards = size_t(sizes.staff) * size_t(sizes.days);
    std::printf("opening screens at %dx%d: %zu time cards of %d staff, %d media files, %d clients\n", kWidth, kHeight,
                cards, sizes.staff, sizes.mediaFiles, sizes.clients);

    const auto containerFor = [&](const QString& role) {
        return [&db, &mediaStore, now, role] {
            return std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
                appDatabaseProvider.overrideWithValue(&db),
                sessionProvider.overrideWith([role] { return std::make_unique<BenchSession>(role); }),
                clockProvider.overrideWithValue([now] { return now; }),
                mediaStoreFolderProvider.overrideWithValue(mediaStore)});
        };
    };

    ScreenOpenTiming timing(QSize(kWidth, kHeight));
    const ScreenTable table("from construction to data painted", ScreenTable::Floor::Omitted);
    report<TimeCardsScreen>(
        timing, table, QStringLiteral("time cards, manager, %1 days for %2 staff").arg(sizes.days).arg(sizes.staff),
        kTimeCardsAimMs, sizes.openings, containerFor(QStringLiteral("admin")),
        [cards, &sizes](state::ProviderContainer& container, TimeCardsScreen& screen) {
            const auto* list = screen.findChild<TileListView*>(QStringLiteral("timeCardList"));
            return settled(container.read(timeCardsProvider(std::nullopt))) && settled(container.read(staffProvider)) &&
                   settled(container.read(workedHoursProvider)) && size_t(list->tiles().rowCount()) == cards &&
                   screen.findChildren<Pill*>(QStringLiteral("workedChip")).size() == sizes.staff;
        });
    report<MediaScreen>(timing, table, QStringLiteral("media library, a folder of %1 files").arg(sizes.mediaFiles),
                        kMediaAimMs, sizes.openings, containerFor(QStringLiteral("agent")),
                        [&sizes](state::ProviderContainer& container, MediaScreen& screen) {
                            const auto* files = screen.findChild<DataTableView*>(QStringLiteral("filesTable"));
                            const auto* statsLine = screen.findChild<QLabel*>(QStringLiteral("statsLine"));
                            return settled(container.read(mediaFilesProvider)) &&
                                   settled(container.read(mediaFoldersProvider)) &&
                                   settled(container.read(mediaStatsProvider)) &&
                                   files->model()->rowCount() == sizes.mediaFiles && !statsLine->text().isEmpty();
                        });
    report<ClientsScreen>(timing, table, QStringLiteral("clients, %1 clients").arg(sizes.clients), kClientsAimMs,
                          sizes.openings, containerFor(QStringLiteral("super_admin")),
                          [&sizes](state::ProviderContainer& container, ClientsScreen& screen) {
                              return settled(container.read(clientListProvider)) &&
                                     settled(container.read(clientCardCountsProvider)) &&
                                     screen.clientList().tiles().rowCount() == sizes.clients;
                          });
    std::printf("  %-44s %9ld MiB\n", "peak memory", peakMemoryMiB());
    return 0;
}
