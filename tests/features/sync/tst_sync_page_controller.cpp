/*
 * Tests the controller behind the sync page, both its static texts and its actions. The texts are
 * what it makes of a sync result and of the last sync time. The actions are open, save, test
 * connection and sync now, run against a temporary database, an in-memory secure store and, where
 * needed, a spawned hub process. The Fixture signs in an administrator through a test session and
 * counts change notices of the sync_state table, so a test can tell when the stored row was
 * written and read again. Each action returns a future that the tests await on the UI thread;
 * afterwards the page state holds the busy flag, whether a passphrase is set and the message
 * shown. Helpers build SyncResult values field by field for the message tables.
 */
#include "core/providers/secure_store_provider.h"
#include "core/state/state.h"
#include "core/sync/sync_service.h"
#include "data/repositories/sync_secrets.h"
#include "features/common/app_database_provider.h"
#include "features/sync/sync_page_controller.h"
#include "features/sync/sync_providers.h"
#include "support/await_future.h"
#include "support/memory_secure_store.h"
#include "support/sync_hub_process.h"
#include "support/temp_database.h"
#include "support/ui/test_session.h"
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
    ProviderContainer container{{appDatabaseProvider.overrideWithValue(&temp.db()),
                                 secureStoreProvider.overrideWithValue(&secrets),
                                 sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); })}};

    // page() is the controller that runs actions, and pageState() is the state it publishes, read
    // after each awaited action.
    SyncPageController& page() { return container.notifier(syncPageProvider); }
    test::TestSession& session() { return static_cast<test::TestSession&>(container.notifier(sessionProvider)); }
    const SyncPageState& pageState() { return container.read(syncPageProvider); }
    // How many change notices of the sync-state row reached the state: each one reads it again.
    int refreshes() const { return *notices; }

    Fixture()
    {
        // Without this the sync state provider would not read the row again after an action writes
        // it.
        refreshOnDatabaseChanges(container, temp.db());
        session().signIn(QStringLiteral("admin-1"), QStringLiteral("admin"), QStringLiteral("Ada Admin"));
        // Signed in on this PC long ago: the row is no change of the test's to push.
        temp.run([](SqlConnection& c) { c.execute(QStringLiteral("UPDATE users SET sync_status = 'synced'")); });
        // The connection's context is the container, so it is dropped with it; notices is declared
        // later but, like every member, is initialised before this body runs.
        QObject::connect(&temp.db().changes(), &DatabaseChanges::tablesChanged, &container,
                         [count = notices](const QSet<QString>& tables) {
                             if (tables.contains(QString::fromLatin1(SyncStateTable::kSqlName)))
                                 ++*count;
                         });
    }

    // Held by shared_ptr, so the connected lambda keeps its own reference to the counter.
    std::shared_ptr<int> notices = std::make_shared<int>(0);

    SyncStateData syncState()
    {
        // The subscription is held until the value is read, so the provider is listened to while
        // it settles.
        const Subscription listening = container.listen(syncStateProvider, [](const AsyncValue<SyncStateData>&) {});
        // Throws rather than failing a check, so a caller gets either the value or an aborted test
        // with a message.
        if (!QTest::qWaitFor([&] { return !container.read(syncStateProvider).isLoading(); }, 5000))
            throw std::runtime_error("syncStateProvider did not settle");
        return container.read(syncStateProvider).value();
    }
};

// Defaults leave unopened, refused and the clock offset unset, so each case sets only what its
// text shows.
SyncResult synced(int pushed, int pulled, int skipped, int unopened = 0, int refused = 0,
                  std::optional<qint64> hubClockOffset = std::nullopt)
{
    SyncResult result;
    result.ok = true;
    result.pushed = pushed;
    result.pulled = pulled;
    result.skipped = skipped;
    result.unopened = unopened;
    result.refused = refused;
    result.hubClockOffset = hubClockOffset;
    return result;
}

// received above pulled marks rows that arrived but changed nothing; received(3, 10) gives "10
// received, 3 changed".
SyncResult received(int pulled, int receivedRows, int skipped = 0)
{
    SyncResult result = synced(0, pulled, skipped);
    result.received = receivedRows;
    return result;
}

// skipped and received both come from the records: received is pulled plus the number of skips.
SyncResult withSkips(int pulled, std::vector<SkippedRecord> records)
{
    SyncResult result = synced(0, pulled, int(records.size()));
    result.received = pulled + int(records.size());
    result.skippedRecords = std::move(records);
    return result;
}

// With the default uuid, a record without a name is shown by the start of its uuid; passing an
// empty uuid leaves out that part too.
SkippedRecord skip(const char* table, const char* name, SkippedRecord::Reason reason, const char* detail = "",
                   const char* uuid = "0f1e2d3c-aaaa-4bbb-8ccc-123456789abc")
{
    return {QString::fromLatin1(table), uuid, QString::fromLatin1(name), reason, QString::fromLatin1(detail)};
}

// Sets the HTTP status and whether the hub was unreachable, which pick the wording in the
// test-connection cases.
SyncResult failed(const char* message, std::optional<int> httpStatus, bool unreachable)
{
    SyncResult result = SyncResult::failure(QString::fromUtf8(message), 4);
    result.httpStatus = httpStatus;
    result.unreachable = unreachable;
    return result;
}

}  // namespace

class TestSyncPageController : public QObject {
    Q_OBJECT

private slots:
    void resultMessages_data();
    void resultMessages();
    void skippedRecordsAreNamed_data();
    void skippedRecordsAreNamed();
    void failuresInTheWordsOfTestConnection_data();
    void failuresInTheWordsOfTestConnection();
    void lastSyncText();
    void openingReadsTheStoredSecrets();
    void saveStoresTheFieldsAndFollowsThePassphrase_data();
    void saveStoresTheFieldsAndFollowsThePassphrase();
    void testConnectionWithoutAnAddress();
    void syncNowShowsTheOutcomeAndRefreshesTheState();
    void aFailingSecureStoreEndsTheActionWithItsError();
    void oneActionAtATime();
    void aRevokedAdministratorIsSignedOutAndTheKeyringKept();
};

void TestSyncPageController::resultMessages_data()
{
    QTest::addColumn<SyncResult>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tone");
    QTest::newRow("nothing moved") << synced(0, 0, 0) << "Synced — pushed 0, pulled 0." << int(Tone::Success);
    QTest::newRow("rows both ways") << synced(3, 12, 0) << "Synced — pushed 3, pulled 12." << int(Tone::Success);
    // A nonzero skipped count adds ", skipped N" after the counts.
    QTest::newRow("skipped rows") << synced(1, 4, 2) << "Synced — pushed 1, pulled 4, skipped 2." << int(Tone::Success);
    // Any unopened row turns the tone to warning and adds the passphrase sentence.
    QTest::newRow("rows that could not be opened")
        << synced(0, 1, 3, 3)
        << "Synced — pushed 0, pulled 1, skipped 3. 3 sealed record(s) could not be opened: check that the "
           "passphrase is the same as on the other PCs. They are kept, and opened once it is."
        << int(Tone::Warning);
    // A refusal is never shown as a success.
    QTest::newRow("rows refused as unsealed")
        << synced(0, 0, 2, 0, 2)
        << "Synced — pushed 0, pulled 0, skipped 2. 2 record(s) arrived unsealed and were refused: they come from a PC "
           "without the passphrase, or from before it was set."
        << int(Tone::Warning);
    // An offset of 120 seconds gives no clock warning while 121 does; 121 reads as 2 minutes and
    // -600 as 10, so the sign of the offset does not matter.
    QTest::newRow("clock two minutes off")
        << synced(0, 0, 0, 0, 0, 120) << "Synced — pushed 0, pulled 0." << int(Tone::Success);
    QTest::newRow("clock ahead of the hub")
        << synced(1, 0, 0, 0, 0, -600)
        << "Synced — pushed 1, pulled 0. This PC's clock differs from the hub's by 10 minutes: set it right, or its "
           "edits will win or lose against the other PCs' by that much."
        << int(Tone::Warning);
    QTest::newRow("clock behind the hub")
        << synced(0, 0, 0, 0, 0, 121)
        << "Synced — pushed 0, pulled 0. This PC's clock differs from the hub's by 2 minutes: set it right, or its "
           "edits will win or lose against the other PCs' by that much."
        << int(Tone::Warning);
    // A nonzero ownRowsTakenBack adds the older-copy sentence and makes the tone a warning.
    SyncResult takenBack = synced(1, 3, 0);
    takenBack.ownRowsTakenBack = 2;
    QTest::newRow("own records taken back")
        << takenBack
        << "Synced — pushed 1, pulled 3. This PC's database went back to an older copy of itself: 2 record(s) it "
           "had sent after that copy were taken back from the hub."
        << int(Tone::Warning);
    // User notices go on their own line after the counts, and each makes the tone a warning.
    SyncResult renamed = synced(0, 1, 0);
    renamed.userNotices = {{UserNotice::Kind::Renamed, QStringLiteral("Ben Cruz"), QStringLiteral("clerk1"),
                            QStringLiteral("clerk1-3f2a9c")}};
    QTest::newRow("a user renamed")
        << renamed
        << "Synced — pushed 0, pulled 1.\nThe user name \"clerk1\" was made on two PCs for two people: Ben Cruz "
           "signs in as \"clerk1-3f2a9c\" from now on, with the same password. Tell them."
        << int(Tone::Warning);
    SyncResult kept = synced(0, 1, 0);
    kept.userNotices = {{UserNotice::Kind::SuperAdminKept, QStringLiteral("Sara Uy"), QStringLiteral("sa1"), {}}};
    QTest::newRow("the last super admin kept")
        << kept
        << "Synced — pushed 0, pulled 1.\nAnother PC demoted, deactivated or removed \"sa1\", the last active Super "
           "Admin of this PC: Sara Uy stays an active Super Admin on this PC only, and the other PCs keep the change. "
           "Make another user an active Super Admin here (Users & Roles), and the change applies here too."
        << int(Tone::Warning);
    // A plain failure with no status and no counts gives only "Sync failed: " and its message.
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

void TestSyncPageController::skippedRecordsAreNamed_data()
{
    using Reason = SkippedRecord::Reason;
    QTest::addColumn<SyncResult>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tone");
    // The first-administrator sentence adds no "skipped" count and keeps the tone at success.
    const QString admin = QStringLiteral(" The other PC's first administrator \"admin\" is kept on that PC only.");
    QTest::newRow("the other PC's first administrator is no failure")
        << withSkips(3, {skip("users", "admin", Reason::FirstAdministrator)})
        << QStringLiteral("Synced — pushed 0, pulled 3.") + admin << int(Tone::Success);
    // Two skips are passed, yet the text says skipped 1: a first-administrator skip is left out of
    // the shown count, while the other skip still turns the tone to warning.
    QTest::newRow("a user name taken here")
        << withSkips(1,
                     {skip("users", "admin", Reason::FirstAdministrator), skip("users", "lea", Reason::UserNameTaken)})
        << QStringLiteral("Synced — pushed 0, pulled 1, skipped 1.") + admin +
               "\nNot taken: users \"lea\": a user with this user name exists on this PC."
        << int(Tone::Warning);
    // One line per reason, each beginning "Not taken:" with the table and then the quoted name or
    // "a record"; the detail supplies the column name or the database's error text.
    QTest::newRow("each reason")
        << withSkips(0, {skip("collection_accounts", "ACC-1", Reason::Duplicate, "token"),
                         skip("collection_payments", "", Reason::BadValue, "amount_cents"),
                         skip("roles", "Collector", Reason::Refused, "NOT NULL constraint failed: roles.name"),
                         skip("leads", "", Reason::Damaged, "", "")})
        << QStringLiteral("Synced — pushed 0, pulled 0, skipped 4."
                          "\nNot taken: collection_accounts \"ACC-1\": another record on this PC has the same token."
                          "\nNot taken: collection_payments a record (0f1e2d3c): its amount_cents is not a value this "
                          "PC can store there."
                          "\nNot taken: roles \"Collector\": this PC's database refused it (NOT NULL constraint "
                          "failed: roles.name)."
                          "\nNot taken: leads a record: it arrived damaged.")
        << int(Tone::Warning);
    // Twelve records user0 to user11, of which only the first kNamedSkipsShown get a line; the
    // expected text is built with the same limit.
    std::vector<SkippedRecord> many;
    QString manyText = QStringLiteral("Synced — pushed 0, pulled 0, skipped 14.");
    for (int i = 0; i < 12; ++i) {
        const QByteArray name = "user" + QByteArray::number(i);
        many.push_back(skip("users", name.constData(), Reason::UserNameTaken));
        if (i < SyncPageController::kNamedSkipsShown)
            manyText += "\nNot taken: users \"" + QString::fromLatin1(name) +
                        "\": a user with this user name exists on this PC.";
    }
    SyncResult manySkipped = withSkips(0, many);
    manySkipped.skipped = 14;  // two more than were named
    // The closing line counts from skipped, not from the records: 14 less the named lines gives
    // the expected 4.
    QTest::newRow("only the first are named")
        << manySkipped << manyText + QStringLiteral("\n4 more record(s) not taken.") << int(Tone::Warning);

    // When received exceeds pulled, the text speaks of received and changed instead of pulled:
    // 8617 received, 0 changed.
    QTest::newRow("all received, none changed")
        << received(0, 8617) << QStringLiteral("Synced — pushed 0, 8617 received, 0 changed.") << int(Tone::Success);
    QTest::newRow("some received changed")
        << received(3, 10) << QStringLiteral("Synced — pushed 0, 10 received, 3 changed.") << int(Tone::Success);
    // Here received equals pulled plus skipped, so the plain pulled and skipped wording returns.
    QTest::newRow("every row that was not skipped changed")
        << received(4, 6, 2) << QStringLiteral("Synced — pushed 0, pulled 4, skipped 2.") << int(Tone::Success);
    // logReplaced adds the sentence about the hub's log and turns the tone to warning; every
    // record was pushed again.
    SyncResult replaced = received(0, 20);
    replaced.pushed = 20;
    replaced.logReplaced = true;
    QTest::newRow("the hub's log was replaced")
        << replaced
        << QStringLiteral("Synced — pushed 20, 20 received, 0 changed. The hub's log was replaced (the hub was reset, "
                          "or its file was changed): this PC sent all its records again.")
        << int(Tone::Warning);
}

void TestSyncPageController::skippedRecordsAreNamed()
{
    QFETCH(SyncResult, result);
    QFETCH(QString, text);
    QFETCH(int, tone);
    QCOMPARE(SyncPageController::resultMessage(result), (SyncMessage{text, Tone(tone)}));
}

void TestSyncPageController::failuresInTheWordsOfTestConnection_data()
{
    QTest::addColumn<SyncResult>("result");
    QTest::addColumn<QString>("text");
    // A 401 is given the SyncService::kWrongToken words, the same ones the connection test uses.
    QTest::newRow("wrong token") << failed(R"(HTTP 401: {"error":"unauthorized"})", 401, false)
                                 << QStringLiteral("Sync failed: ") + SyncService::kWrongToken;
    // With unreachable set, the text is kCannotReach, whatever the message says.
    QTest::newRow("no hub there") << failed("The hub at 10.0.0.5:8765 refused the connection", std::nullopt, true)
                                  << QStringLiteral("Sync failed: ") + SyncService::kCannotReach;
    // Other HTTP statuses keep their message after the endpoint sentence.
    QTest::newRow("the hub refused")
        << failed("HTTP 503: busy", 503, false)
        << QStringLiteral("Sync failed: Hub is reachable, but the sync endpoint failed: HTTP 503: busy");
    // Without a status or an unreachable hub, the message is shown as it came.
    QTest::newRow("a failure of its own words")
        << failed("The hub's answer to the pull is not JSON.", std::nullopt, false)
        << QStringLiteral("Sync failed: The hub's answer to the pull is not JSON.");
}

void TestSyncPageController::failuresInTheWordsOfTestConnection()
{
    QFETCH(SyncResult, result);
    QFETCH(QString, text);
    QCOMPARE(SyncPageController::resultMessage(result), (SyncMessage{text, Tone::Error}));
}

void TestSyncPageController::lastSyncText()
{
    QCOMPARE(SyncPageController::lastSyncText(std::nullopt), QStringLiteral("Never"));
    // The same moment given as local time and as UTC prints the same minute, so the text is in
    // local time and the seconds are dropped.
    const QDateTime local(QDate(2024, 3, 7), QTime(9, 5, 59));
    QCOMPARE(SyncPageController::lastSyncText(local), QStringLiteral("2024-03-07 09:05"));
    QCOMPARE(SyncPageController::lastSyncText(local.toUTC()), QStringLiteral("2024-03-07 09:05"));
}

void TestSyncPageController::openingReadsTheStoredSecrets()
{
    Fixture f;
    f.secrets.setEntry(SyncSecrets::kTokenEntry, QStringLiteral("tok"));
    f.secrets.setEntry(SyncSecrets::kPassphraseEntry, QStringLiteral(""));  // empty counts as none
    // open reads both secrets and sets encrypted only when the passphrase is non-empty.
    StoredSyncSecrets stored = test::awaitOnUiThread(f.page().open());
    QCOMPARE(stored.token, QStringLiteral("tok"));
    QCOMPARE(stored.passphrase, QString());
    QVERIFY(!f.pageState().encrypted);

    // A second open after the store changed reads it again, so open keeps no earlier copy.
    f.secrets.setEntry(SyncSecrets::kPassphraseEntry, QStringLiteral("office"));
    stored = test::awaitOnUiThread(f.page().open());
    QCOMPARE(stored.passphrase, QStringLiteral("office"));
    QVERIFY(f.pageState().encrypted);

    const SyncStateData state = f.syncState();  // first visit: the row is made
    // The device id made on the first visit has 11 characters, and the last pulled sequence starts
    // at 0.
    QCOMPARE(state.deviceId.size(), 11);
    QCOMPARE(SyncPageController::lastSyncText(state.lastSyncAt), QStringLiteral("Never"));
    QCOMPARE(state.lastPulledSeq, qint64(0));
}

void TestSyncPageController::saveStoresTheFieldsAndFollowsThePassphrase_data()
{
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<bool>("encrypted");
    // Blanks around a passphrase are trimmed before it is stored; only blanks or nothing count as
    // no passphrase and remove the entry.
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
    // Taken before the save, so the check below sees exactly the refreshes the save caused.
    const int before = f.refreshes();
    // The address with blanks around it is stored trimmed, and the empty token field removes the
    // stored token.
    test::awaitOnUiThread(f.page().save({QStringLiteral(" http://hub.office:8765 "), QString(), passphrase}));

    // The save ends idle, with encrypted following the new passphrase and a success message.
    QCOMPARE(f.pageState(),
             (SyncPageState{false, encrypted, SyncMessage{QStringLiteral("Settings saved."), Tone::Success}}));
    // Exactly one change notice for sync_state, so the save writes the row once.
    QTRY_COMPARE(f.refreshes(), before + 1);
    QCOMPARE(f.syncState().serverUrl, QStringLiteral("http://hub.office:8765"));
    QVERIFY(!f.secrets.entry(SyncSecrets::kTokenEntry));
    // The old passphrase is replaced, or removed when the new one is blank.
    QCOMPARE(f.secrets.entry(SyncSecrets::kPassphraseEntry),
             encrypted ? std::optional<QString>(QStringLiteral("office pass")) : std::nullopt);
}

void TestSyncPageController::testConnectionWithoutAnAddress()
{
    Fixture f;
    // An address of blanks counts as no address for the connection test.
    test::awaitOnUiThread(f.page().testConnection({QStringLiteral("  "), QString(), QString()}));
    QCOMPARE(f.pageState().message, (SyncMessage{QStringLiteral("No server address saved yet."), Tone::Error}));
    // syncNow without an address fails in the sync service's own words after the usual prefix, and
    // leaves the page idle.
    test::awaitOnUiThread(f.page().syncNow({QString(), QString(), QString()}));
    QCOMPARE(f.pageState().message, (SyncMessage{QStringLiteral("Sync failed: No server configured"), Tone::Error}));
    QVERIFY(!f.pageState().busy);
}

void TestSyncPageController::syncNowShowsTheOutcomeAndRefreshesTheState()
{
    test::SyncHubProcess hub;
    Fixture f;
    const SyncFields fields{hub.url(), QString(), QString()};
    // 30 seconds allows for the hub process to start answering.
    test::awaitOnUiThread(f.page().testConnection(fields), 30000);
    QCOMPARE(f.pageState().message, (SyncMessage{QStringLiteral("Connected to the hub."), Tone::Success}));

    const SyncStateData before = f.syncState();
    // Before any sync there is no last sync time.
    QVERIFY(!before.lastSyncAt);
    // A page that shows the state from before the synchronisation shows its outcome, without being
    // opened again: the synchronisation writes the row in several steps, each read again.
    const Subscription showing = f.container.listen(syncStateProvider, [](const AsyncValue<SyncStateData>&) {});
    const int refreshes = f.refreshes();
    test::awaitOnUiThread(f.page().syncNow(fields), 30000);
    QCOMPARE(f.pageState().message, (SyncMessage{QStringLiteral("Synced — pushed 0, pulled 0."), Tone::Success}));
    // QTRY waits because the refresh arrives through change notices after the future has finished.
    QTRY_VERIFY(f.refreshes() > refreshes);
    QTRY_VERIFY(!f.container.read(syncStateProvider).isLoading());
    // The provider being listened to already holds the new time before syncState() reads it again.
    QVERIFY(f.container.read(syncStateProvider).value().lastSyncAt);
    QVERIFY(f.syncState().lastSyncAt);
}

void TestSyncPageController::aFailingSecureStoreEndsTheActionWithItsError()
{
    Fixture f;
    // Every write to the store fails, so save meets an error partway through.
    f.secrets.setFailing(test::MemorySecureStore::Operation::Write);
    test::awaitOnUiThread(f.page().save({QStringLiteral("http://hub:1"), QStringLiteral("tok"), QString()}));
    const SyncPageState state = f.pageState();
    // Even after the failure the action ends idle, and the store's error text follows "Error: ".
    QVERIFY(!state.busy);
    QCOMPARE(state.message->tone, Tone::Error);
    QVERIFY(state.message->text.startsWith(QStringLiteral("Error: Simulated secure store failure")));
}

void TestSyncPageController::oneActionAtATime()
{
    test::SyncHubProcess hub;
    // The hub holds every pull, so the first sync keeps running until release.
    hub.setFault({{"path", "/sync/pull"}, {"action", "hold"}});
    Fixture f;
    const SyncFields fields{hub.url(), QString(), QString()};
    QFuture<void> running = f.page().syncNow(fields);
    // busy is set as soon as syncNow returns its future.
    QVERIFY(f.pageState().busy);
    // Waiting for the held pull makes sure the first sync is in flight before the second call.
    QVERIFY(QTest::qWaitFor([&] { return !hub.requestsTo("/sync/pull").empty(); }, 20000));
    test::awaitOnUiThread(f.page().syncNow(fields));  // ignored while the first runs
    // A save is ignored too while busy, and the page stays busy.
    test::awaitOnUiThread(f.page().save(fields));
    QVERIFY(f.pageState().busy);
    hub.release();
    test::awaitOnUiThread(running, 30000);
    QVERIFY(!f.pageState().busy);
    // Only one pull reached the hub, so the ignored syncNow sent nothing.
    QCOMPARE(hub.requestsTo("/sync/pull").size(), size_t(1));
}

// The settings live partly in the keyring, which the database cannot refuse by itself: an
// administrator deactivated since signing in is refused before anything is saved, and signed out.
void TestSyncPageController::aRevokedAdministratorIsSignedOutAndTheKeyringKept()
{
    Fixture f;
    // Makes the test session act on refusals, so a refused action signs it out.
    f.session().followRefusals();
    f.secrets.setEntry(SyncSecrets::kTokenEntry, QStringLiteral("old token"));
    // The administrator is deactivated after signing in, so only a check made at save time can
    // notice.
    f.temp.run(
        [](SqlConnection& c) { c.execute(QStringLiteral("UPDATE users SET is_active = 0 WHERE uuid = 'admin-1'")); });
    test::awaitOnUiThread(f.page().save(
        {QStringLiteral("http://hub.office:8765"), QStringLiteral("new token"), QStringLiteral("words")}));

    // The save ends in an error, and the session ends with the notice for a deactivated account.
    QCOMPARE(f.pageState().message->tone, Tone::Error);
    QTRY_VERIFY(!f.container.read(sessionProvider));
    QCOMPARE(f.session().signOutNotice(), std::optional(SessionController::noticeFor(Refusal::AccountDeactivated)));
    // The keyring keeps the old token and gains no passphrase, and the server address stays empty,
    // so the refusal came before anything was written.
    QCOMPARE(f.secrets.entry(SyncSecrets::kTokenEntry), std::optional<QString>(QStringLiteral("old token")));
    QVERIFY(!f.secrets.entry(SyncSecrets::kPassphraseEntry));
    QCOMPARE(f.syncState().serverUrl, QString());
}

QTEST_MAIN(TestSyncPageController)
#include "tst_sync_page_controller.moc"
