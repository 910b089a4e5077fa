#include "core/providers/secure_store_provider.h"
#include "core/state/state.h"
#include "data/repositories/sync_secrets.h"
#include "features/common/app_database_provider.h"
#include "features/sync/sync_page_controller.h"
#include "features/sync/sync_providers.h"
#include "support/await_future.h"
#include "support/memory_secure_store.h"
#include "support/sync_hub_process.h"
#include "support/temp_database.h"
#include "support/ui_await.h"
#include "tables/sync_state_table.h"

#include <QTest>

#include <stdexcept>

using namespace virav;
using namespace virav::state;
using Tone = SyncMessage::Tone;

namespace {

struct Fixture {
    test::TempDatabase temp;
    test::MemorySecureStore secrets;
    ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()), secureStoreProvider.overrideWithValue(&secrets)}};

    SyncPageController& page() { return container.notifier(syncPageProvider); }
    const SyncPageState& pageState() { return container.read(syncPageProvider); }
    // How many change notices of the sync-state row reached the state: each one reads it again.
    int refreshes() const { return *notices; }

    Fixture()
    {
        refreshOnDatabaseChanges(container, temp.db());
        QObject::connect(&temp.db().changes(), &DatabaseChanges::tablesChanged, &container,
                         [count = notices](const QSet<QString>& tables) {
                             if (tables.contains(QString::fromLatin1(SyncStateTable::kSqlName)))
                                 ++*count;
                         });
    }

    std::shared_ptr<int> notices = std::make_shared<int>(0);

    SyncStateData syncState()
    {
        const Subscription listening = container.listen(syncStateProvider, [](const AsyncValue<SyncStateData>&) {});
        if (!QTest::qWaitFor([&] { return !container.read(syncStateProvider).isLoading(); }, 5000))
            throw std::runtime_error("syncStateProvider did not settle");
        return container.read(syncStateProvider).value();
    }
};

SyncResult synced(int pushed, int pulled, int skipped, int unopened = 0)
{
    SyncResult result;
    result.ok = true;
    result.pushed = pushed;
    result.pulled = pulled;
    result.skipped = skipped;
    result.unopened = unopened;
    return result;
}

}  // namespace

class TestSyncPageController : public QObject {
    Q_OBJECT

private slots:
    void resultMessages_data();
    void resultMessages();
    void lastSyncText();
    void openingReadsTheStoredSecrets();
    void saveStoresTheFieldsAndFollowsThePassphrase_data();
    void saveStoresTheFieldsAndFollowsThePassphrase();
    void testConnectionWithoutAnAddress();
    void syncNowShowsTheOutcomeAndRefreshesTheState();
    void aFailingSecureStoreEndsTheActionWithItsError();
    void oneActionAtATime();
};

void TestSyncPageController::resultMessages_data()
{
    QTest::addColumn<SyncResult>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tone");
    QTest::newRow("nothing moved") << synced(0, 0, 0) << "Synced — pushed 0, pulled 0." << int(Tone::Success);
    QTest::newRow("rows both ways") << synced(3, 12, 0) << "Synced — pushed 3, pulled 12." << int(Tone::Success);
    QTest::newRow("skipped rows") << synced(1, 4, 2) << "Synced — pushed 1, pulled 4, skipped 2." << int(Tone::Success);
    QTest::newRow("rows that could not be opened")
        << synced(0, 1, 3, 3)
        << "Synced — pushed 0, pulled 1, skipped 3. 3 sealed record(s) could not be opened: check that the "
           "passphrase is the same as on the other PCs. They will come again with the next sync."
        << int(Tone::Warning);
    QTest::newRow("failed") << SyncResult::failure(QStringLiteral("HTTP 500: boom"), 4) << "Sync failed: HTTP 500: boom"
                            << int(Tone::Error);
}

void TestSyncPageController::resultMessages()
{
    QFETCH(SyncResult, result);
    QFETCH(QString, text);
    QFETCH(int, tone);
    QCOMPARE(SyncPageController::resultMessage(result), (SyncMessage{text, Tone(tone)}));
}

void TestSyncPageController::lastSyncText()
{
    QCOMPARE(SyncPageController::lastSyncText(std::nullopt), QStringLiteral("Never"));
    const QDateTime local(QDate(2024, 3, 7), QTime(9, 5, 59));
    QCOMPARE(SyncPageController::lastSyncText(local), QStringLiteral("2024-03-07 09:05"));
    QCOMPARE(SyncPageController::lastSyncText(local.toUTC()), QStringLiteral("2024-03-07 09:05"));
}

void TestSyncPageController::openingReadsTheStoredSecrets()
{
    Fixture f;
    f.secrets.setEntry(SyncSecrets::kTokenEntry, QStringLiteral("tok"));
    f.secrets.setEntry(SyncSecrets::kPassphraseEntry, QStringLiteral(""));  // empty counts as none
    StoredSyncSecrets stored = test::awaitOnUiThread(f.page().open());
    QCOMPARE(stored.token, QStringLiteral("tok"));
    QCOMPARE(stored.passphrase, QString());
    QVERIFY(!f.pageState().encrypted);

    f.secrets.setEntry(SyncSecrets::kPassphraseEntry, QStringLiteral("office"));
    stored = test::awaitOnUiThread(f.page().open());
    QCOMPARE(stored.passphrase, QStringLiteral("office"));
    QVERIFY(f.pageState().encrypted);

    const SyncStateData state = f.syncState();  // first visit: the row is made
    QCOMPARE(state.deviceId.size(), 11);
    QCOMPARE(SyncPageController::lastSyncText(state.lastSyncAt), QStringLiteral("Never"));
    QCOMPARE(state.lastPulledSeq, qint64(0));
}

void TestSyncPageController::saveStoresTheFieldsAndFollowsThePassphrase_data()
{
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<bool>("encrypted");
    QTest::newRow("a passphrase") << " office pass " << true;
    QTest::newRow("blanks count as none") << "   " << false;
    QTest::newRow("cleared") << "" << false;
}

void TestSyncPageController::saveStoresTheFieldsAndFollowsThePassphrase()
{
    QFETCH(QString, passphrase);
    QFETCH(bool, encrypted);
    Fixture f;
    f.secrets.setEntry(SyncSecrets::kPassphraseEntry, QStringLiteral("old"));
    f.secrets.setEntry(SyncSecrets::kTokenEntry, QStringLiteral("old token"));
    const int before = f.refreshes();
    test::awaitOnUiThread(f.page().save({QStringLiteral(" http://hub.office:8765 "), QString(), passphrase}));

    QCOMPARE(f.pageState(),
             (SyncPageState{false, encrypted, SyncMessage{QStringLiteral("Settings saved."), Tone::Success}}));
    QTRY_COMPARE(f.refreshes(), before + 1);
    QCOMPARE(f.syncState().serverUrl, QStringLiteral("http://hub.office:8765"));
    QVERIFY(!f.secrets.entry(SyncSecrets::kTokenEntry));
    QCOMPARE(f.secrets.entry(SyncSecrets::kPassphraseEntry),
             encrypted ? std::optional<QString>(QStringLiteral("office pass")) : std::nullopt);
}

void TestSyncPageController::testConnectionWithoutAnAddress()
{
    Fixture f;
    test::awaitOnUiThread(f.page().testConnection({QStringLiteral("  "), QString(), QString()}));
    QCOMPARE(f.pageState().message, (SyncMessage{QStringLiteral("No server address saved yet."), Tone::Error}));
    test::awaitOnUiThread(f.page().syncNow({QString(), QString(), QString()}));
    QCOMPARE(f.pageState().message, (SyncMessage{QStringLiteral("Sync failed: No server configured"), Tone::Error}));
    QVERIFY(!f.pageState().busy);
}

void TestSyncPageController::syncNowShowsTheOutcomeAndRefreshesTheState()
{
    test::SyncHubProcess hub;
    Fixture f;
    const SyncFields fields{hub.url(), QString(), QString()};
    test::awaitOnUiThread(f.page().testConnection(fields), 30000);
    QCOMPARE(f.pageState().message, (SyncMessage{QStringLiteral("Connected to the hub."), Tone::Success}));

    const SyncStateData before = f.syncState();
    QVERIFY(!before.lastSyncAt);
    // A page that shows the state from before the synchronisation shows its outcome, without being
    // opened again: the synchronisation writes the row in several steps, each read again.
    const Subscription showing = f.container.listen(syncStateProvider, [](const AsyncValue<SyncStateData>&) {});
    const int refreshes = f.refreshes();
    test::awaitOnUiThread(f.page().syncNow(fields), 30000);
    QCOMPARE(f.pageState().message, (SyncMessage{QStringLiteral("Synced — pushed 0, pulled 0."), Tone::Success}));
    QTRY_VERIFY(f.refreshes() > refreshes);
    QTRY_VERIFY(!f.container.read(syncStateProvider).isLoading());
    QVERIFY(f.container.read(syncStateProvider).value().lastSyncAt);
    QVERIFY(f.syncState().lastSyncAt);
}

void TestSyncPageController::aFailingSecureStoreEndsTheActionWithItsError()
{
    Fixture f;
    f.secrets.setFailing(test::MemorySecureStore::Operation::Write);
    test::awaitOnUiThread(f.page().save({QStringLiteral("http://hub:1"), QStringLiteral("tok"), QString()}));
    const SyncPageState state = f.pageState();
    QVERIFY(!state.busy);
    QCOMPARE(state.message->tone, Tone::Error);
    QVERIFY(state.message->text.startsWith(QStringLiteral("Error: Simulated secure store failure")));
}

void TestSyncPageController::oneActionAtATime()
{
    test::SyncHubProcess hub;
    hub.setFault({{"path", "/sync/pull"}, {"action", "hold"}});
    Fixture f;
    const SyncFields fields{hub.url(), QString(), QString()};
    QFuture<void> running = f.page().syncNow(fields);
    QVERIFY(f.pageState().busy);
    QVERIFY(QTest::qWaitFor([&] { return !hub.requestsTo("/sync/pull").empty(); }, 20000));
    test::awaitOnUiThread(f.page().syncNow(fields));  // ignored while the first runs
    test::awaitOnUiThread(f.page().save(fields));
    QVERIFY(f.pageState().busy);
    hub.release();
    test::awaitOnUiThread(running, 30000);
    QVERIFY(!f.pageState().busy);
    QCOMPARE(hub.requestsTo("/sync/pull").size(), size_t(1));
}

QTEST_MAIN(TestSyncPageController)
#include "tst_sync_page_controller.moc"
