#pragma once

#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "features/common/app_database_provider.h"
#include "features/common/date_pickers.h"
#include "features/team/stand_in_time_pickers.h"
#include "features/team/team_providers.h"
#include "features/team/time_pickers.h"
#include "support/temp_database.h"
#include "support/ui/stand_in_date_pickers.h"
#include "support/ui/test_session.h"
#include "support/ui_await.h"
#include "support/user_rows.h"

#include <QDateTime>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace virav::test {

// A database with people in it, a fixed "now" (10 March 2026, 18:30 in Manila), stand-in pickers
// and a test session, for the time-card and leave screens.
struct TeamScreenFixture {
    // Sets TZ and calls tzset before building the local QDateTime, so 18:30 is read as Manila time
    // on any machine; it runs first, as now's initializer.
    static QDateTime fixedNow()
    {
        qputenv("TZ", "Asia/Manila");
        tzset();
        return QDateTime(QDate(2026, 3, 10), QTime(18, 30));
    }

    QDateTime now = fixedNow();
    TempDatabase temp;
    std::shared_ptr<StandInDatePickers> datePickers = std::make_shared<StandInDatePickers>();
    std::shared_ptr<StandInTimePickers> timePickers = std::make_shared<StandInTimePickers>();
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()),
         sessionProvider.overrideWith([] { return std::make_unique<TestSession>(); }),
         clockProvider.overrideWithValue(platform::Clock([this] { return now; })),
         datePickersProvider.overrideWithValue(std::shared_ptr<DatePickers>(datePickers)),
         timePickersProvider.overrideWithValue(std::shared_ptr<TimePickers>(timePickers))}};
    User agent = storeUser(
        temp.db(), {.username = QStringLiteral("ana"), .role = AppRole::Agent, .name = QStringLiteral("Ana Agent")});
    User supervisor = storeUser(
        temp.db(),
        {.username = QStringLiteral("sam"), .role = AppRole::Supervisor, .name = QStringLiteral("Sam Supervisor")});

    TeamScreenFixture() { refreshOnDatabaseChanges(container, temp.db()); }

    // The static_cast holds because the override above makes the session provider's notifier a
    // TestSession.
    TestSession& session() { return static_cast<TestSession&>(container.notifier(sessionProvider)); }
    void signIn(const User& user) { session().signIn(user.uuid, user.role, user.name); }

    // ORDER BY id gives cards in insertion order, so index 0 is the first card stored.
    std::vector<TimeCard> storedCards()
    {
        return temp.run([](SqlConnection& c) {
            return c.selectRows<TimeCard>(QStringLiteral("SELECT * FROM time_cards ORDER BY id"));
        });
    }
    std::vector<LeaveRequest> storedLeave()
    {
        return temp.run([](SqlConnection& c) {
            return c.selectRows<LeaveRequest>(QStringLiteral("SELECT * FROM leave_requests ORDER BY id"));
        });
    }
};

}  // namespace virav::test
