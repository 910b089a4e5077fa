/*
 * Fills the database with a team and its time cards in one worker job and one transaction, and
 * returns the uuids the cards refer to.
 */
#include "support/team_dataset.h"

#include "core/access/app_role.h"
#include "core/platform/uuid.h"
#include "data/database/app_database.h"
#include "support/event_waits.h"
#include "tables/time_cards_table.h"
#include "tables/users_table.h"

#include <QDateTime>

#include <optional>

namespace virav::bench {

QStringList fillTeam(AppDatabase& db, int staff, int days)
{
    return runJob(db, [staff, days](SqlConnection& c) {
        QStringList uuids;
        Transaction transaction(c);
        for (int s = 0; s < staff; ++s) {
            const QString uuid = platform::newUuid();
            // Names are padded to two digits, as in Staff member 07. With 25 staff, members 0, 10
            // and 20 are supervisors.
            auto user = UsersCompanion::insert(uuid, QStringLiteral("Staff member %1").arg(s, 2, 10, QLatin1Char('0')),
                                               QStringLiteral("staff%1").arg(s), QStringLiteral("*"));
            user.role = app_role::value(s % 10 == 0 ? AppRole::Supervisor : AppRole::Agent);
            c.insert(user);
            uuids << uuid;
        }
        const QDateTime first(QDate(2025, 1, 1), QTime(8, 0));
        for (int d = 0; d < days; ++d) {
            for (int s = 0; s < staff; ++s) {
                // The offset wraps every 60 people: person 61 clocks in at 08:01. On day 29 the
                // card closes 8 h 29 min after clocking in.
                const QDateTime in = first.addDays(d).addSecs((s % 60) * 60);
                auto card = TimeCardsCompanion::insert(platform::newUuid(), uuids[s], in);
                card.clockOut = std::optional<QDateTime>(in.addSecs(8 * 3600 + (d % 30) * 60));
                card.createdBy = std::optional<QString>(uuids[s]);
                // Days 0, 7, 14 and so on carry a note.
                if (d % 7 == 0)
                    card.note = std::optional<QString>(QStringLiteral("Field visits in the afternoon"));
                c.insert(card);
            }
        }
        transaction.commit();
        return uuids;
    });
}

}  // namespace virav::bench
