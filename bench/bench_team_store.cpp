// Times what the time cards screen reads for a manager on a year of cards: the staff list, every
// card and the worked time per person; and the same for one person. Prints the figures and peak
// memory.
//
//   bench_team_store [staff] [days]
//
// Defaults: 50 staff, 365 days with one closed card each (a year of cards).

#include "core/access/app_role.h"
#include "core/platform/uuid.h"
#include "data/database/app_database.h"
#include "data/repositories/team_repository.h"
#include "support/bench_timing.h"
#include "support/event_waits.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr double kScreenAimMs = 200;

QStringList fillTeam(AppDatabase& db, int staff, int days)
{
    return runJob(db, [staff, days](SqlConnection& c) {
        QStringList uuids;
        Transaction transaction(c);
        for (int s = 0; s < staff; ++s) {
            const QString uuid = platform::newUuid();
            auto user = UsersCompanion::insert(uuid, QStringLiteral("Staff %1").arg(s, 2, 10, QLatin1Char('0')),
                                               QStringLiteral("staff%1").arg(s), QStringLiteral("*"));
            user.role = app_role::value(s % 10 == 0 ? AppRole::Supervisor : AppRole::Agent);
            c.insert(user);
            uuids << uuid;
        }
        const QDateTime first(QDate(2025, 1, 1), QTime(8, 0));
        for (int d = 0; d < days; ++d) {
            for (int s = 0; s < staff; ++s) {
                const QDateTime in = first.addDays(d).addSecs((s % 60) * 60);
                auto card = TimeCardsCompanion::insert(platform::newUuid(), uuids[s], in);
                card.clockOut = std::optional<QDateTime>(in.addSecs(8 * 3600 + (d % 30) * 60));
                card.createdBy = std::optional<QString>(uuids[s]);
                c.insert(card);
            }
        }
        transaction.commit();
        return uuids;
    });
}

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
