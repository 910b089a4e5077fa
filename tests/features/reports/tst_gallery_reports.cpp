/*
 * Renders gallery screenshots of the reports, field visits and commission screens in their empty,
 * error, loaded, long-name, small-window and message-bar states. Each test builds a Fixture, which
 * holds a temporary database and a provider container that uses it, a test session and a fixed
 * clock, with a super admin signed in. The shoot helper builds a screen on that container, sizes
 * and shows it, and drains pending database work. It can then run a prepare step and drain again,
 * and it saves the shot. Error shots come from renaming a table in a fresh fixture before any
 * screen reads it.
 */
#include "app/theme_installer.h"
#include "core/platform/uuid.h"
#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "features/common/app_database_provider.h"
#include "features/common/date_range_dialog.h"
#include "features/common/message_bar.h"
#include "features/reports/commission/commission_screen.h"
#include "features/reports/field_visits_screen.h"
#include "features/reports/report_providers.h"
#include "features/reports/report_range_pick.h"
#include "features/reports/reports_screen.h"
#include "support/collections_rows.h"
#include "support/report_rows.h"
#include "support/temp_database.h"
#include "support/ui/gallery.h"
#include "support/ui/test_session.h"
#include "support/ui_await.h"
#include "tables/collection_payments_table.h"
#include "tables/field_visits_table.h"

#include <QApplication>
#include <QTest>

#include <ctime>
#include <functional>

using namespace virav;

namespace {

// Fixed clock for every fixture: seeded calls and payments on 9 March fall the day before it, and
// the visit scheduled for 20 March lies ten days ahead.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30));
const QSize kLarge(1280, 800);
const QSize kSmall(960, 600);
// The room the smallest window leaves a screen beside the sidebar.
const QSize kBesideSidebar(960 - 256, 600);
// Used as both account and agent name, so the narrow shots meet text far longer than any seeded
// row.
const QString kLongName = QStringLiteral("MARIA CLARA DELOS SANTOS-VILLANUEVA DE LA PAZ Y GONZAGA");

// Member order matters: temp is built before container takes &temp.db(), and container is
// destroyed first, while the database still exists.
struct Fixture {
    test::TempDatabase temp;
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()),
         sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); }),
         clockProvider.overrideWithValue([] { return kNow; })}};

    Fixture()
    {
        // Wired before any screen reads, so rows added later by seeding or addLongNames reach
        // screens built afterwards.
        refreshOnDatabaseChanges(container, temp.db());
        // The cast holds only because the sessionProvider override above creates a TestSession.
        static_cast<test::TestSession&>(container.notifier(sessionProvider))
            .signIn(QStringLiteral("u1"), QStringLiteral("super_admin"), QStringLiteral("Office Admin"));
    }

    // A long account name, agent name and visit area beside the portfolio.
    void addLongNames()
    {
        // All four rows share the fixed account uuid "acc-long", so the call, payment and visit
        // attach to the long-named account.
        temp.run([](SqlConnection& c) {
            auto account = test::accountRow(kLongName);
            account.uuid = QStringLiteral("acc-long");
            c.insert(account);
            auto call = test::activityRow(QStringLiteral("acc-long"), QStringLiteral("call"));
            call.occurredAt = QDateTime(QDate(2026, 3, 9), QTime(15, 0));
            call.agentUuid = std::optional(QStringLiteral("agent-long"));
            call.agentName = std::optional(kLongName);
            call.connected = std::optional(true);
            c.insert(call);
            auto payment = CollectionPaymentsCompanion::insert(platform::newUuid(), QStringLiteral("acc-long"),
                                                               QDateTime(QDate(2026, 3, 9), QTime(16, 0)));
            payment.agentUuid = std::optional(QStringLiteral("agent-long"));
            payment.agentName = std::optional(kLongName);
            // 123456789 cents is 1,234,567.89, and 3500 basis points is a 35% rate, large enough
            // to widen the amount columns.
            payment.amountCents = 123456789;
            payment.cfRateBps = 3500;
            c.insert(payment);
            auto visit = FieldVisitsCompanion::insert(QStringLiteral("visit-long"), QStringLiteral("acc-long"));
            visit.area = std::optional(QStringLiteral("Barangay San Isidro Labrador, Quezon City, Metro Manila"));
            visit.disposition = std::optional(QStringLiteral("not_found"));
            visit.result = std::optional(QStringLiteral("Neighbour says the family moved to the province last year"));
            visit.scheduledDate = std::optional(QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
            c.insert(visit);
        });
    }

    // Queries naming the table then fail. A second call on the same database would try to rename
    // another table to "gone" as well, so break only one table per fixture.
    void breakTable(const char* table)
    {
        const QString sql = QStringLiteral("ALTER TABLE %1 RENAME TO gone").arg(QLatin1String(table));
        temp.run([sql](SqlConnection& c) { c.execute(sql); });
    }
};

template <class Screen>
void shoot(Fixture& f, const QString& name, QSize size, const std::function<void(Screen&)>& prepare = {})
{
    Screen screen(f.container);
    screen.resize(size);
    screen.show();
    // Draining after show lets the first load finish before the capture.
    test::drainDatabase(f.temp.db());
    if (prepare) {
        prepare(screen);
        // Drained again because the prepare step may change provider state and start a reload.
        test::drainDatabase(f.temp.db());
    }
    // QVERIFY returns only from this helper on failure, so the calling test goes on to its next
    // shot with the failure already recorded.
    QVERIFY(test::saveGalleryShot(screen, name, size));
}

}  // namespace

class TestGalleryReports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void reportsStates();
    void fieldVisitsStates();
    void commissionStates();
};

void TestGalleryReports::initTestCase()
{
    // Pins local time so kNow and the seeded QDateTimes land on the same days on every machine;
    // tzset makes the C runtime reread TZ.
    qputenv("TZ", "Asia/Manila");
    tzset();
    // A fixed theme keeps the shots comparable between runs.
    ThemeInstaller::apply(*qApp, AppTheme::light());
}

void TestGalleryReports::reportsStates()
{
    {
        Fixture f;
        shoot<ReportsScreen>(f, QStringLiteral("reports_empty"), kLarge);
    }
    {
        // Broken before anything is read: a renamed table is no change notice, so a screen opened
        // after an earlier one would show the earlier, empty value.
        Fixture f;
        f.breakTable("collection_activities");
        shoot<ReportsScreen>(f, QStringLiteral("reports_error"), kLarge);
    }
    // One fixture serves the remaining shots, so the long-name shots also show the seeded
    // portfolio.
    Fixture f;
    test::ReportPortfolio::seed(f.temp);
    shoot<ReportsScreen>(f, QStringLiteral("reports_loaded"), kLarge);
    f.addLongNames();
    shoot<ReportsScreen>(f, QStringLiteral("reports_long_names_small"), kSmall);
    shoot<ReportsScreen>(f, QStringLiteral("reports_long_names_beside_sidebar"), kBesideSidebar);
    shoot<ReportsScreen>(f, QStringLiteral("reports_message_bar"), kLarge, [](ReportsScreen& screen) {
        screen.messageBar().success(QStringLiteral("Exported 12 call log(s)."));
    });
    // "Choose dates" opens on the month as it stands, its days after tomorrow included.
    const ReportRange month = f.container.read(reportRangeProvider);
    const DateRange offered = ReportRangePick::offeredDays(month, kNow);
    DateRangeDialog dates(ReportRangePick::initialDays(month), offered.start, offered.end);
    // Captured at its own sizeHint rather than a window size.
    QVERIFY(test::saveGalleryShot(dates, QStringLiteral("reports_choose_dates_whole_month"), dates.sizeHint()));
}

void TestGalleryReports::fieldVisitsStates()
{
    {
        Fixture f;
        shoot<FieldVisitsScreen>(f, QStringLiteral("field_visits_empty"), kLarge);
    }
    {
        // Broken before anything is read: a renamed table is no change notice, so a screen opened
        // after an earlier one would show the earlier, empty value.
        Fixture f;
        f.breakTable("field_visits");
        shoot<FieldVisitsScreen>(f, QStringLiteral("field_visits_error"), kLarge);
    }
    Fixture f;
    test::ReportPortfolio::seed(f.temp);
    shoot<FieldVisitsScreen>(f, QStringLiteral("field_visits_loaded"), kLarge);
    f.addLongNames();
    shoot<FieldVisitsScreen>(f, QStringLiteral("field_visits_long_names_small"), kSmall);
    // The screen is unused; the status filter is changed through its provider, and shoot's second
    // drain picks up the reload.
    shoot<FieldVisitsScreen>(f, QStringLiteral("field_visits_cancelled"), kLarge, [&f](FieldVisitsScreen&) {
        f.container.notifier(fieldStatusProvider).set(QStringLiteral("cancelled"));
    });
}

void TestGalleryReports::commissionStates()
{
    {
        Fixture f;
        shoot<CommissionScreen>(f, QStringLiteral("commission_empty"), kLarge);
    }
    {
        // Broken before anything is read: a renamed table is no change notice, so a screen opened
        // after an earlier one would show the earlier, empty value.
        Fixture f;
        f.breakTable("collection_payments");
        shoot<CommissionScreen>(f, QStringLiteral("commission_error"), kLarge);
    }
    Fixture f;
    test::ReportPortfolio::seed(f.temp);
    shoot<CommissionScreen>(f, QStringLiteral("commission_loaded"), kLarge);
    f.addLongNames();
    // Set before the remaining shots, so every commission shot after this line includes the
    // allowance.
    f.container.notifier(commissionParamsProvider).setBaseAllowance(50000);
    shoot<CommissionScreen>(f, QStringLiteral("commission_long_names_small"), kSmall);
    shoot<CommissionScreen>(f, QStringLiteral("commission_long_names_beside_sidebar"), kBesideSidebar);
    shoot<CommissionScreen>(f, QStringLiteral("commission_message_bar"), kLarge, [](CommissionScreen& screen) {
        screen.messageBar().success(QStringLiteral("Exported commission report: 5 agent row(s)."));
    });
}

// Creates the QApplication that widgets need and runs the private slots in order; the moc include
// supplies Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TestGalleryReports)
#include "tst_gallery_reports.moc"
