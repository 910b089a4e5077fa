// Times the templates screen opening on a large set of templates, driving the real screen
// offscreen: from constructing the screen until its letter tiles are drawn. Each opening reads the
// templates afresh from the database (the first visit after signing in), and once more with the
// list already kept (a later visit).
//
//   bench_template_screen [templates]
//
// Default: 500 letter templates of the global scope, besides a few clients and SMS templates.

#include "core/collections/template_kind.h"
#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "data/database/app_database.h"
#include "data/database/sql_connection.h"
#include "features/common/app_database_provider.h"
#include "features/common/load_state_view.h"
#include "features/common/session_provider.h"
#include "features/common/template_providers.h"
#include "features/common/tile_list.h"
#include "features/messaging/templates/template_list.h"
#include "features/messaging/templates/template_tabs.h"
#include "features/messaging/templates/templates_screen.h"
#include "screen_support/application_look.h"
#include "screen_support/bench_session.h"
#include "screen_support/screen_open_timing.h"
#include "support/bench_timing.h"
#include "support/event_waits.h"
#include "tables/clients_table.h"
#include "tables/message_templates_table.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr double kOpenAimMs = 100;
constexpr int kDefaultTemplates = 500;
constexpr int kOpenings = 7;

QString benchTemplateUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Letters in the rich form with a heading, a placeholder and a list, as the editor stores them.
QString benchLetterBody(int i)
{
    return QStringLiteral(R"([{"insert":"Final demand %1"},{"insert":"\n","attributes":{"header":2}},)"
                          R"({"insert":"Dear <CH Name>, your balance of "},{"insert":"<Outstanding>",)"
                          R"("attributes":{"bold":true}},{"insert":" is past due. Settle it within seven days to )"
                          R"(avoid endorsement to our legal department.\n"},{"insert":"Pay at any branch"},)"
                          R"({"insert":"\n","attributes":{"list":"bullet"}}])")
        .arg(i);
}

void seedTemplates(AppDatabase& db, int letters)
{
    runJob(db, [letters](SqlConnection& c) {
        Transaction transaction(c);
        for (int i = 1; i <= 12; ++i)
            c.insert(ClientsCompanion::insert(benchTemplateUuid(), QStringLiteral("Client %1 Bank").arg(i)));
        for (int i = 0; i < letters; ++i) {
            auto row = MessageTemplatesCompanion::insert(
                benchTemplateUuid(), QStringLiteral("Demand letter %1 — second notice").arg(i), benchLetterBody(i));
            row.type = TemplateKind::kLetter;
            if (i % 3 == 0)
                row.category = std::optional<QString>(QStringLiteral("%1 DPD").arg(30 * (i % 6 + 1)));
            c.insert(row);
        }
        for (int i = 0; i < 20; ++i) {
            auto row = MessageTemplatesCompanion::insert(benchTemplateUuid(), QStringLiteral("Reminder %1").arg(i),
                                                         QStringLiteral("Hi <CH Name>, please settle <Outstanding>."));
            row.type = TemplateKind::kSms;
            c.insert(row);
        }
        transaction.commit();
    });
}

// Serves events for a moment, so that the heartbeat's next gap starts with the opening.
void settleEvents()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

// Opens the screen and serves events until every letter tile is in the list, then draws it.
ScreenStep openUntilDrawn(ScreenOpenTiming& timing, state::ProviderContainer& container, int letters)
{
    settleEvents();
    return timing.open<TemplatesScreen>(
        "the letter tiles",
        [letters](TemplatesScreen& screen) {
            TemplateList& list = screen.tabs().letters();
            return list.loadState().showing() == LoadStateView::Showing::Content &&
                   list.tiles().tiles().rowCount() == letters;
        },
        container);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyApplicationLook(app);
    const int letters = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultTemplates;
    QTemporaryDir dir;
    AppDatabase db(dir.filePath(QStringLiteral("bench_templates.db")));
    seedTemplates(db, letters);
    std::printf("templates: %d letters, 20 SMS, 12 clients\n", letters);

    const QDateTime now = QDateTime::currentDateTime();
    // A container of its own for each round, as after starting the application: nothing is kept
    // yet, so the first opening reads the templates from the database.
    const auto freshContainer = [&db, now] {
        auto container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{appDatabaseProvider.overrideWithValue(&db),
                                         sessionProvider.overrideWith([] { return std::make_unique<BenchSession>(); }),
                                         clockProvider.overrideWithValue([now] { return now; })});
        refreshOnDatabaseChanges(*container, db);
        return container;
    };

    ScreenOpenTiming timing(QSize(1280, 800));
    // A round opens the screen on a fresh container, then once more on the same one.
    const auto round = [&] {
        const auto container = freshContainer();
        const ScreenStep first = openUntilDrawn(timing, *container, letters);
        return std::pair{first, openUntilDrawn(timing, *container, letters)};
    };
    // The first round warms the fonts and the style; it is not counted.
    round();
    ScreenSteps fresh;
    ScreenSteps kept;
    for (int i = 0; i < kOpenings; ++i) {
        const auto [first, again] = round();
        fresh.add(first);
        kept.add(again);
    }

    // The block is the screen building and laying out all its tiles at once.
    const ScreenTable table("opening the templates screen, until drawn", ScreenTable::Floor::Omitted);
    table.printRow("templates read from the database", fresh, kOpenAimMs);
    table.printRow("templates already kept", kept, kOpenAimMs);
    std::printf("peak memory (max RSS): %ld MiB\n", peakMemoryMiB());
    return 0;
}
