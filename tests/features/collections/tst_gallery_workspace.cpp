/*
 * Renders the accounts workspace screen into gallery screenshots against a temporary database, a
 * test session and a clock fixed at kNow. Fixture wires these into a provider container and signs
 * in with a given role. addPortfolio fills the database with one client and 48 generated accounts.
 * shoot builds a fresh screen for each image, drains pending database work, runs an optional
 * preparation step and saves the screen. Filters set through accountsQueryProvider live in the
 * container, so they carry over into later shots until they are reset.
 */
#include "app/theme_installer.h"
#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/collections/workspace/accounts_screen.h"
#include "features/collections/workspace/accounts_table.h"
#include "features/common/app_database_provider.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "support/collections_rows.h"
#include "support/temp_database.h"
#include "support/ui/gallery.h"
#include "support/ui/test_session.h"
#include "support/ui_await.h"
#include "tables/clients_table.h"

#include <QApplication>
#include <QTest>

using namespace virav;

namespace {

// The clock override serves this fixed time, so follow-up and last-contact dates derived from it
// land on the same relative days in every run.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30));

struct Fixture {
    // temp is declared before container, so the database exists when the container takes its
    // address and is destroyed after the container.
    test::TempDatabase temp;
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()),
         sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); }),
         clockProvider.overrideWithValue([] { return kNow; })}};

    explicit Fixture(const QString& role)
    {
        refreshOnDatabaseChanges(container, temp.db());
        // The session notifier is cast to the TestSession that the override creates, so that
        // signIn can set the user and role.
        static_cast<test::TestSession&>(container.notifier(sessionProvider)).signIn(QStringLiteral("u1"), role);
    }

    // Inserts one client and 48 accounts in a single transaction. Names, buckets and statuses
    // cycle by i % 8, so each of the eight slots is used six times. Outstanding is 1,234,567 cents
    // times i + 1, from 12,345.67 at i = 0 to 59,259,216 cents at i = 47. Every third row, 16 in
    // all, gets an assignee. Follow-ups run from two days before kNow to two days after. Plus OB
    // is zero on every fourth row.
    void addPortfolio()
    {
        temp.run([](SqlConnection& c) {
            Transaction transaction(c);
            auto client = ClientsCompanion::insert(QStringLiteral("client-1"), QStringLiteral("Metro Savings Bank"));
            client.code = std::optional(QStringLiteral("MSB"));
            const qint64 clientId = c.insert(client);
            const char* const names[] = {"MARIA SANTOS", "JOSE REYES",  "ANA DELA CRUZ", "MARK BAUTISTA",
                                         "GRACE OCAMPO", "JOHN GARCIA", "ROSA MENDOZA",  "PAOLO TORRES"};
            const char* const buckets[] = {"current", "30", "60", "90", "120", "150", "180", "30"};
            const char* const statuses[] = {"new", "in_progress", "ptp", "paid", "lost", "endorsed", "new", "ptp"};
            for (int i = 0; i < 48; ++i) {
                auto row = test::accountRow(QString::fromLatin1(names[i % 8]) + QStringLiteral(" %1").arg(i));
                row.accountNo = std::optional(QStringLiteral("ACC-%1").arg(100200 + i));
                row.cardNo = std::optional(QStringLiteral("4111 **** **** %1").arg(1000 + i));
                row.client = std::optional(QStringLiteral("Metro Savings Bank"));
                row.clientId = clientId;
                row.outstandingCents = qint64(1234567) * (i + 1);
                row.minDueCents = 150000 + i;
                row.pastDueCents = 98000 * i;
                row.agingDays = i * 9;
                row.dpdBucket = QString::fromLatin1(buckets[i % 8]);
                row.status = QString::fromLatin1(statuses[i % 8]);
                row.mobile = std::optional(QStringLiteral("0917123%1").arg(4000 + i));
                row.campaign = std::optional(QStringLiteral("Q1 Recovery"));
                if (i % 3 == 0)
                    row.assignedName = std::optional(QStringLiteral("Liza Navarro"));
                row.nextFollowUp = std::optional(kNow.addDays(i % 5 - 2));
                row.lastContactAt = std::optional(kNow.addDays(-i));
                row.plusObCents = i % 4 == 0 ? 0 : 2500;
                c.insert(row);
            }
            transaction.commit();
        });
    }
};

void shoot(Fixture& f, const QString& name, const std::function<void(AccountsScreen&)>& prepare = {})
{
    AccountsScreen screen(f.container);
    screen.resize(1366, 768);
    screen.show();
    // Queued database work is drained before prepare and before the shot, so the screen shows
    // loaded rows.
    test::drainDatabase(f.temp.db());
    if (prepare)
        prepare(screen);
    QVERIFY(test::saveGalleryShot(screen, name, {1366, 768}));
}

}  // namespace

class TestGalleryWorkspace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ThemeInstaller::apply(*qApp, AppTheme::light()); }
    void workspaceStates();
};

void TestGalleryWorkspace::workspaceStates()
{
    {
        Fixture f(QStringLiteral("super_admin"));
        shoot(f, QStringLiteral("workspace_empty_super_admin"));
    }
    {
        Fixture f(QStringLiteral("agent"));
        shoot(f, QStringLiteral("workspace_empty_agent"));
    }
    Fixture f(QStringLiteral("super_admin"));
    f.addPortfolio();
    shoot(f, QStringLiteral("workspace_loaded"));
    // Filters by client 1 and the 30 bucket, then drains again so the filtered query has run
    // before the shot.
    shoot(f, QStringLiteral("workspace_client_dpd_filter"), [&f](AccountsScreen&) {
        f.container.notifier(accountsQueryProvider).setClient(1);
        f.container.notifier(accountsQueryProvider).setDpd(QStringLiteral("30"));
        test::drainDatabase(f.temp.db());
    });
    // The filters persist in the container, so they are cleared before the next shots.
    f.container.notifier(accountsQueryProvider).setClient(std::nullopt);
    f.container.notifier(accountsQueryProvider).setDpd(std::nullopt);
    shoot(f, QStringLiteral("workspace_message_bar"), [](AccountsScreen& screen) {
        screen.messageBar().success(QStringLiteral("Imported: 48 account(s). Skipped: 0."));
    });
    // Renaming the accounts table makes the next query fail. A new search forces that query, which
    // gives the error state. This shot comes last because the table stays renamed.
    shoot(f, QStringLiteral("workspace_error"), [&f](AccountsScreen&) {
        f.temp.run(
            [](SqlConnection& c) { c.execute(QStringLiteral("ALTER TABLE collection_accounts RENAME TO gone")); });
        f.container.notifier(accountsQueryProvider).setSearch(QStringLiteral("x"));
        test::drainDatabase(f.temp.db());
    });
}

QTEST_MAIN(TestGalleryWorkspace)
#include "tst_gallery_workspace.moc"
