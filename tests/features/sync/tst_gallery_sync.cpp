/*
 * Renders the sync screen in a series of states and saves each one as a gallery image of a fixed
 * size. Each block builds a fresh Fixture: a temporary database, an in-memory secure store and a
 * provider container whose session is a test session with an administrator signed in. shoot builds
 * the screen and waits until the sync state provider stops loading. It then lets an optional
 * prepare step click buttons or set focus, and saves the shot. waitIdle waits for the page to
 * leave its busy state and drains pending database work. The hub states run against a spawned hub
 * process whose faults are changed between shots.
 */
#include "app/theme_installer.h"
#include "core/providers/secure_store_provider.h"
#include "core/state/state.h"
#include "data/repositories/sync_secrets.h"
#include "features/common/app_database_provider.h"
#include "features/sync/sync_page_controller.h"
#include "features/sync/sync_providers.h"
#include "features/sync/sync_screen.h"
#include "support/memory_secure_store.h"
#include "support/sync_hub_process.h"
#include "support/temp_database.h"
#include "support/ui/gallery.h"
#include "support/ui/test_session.h"
#include "support/ui_await.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace virav;

namespace {

// Used both to size the window and as the size of the saved image, so the screen and the shot
// match.
constexpr QSize kShotSize{1100, 980};

struct Fixture {
    test::TempDatabase temp;
    test::MemorySecureStore secrets;
    // The overrides point the container at this fixture's database and store; members are built in
    // declaration order, so temp and secrets exist before the container refers to them.
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()), secureStoreProvider.overrideWithValue(&secrets),
         sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); })}};

    Fixture()
    {
        // Makes providers read again when the database reports changed tables, so a written
        // sync_state row reaches the screen.
        refreshOnDatabaseChanges(container, temp.db());
        // The page saves and syncs as the signed-in administrator, whose row is no change to push.
        static_cast<test::TestSession&>(container.notifier(sessionProvider))
            .signIn(QStringLiteral("admin-1"), QStringLiteral("admin"), QStringLiteral("Ada Admin"));
        // Every users row is marked synced, not only the administrator's.
        temp.run([](SqlConnection& c) { c.execute(QStringLiteral("UPDATE users SET sync_status = 'synced'")); });
    }

    void storeState(const QString& sql)
    {
        // Writes raw rows before the screen is built, so the first load already reads them.
        temp.run([sql](SqlConnection& c) { c.execute(sql); });
    }
};

void waitIdle(Fixture& f)
{
    const auto& page = f.container.read(syncPageProvider);
    // Up to 30 seconds, enough for a full round trip to the hub process.
    QVERIFY(QTest::qWaitFor([&] { return !page.busy; }, 30000));
    // Draining after busy clears lets the state refresh that follows an action land before the
    // image is saved.
    test::drainDatabase(f.temp.db());
}

void shoot(Fixture& f, const QString& name, const std::function<void(SyncScreen&)>& prepare = {})
{
    // Each shot builds a new screen on the same fixture, so what the container holds carries over
    // between shots of one block.
    SyncScreen screen(f.container);
    screen.resize(kShotSize);
    screen.show();
    // Waiting for the first load keeps a loading screen out of every image.
    QVERIFY(QTest::qWaitFor([&] { return !f.container.read(syncStateProvider).isLoading(); }, 10000));
    test::drainDatabase(f.temp.db());
    if (prepare)
        prepare(screen);
    QVERIFY(test::saveGalleryShot(screen, name, kShotSize));
}

// Widgets are found by object name; the names used here must match the screen's.
QLineEdit* field(SyncScreen& screen, const char* name)
{
    return screen.findChild<QLineEdit*>(QString::fromLatin1(name));
}

void click(SyncScreen& screen, const char* name)
{
    QTest::mouseClick(screen.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
}

}  // namespace

class TestGallerySync : public QObject {
    Q_OBJECT

private slots:
    // The light theme is applied once before all shots, so every image uses the same palette.
    void initTestCase() { ThemeInstaller::apply(*qApp, AppTheme::light()); }
    void syncScreenStates();
};

void TestGallerySync::syncScreenStates()
{
    {
        Fixture f;
        // No secrets and no sync_state row: the screen as first seen.
        shoot(f, QStringLiteral("sync_first_visit"));
    }
    {
        Fixture f;
        // A stored token and passphrase, plus a sync_state row that has a last sync time, give the
        // saved, encrypted look once Save has run.
        f.secrets.setEntry(SyncSecrets::kTokenEntry, QStringLiteral("hub-token-123"));
        f.secrets.setEntry(SyncSecrets::kPassphraseEntry, QStringLiteral("office passphrase"));
        f.storeState(QStringLiteral("INSERT INTO sync_state (device_id, server_url, last_pulled_seq, last_sync_at) "
                                    "VALUES ('pc-3f9a1c2e', 'http://192.168.1.20:8765', 1200345, 1765700000)"));
        shoot(f, QStringLiteral("sync_encrypted_settings_saved"), [&f](SyncScreen& screen) {
            click(screen, "saveButton");
            waitIdle(f);
        });
    }
    {
        // The hub is declared before the fixture, so it outlives the fixture's container when the
        // block ends.
        test::SyncHubProcess hub;
        Fixture f;
        f.storeState(QStringLiteral("INSERT INTO sync_state (device_id, server_url) VALUES ('pc-3f9a1c2e', '%1')")
                         .arg(hub.url()));
        shoot(f, QStringLiteral("sync_synced"), [&f](SyncScreen& screen) {
            click(screen, "syncNowButton");
            waitIdle(f);
        });
        // From here the hub holds every pull until release, so the busy shot catches a sync while
        // it runs.
        hub.setFault({{"path", "/sync/pull"}, {"action", "hold"}});
        shoot(f, QStringLiteral("sync_busy"), [&hub](SyncScreen& screen) {
            // The first sync's pulls are on record too: only this sync's pull shows it is held.
            hub.clearRequests();
            click(screen, "syncNowButton");
            // The shot waits until the held pull has reached the hub, so the page is certainly
            // busy in the image.
            QVERIFY(QTest::qWaitFor([&] { return !hub.requestsTo("/sync/pull").empty(); }, 30000));
        });
        // The held sync is released and finished before the fault changes, so the next shot starts
        // from an idle page.
        hub.release();
        waitIdle(f);
        // Pulls now fail with status 500 and this body, which the failed shot shows.
        hub.setFault({{"path", "/sync/pull"},
                      {"status", 500},
                      {"body", "database is locked: the hub could not write its change log, try again later"}});
        shoot(f, QStringLiteral("sync_failed"), [&f](SyncScreen& screen) {
            click(screen, "syncNowButton");
            waitIdle(f);
        });
    }
    {
        Fixture f;
        shoot(f, QStringLiteral("sync_test_no_address"), [&f](SyncScreen& screen) {
            // Focus is set before the action and again after it, so the address field is focused
            // when the image is saved.
            field(screen, "hubAddressField")->setFocus();
            click(screen, "testConnectionButton");
            waitIdle(f);
            field(screen, "hubAddressField")->setFocus();
        });
    }
    {
        Fixture f;
        // Renamed, not dropped: the change tracker of the connection turns a DROP TABLE into nothing.
        f.temp.run([](SqlConnection& c) { c.execute(QStringLiteral("ALTER TABLE sync_state RENAME TO gone")); });
        // The sync state provider can no longer read its table, which gives the error state.
        shoot(f, QStringLiteral("sync_state_error"));
    }
}

QTEST_MAIN(TestGallerySync)
#include "tst_gallery_sync.moc"
