/*
 * Makes gallery screenshots of the dashboard and calendar screens in their empty, filled,
 * small-window and error states. Each case builds a GalleryFixture: a temporary database and a
 * provider container. The container's session, database, clock and screen-link providers are
 * overridden, and a super administrator is signed in. fill or fillDay write rows straight into the
 * database. shootDashboard and shootCalendar then show a screen at a given size, wait until its
 * load state leaves Loading, and save the shot under a name. Error shots override the screen's
 * data provider with a future that has already failed.
 */
#include "app/theme_installer.h"
#include "core/platform/uuid.h"
#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "features/calendar/calendar_providers.h"
#include "features/calendar/calendar_screen.h"
#include "features/calendar/event_calendar.h"
#include "features/common/app_database_provider.h"
#include "features/common/load_state_view.h"
#include "features/common/screen_links.h"
#include "features/dashboard/collection_charts.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dashboard/dashboard_screen.h"
#include "support/collections_rows.h"
#include "support/crm_rows.h"
#include "support/temp_database.h"
#include "support/ui/gallery.h"
#include "support/ui/test_session.h"
#include "support/ui_await.h"
#include "tables/field_visits_table.h"
#include "tables/leave_requests_table.h"
#include "tables/operational_expenses_table.h"
#include "tables/payment_arrangements_table.h"

#include <QApplication>
#include <QTest>

#include <ctime>
#include <stdexcept>

using namespace virav;

namespace {

// Every screen reads this fixed time, so "today" is 10 March 2026 at 9:30 in each shot, and
// fillDay's events land on that day.
const QDateTime kGalleryNow(QDate(2026, 3, 10), QTime(9, 30));
constexpr QSize kSmallWindow{960 - 240, 600 - 64};  // the screen's room in the smallest window

// Builds a time in 2026, at 9:00 unless told otherwise; on(3, 10, 17, 30) is 10 March at 17:30.
QDateTime on(int month, int day, int hour = 9, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

// Each test block makes its own fixture, so each shot starts from an empty database and a fresh
// container.
struct GalleryFixture {
    test::TempDatabase temp;
    // Members are built in declaration order, so temp already exists when the container's
    // initializer calls withDefaults, which takes &temp.db().
    state::ProviderContainer container;

    // The super administrator looks, who sees every account.
    explicit GalleryFixture(std::vector<state::Override> extra = {}) : container(withDefaults(std::move(extra)))
    {
        refreshOnDatabaseChanges(container, temp.db());
        // The cast holds only because withDefaults overrides sessionProvider to make a
        // test::TestSession; signIn runs after the container exists.
        static_cast<test::TestSession&>(container.notifier(sessionProvider))
            .signIn(QStringLiteral("boss"), QStringLiteral("super_admin"));
    }

    // The caller's overrides come first and the four defaults are appended after them. An error
    // case can therefore add only the provider it replaces.
    std::vector<state::Override> withDefaults(std::vector<state::Override> extra)
    {
        ScreenLinks links;
        // Opening an account is set to a callable that does nothing.
        links.openAccount = [](state::ProviderContainer&, QWidget*, qint64) {};
        extra.push_back(sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); }));
        extra.push_back(appDatabaseProvider.overrideWithValue(&temp.db()));
        // The clock always answers kGalleryNow, so anything worked out from the current time comes
        // out the same on every run.
        extra.push_back(clockProvider.overrideWithValue(platform::Clock([] { return kGalleryNow; })));
        extra.push_back(screenLinksProvider.overrideWithValue(links));
        return extra;
    }

    // Starts from test::accountRow(name), overwrites the bucket, status, balance and optional
    // dates and amount, inserts the row, and returns its uuid so other rows can point at the
    // account.
    QString account(const QString& name, const QString& bucket, const QString& status, qint64 cents,
                    const std::optional<QDateTime>& followUp = std::nullopt,
                    const std::optional<QDateTime>& ptp = std::nullopt, std::optional<qint64> ptpCents = std::nullopt)
    {
        auto row = test::accountRow(name);
        row.dpdBucket = bucket;
        row.status = status;
        row.outstandingCents = cents;
        row.nextFollowUp = followUp;
        row.ptpDate = ptp;
        row.ptpAmountCents = ptpCents;
        test::insertRow(temp, row);
        return row.uuid.value();
    }

    // Gives the dashboard something in each area: six contacts across stages, invoices, payments
    // spread over several months, open leads and tasks, one expense, and 28 accounts.
    void fill()
    {
        using namespace test;
        pullRows(temp, QStringLiteral("crm_contacts"),
                 {crmContact("c1", "Ana", "new"), crmContact("c2", "Ben", "contacted"),
                  crmContact("c3", "Cy", "follow_up"), crmContact("c4", "Di", "converted"),
                  crmContact("c5", "Ed", "lost"),
                  crmContact("c6", "Fe", "a stage imported from the old system with a very long name")});
        pullRows(temp, QStringLiteral("crm_invoices"),
                 {crmInvoice("i1", "c1", on(1, 5), 123456789, on(3, 1)), crmInvoice("i2", "c2", on(3, 1), 5400000),
                  crmInvoice("i3", "c3", on(1, 2), 2500000, on(1, 20)),
                  crmInvoice("i4", "c4", on(1, 2), 900000, QDateTime(QDate(2025, 10, 2), QTime(9, 0)))});
        pullRows(temp, QStringLiteral("crm_payments"),
                 {crmPayment("p1", "c1", on(3, 5), 1850000), crmPayment("p2", "c2", on(2, 5), 2400000),
                  crmPayment("p3", "c3", on(1, 5), 900000), crmPayment("p4", "c3", on(12, 5).addYears(-1), 1300000),
                  crmPayment("p5", "c3", on(11, 5).addYears(-1), 600000)});
        pullRows(temp, QStringLiteral("leads"), {lead("l1", false), lead("l2", false), lead("l3", false)});
        pullRows(temp, QStringLiteral("crm_tasks"), {crmTask("t1", false), crmTask("t2", false)});
        auto expense = OperationalExpensesCompanion::insert(platform::newUuid(), on(3, 2), QStringLiteral("Fuel"));
        expense.amountCents = 4567800;
        insertRow(temp, expense);

        // The bucket index is (i * i) % 7, and squares mod 7 only give 0, 1, 2 and 4. Only
        // "current", "30", "60" and "120" get accounts; for example i = 3 gives 9 % 7 = 2, "60".
        const QStringList buckets{"current", "30", "60", "90", "120", "150", "180"};
        const QStringList statuses{"new", "in_progress", "ptp", "paid", "lost", "endorsed"};
        // Statuses cycle with i % 6, so the first four statuses get five accounts each and the
        // last two get four. Balances rise by 37,000 cents, from 150,000 up to 1,149,000 for i =
        // 27.
        for (int i = 0; i < 28; ++i) {
            account(QStringLiteral("Account %1").arg(i), buckets[(i * i) % 7], statuses[i % 6], 150000 + 37000 * i);
        }
    }

    // Fills the calendar around 10 March: follow-ups and promise dates on that day, a field visit
    // and a payment arrangement for the first account, and an approved leave from 10 to 12 March.
    // Two accounts are dated on other days.
    void fillDay()
    {
        const QString ana = account(QStringLiteral("Maria Anastasia Dela Cruz-Villanueva de los Santos"), "30", "ptp",
                                    1000, on(3, 10, 17, 30));
        account(QStringLiteral("Ben Reyes"), "current", "new", 1000, on(3, 10, 9, 0));
        // Carla Cruz has no follow-up, only a ptp at 11:00 on the day with an amount of 12,345,600
        // cents.
        account(QStringLiteral("Carla Cruz"), "60", "ptp", 1000, std::nullopt, on(3, 10, 11, 0), 12345600);
        // Dan Lim's follow-up is on 12 March, but his ptp is on 10 March, so he still appears on
        // the day.
        account(QStringLiteral("Dan Lim"), "90", "ptp", 1000, on(3, 12, 10, 0), on(3, 10, 10, 0));
        // The visit and the arrangement both take the uuid that account() returned for the
        // long-named account.
        auto visit = FieldVisitsCompanion::insert(platform::newUuid(), ana);
        visit.scheduledDate = std::optional<QDateTime>(on(3, 10, 13, 0));
        visit.area = std::optional<QString>(QStringLiteral("Barangay San Antonio, Makati City, Metro Manila"));
        test::insertRow(temp, visit);
        auto arrangement = PaymentArrangementsCompanion::insert(platform::newUuid(), ana);
        arrangement.firstDueDate = std::optional<QDateTime>(on(3, 10, 8, 0));
        arrangement.amountCents = 500000;
        test::insertRow(temp, arrangement);
        // The staff user is inserted before the leave request that refers to it.
        const QString staff = platform::newUuid();
        test::insertRow(temp, test::userRow(staff, QStringLiteral("Lea Staff"), QStringLiteral("agent")));
        auto leave = LeaveRequestsCompanion::insert(platform::newUuid(), staff, QStringLiteral("sick"), on(3, 10, 0, 0),
                                                    on(3, 12, 0, 0));
        leave.status = QStringLiteral("approved");
        test::insertRow(temp, leave);
        // Eve Tan (18 and 24 March) and Fay Go (3 March) fall outside 10 March.
        account(QStringLiteral("Eve Tan"), "30", "new", 1000, on(3, 18, 10, 0), on(3, 24, 10, 0), 50000);
        account(QStringLiteral("Fay Go"), "30", "new", 1000, on(3, 3, 10, 0));
    }
};

// QVERIFY returns only from this helper, so a failed wait is recorded and the calling test goes on
// to its next shot.
void shootDashboard(GalleryFixture& f, const QString& name, QSize size)
{
    DashboardScreen screen(f.container);
    screen.resize(size);
    screen.show();
    // Waits up to ten seconds for the screen's load state to show anything other than Loading,
    // whether that is content, empty or an error.
    QVERIFY(QTest::qWaitFor([&] { return screen.loadState().showing() != LoadStateView::Showing::Loading; }, 10000));
    // The database queue is drained after the load state settles and before the shot is saved.
    test::drainDatabase(f.temp.db());
    QVERIFY(test::saveGalleryShot(screen, name, size));
}

// A default QDate is invalid, so the calendar keeps its own selection unless the caller passes a
// day.
void shootCalendar(GalleryFixture& f, const QString& name, QSize size, QDate select = {})
{
    CalendarScreen screen(f.container);
    screen.resize(size);
    screen.show();
    QVERIFY(QTest::qWaitFor([&] { return screen.dayState().showing() != LoadStateView::Showing::Loading; }, 10000));
    // The date is selected only after the day view has left Loading.
    if (select.isValid())
        screen.calendar().setSelectedDate(select);
    QVERIFY(test::saveGalleryShot(screen, name, size));
}

}  // namespace

class TestGalleryDashboardCalendar : public QObject {
    Q_OBJECT

private slots:
    // TZ is set and tzset() is called before any test, so local times are read in the Asia/Manila
    // zone on every machine. The light theme is applied to the whole application.
    void initTestCase()
    {
        qputenv("TZ", "Asia/Manila");
        tzset();
        ThemeInstaller::apply(*qApp, AppTheme::light());
    }
    void dashboardStates();
    void calendarStates();
};

// Three blocks each make their own fixture: one left empty, one filled and shot at two sizes, and
// one whose data provider fails.
void TestGalleryDashboardCalendar::dashboardStates()
{
    {
        GalleryFixture f;
        shootDashboard(f, QStringLiteral("dashboard_empty"), {1280, 1100});
    }
    {
        GalleryFixture f;
        f.fill();
        shootDashboard(f, QStringLiteral("dashboard_loaded"), {1280, 1250});
        shootDashboard(f, QStringLiteral("dashboard_small_window"), kSmallWindow);
    }
    {
        // The dashboard's data provider is replaced with a future that already holds a
        // runtime_error, so the screen shows its error state with that message.
        GalleryFixture f({dashboardDataProvider.overrideWith([](state::Ref&) {
            return QtFuture::makeExceptionalFuture<DashboardData>(
                std::make_exception_ptr(std::runtime_error("database disk image is malformed")));
        })});
        shootDashboard(f, QStringLiteral("dashboard_error"), {1280, 800});
    }
}

// The filled fixture is shot three times. The last shot selects 11 March, a day after kGalleryNow
// on which fillDay scheduled nothing.
void TestGalleryDashboardCalendar::calendarStates()
{
    {
        GalleryFixture f;
        shootCalendar(f, QStringLiteral("calendar_empty"), {1280, 800});
    }
    {
        GalleryFixture f;
        f.fillDay();
        shootCalendar(f, QStringLiteral("calendar_busy_day"), {1280, 800});
        shootCalendar(f, QStringLiteral("calendar_small_window"), kSmallWindow);
        shootCalendar(f, QStringLiteral("calendar_nothing_scheduled"), {1280, 800}, QDate(2026, 3, 11));
    }
    {
        // The events provider fails for any date it is asked about, so the calendar's day view
        // shows its error state.
        GalleryFixture f({calendarEventsProvider.overrideWith([](state::Ref&, const QDate&) {
            return QtFuture::makeExceptionalFuture<std::vector<CalendarEvent>>(
                std::make_exception_ptr(std::runtime_error("database is locked")));
        })});
        shootCalendar(f, QStringLiteral("calendar_error"), {1280, 800});
    }
}

QTEST_MAIN(TestGalleryDashboardCalendar)
#include "tst_gallery_dashboard_calendar.moc"
