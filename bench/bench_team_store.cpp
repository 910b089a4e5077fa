// Times what the time cards screen reads for a manager on a year of cards: the staff list, every
// card and the worked time per person; and the same for one person. Prints the figures and peak
// memory.
//
//   bench_team_store [staff] [days]
//
// Defaults: 50 staff, 365 days with one closed card each (a year of cards), a note every seventh day.

#include "data/database/app_database.h"
#include "data/repositories/team_repository.h"
#include "support/bench_timing.h"
#include "support/event_waits.h"
#include "support/team_dataset.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr double kScreenAimMs = 200;

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int staff = argc > 1 ? std::atoi(argv[1]) : 50;
    const int days = argc > 2 ? std::atoi(argv[2]) : 365;

    QTemporaryDir dir;
    AppDatabase db(dir.filePath(QStringLiteral("virav.db")));
    const TeamRepository team(db);
    const QStringList uuids = fillTeam(db, staff, days);
    std::printf("team store: %d staff, %d cards\n", staff, staff * days);
    std::printf("  %-52s %9s %9s\n", "milliseconds", "median", "max");

    printRow("manager's screen: staff, every card, worked time", measure([&] {
                 auto staffList = team.staff();
                 auto cards = team.timeCards(std::nullopt);
                 auto worked = team.workedHours();
                 waitForJob(worked);
                 if (staffList.result().size() != size_t(staff) || cards.result().size() != size_t(staff * days) ||
                     worked.result().size() != size_t(staff))
                     std::printf("  unexpected sizes\n");
             }),
             kScreenAimMs);
    printRow("every card", measure([&] { waitForJob(team.timeCards(std::nullopt)); }), kScreenAimMs);
    printRow("worked time per person", measure([&] { waitForJob(team.workedHours()); }), kScreenAimMs);
    printRow("agent's screen: own cards and open card", measure([&] {
                 auto own = team.timeCards(uuids[1]);
                 auto open = team.openCard(uuids[1]);
                 waitForJob(open);
                 waitForJob(own);
             }),
             kScreenAimMs);
    std::printf("  %-52s %9ld MiB\n", "peak memory", peakMemoryMiB());
    return 0;
}
