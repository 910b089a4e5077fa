/*
 * Exercises synchronisation between two simulated office PCs through a real hub process, each test
 * building a hub and one or more `SyncPc` instances, writing rows on one PC and checking what the
 * other receives. Rows are written directly into a PC's temporary database or through the app's
 * repositories, then `sync()` pushes pending rows and pulls newer ones. The anonymous-namespace
 * helpers seed offices and portfolios, edit rows and compare synced content. Cases cover encrypted
 * records, the hub's faults, batching and paging, clocks set wrong, user-name clashes and client
 * mapping. Each test starts from its own hub, so sequence numbers such as `serverSeq` count from
 * that hub's first row.
 */
#include "core/collections/activity_type.h"
#include "core/platform/uuid.h"
#include "data/database/account_attempts.h"
#include "data/repositories/clients_repository.h"
#include "data/repositories/collections_actions.h"
#include "data/repositories/collections_bulk.h"
#include "data/repositories/collections_query.h"
#include "data/repositories/masterlist_import.h"
#include "data/repositories/message_templates.h"
#include "data/repositories/roles_repository.h"
#include "data/repositories/sync_tables.h"
#include "support/collections_rows.h"
#include "support/sync_hub_process.h"
#include "support/sync_pc.h"
#include "support/ui_await.h"
#include "support/user_rows.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"
#include "tables/collection_payments_table.h"
#include "tables/field_visits_table.h"
#include "tables/message_templates_table.h"
#include "tables/payment_arrangements_table.h"
#include "tables/roles_table.h"
#include "tables/users_table.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace virav;
using nlohmann::json;
using test::SyncHubProcess;
using test::SyncPc;

// A change that a PC makes through its repositories, with this clock, acting as this user.
using LocalChange = std::function<void(SyncPc& pc, const platform::Clock& clock, const Actor& actor)>;
// Registers `LocalChange` with Qt's meta-type system so that the data-driven test can carry it in
// a `QTest` column and read it back with `QFETCH`.
Q_DECLARE_METATYPE(LocalChange)

namespace {

// Reads the row with the lowest id from the table that the row type maps to; the optional result
// is dereferenced, so the table must hold at least one row.
template <class Row>
Row firstRow(SyncPc& pc)
{
    // The table's SQL name comes from the row type's table definition, so one template serves
    // every table the test's `LocalChange` entries touch.
    const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY id LIMIT 1").arg(Row::Table::definition().sqlName);
    return *pc.temp().run([sql](SqlConnection& c) { return c.selectRow<Row>(sql); });
}

// Returns the `sync_status` of one account by uuid, which tells whether a row is still waiting to
// be pushed; a missing account or a null status is dereferenced unchecked.
QString accountStatus(SyncPc& pc, const QString& uuid)
{
    return pc.temp().run([uuid](SqlConnection& c) {
        return *c.selectFirst(QStringLiteral("SELECT sync_status FROM collection_accounts WHERE uuid = ?"), {uuid})
                    ->text(u"sync_status");
    });
}

// Inserts an account straight into the PC's database and returns its fresh uuid, which callers
// need because ids are local to each PC; `outstanding` is in cents, so the default 100000 is
// 1000.00.
QString addAccount(SyncPc& pc, const QString& name, qint64 outstanding = 100000)
{
    const QString uuid = platform::newUuid();
    auto row = CollectionAccountsCompanion::insert(uuid, name);
    row.outstandingCents = outstanding;
    row.remarks = std::optional<QString>(QStringLiteral("endorsed by BNK"));
    test::insertRow(pc.temp(), row);
    return uuid;
}

// Marks the row `pending` so the next sync pushes it, and sets `updated_at` explicitly so the edit
// carries a stamp newer than the copy the other PC already holds.
void editAccount(SyncPc& pc, const QString& uuid, const QString& remarks, qint64 updatedAt)
{
    pc.temp().run([uuid, remarks, updatedAt](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE collection_accounts SET remarks = ?, updated_at = ?, sync_status = 'pending' "
                                 "WHERE uuid = ?"),
                  {remarks, updatedAt, uuid});
    });
}

// Seeds five synchronised rows: two accounts, one call on the first account, one user and one
// role, which is why the tests expect five rows pushed and pulled.
void fillOffice(SyncPc& pc)
{
    const QString account = addAccount(pc, QStringLiteral("Ana Reyes"), 1250050);
    addAccount(pc, QStringLiteral("Ben Cruz"));
    test::insertCall(pc.temp(), account);
    test::insertRow(pc.temp(), UsersCompanion::insert(platform::newUuid(), QStringLiteral("Lea"), QStringLiteral("lea"),
                                                      QStringLiteral("$2b$10$abc")));
    test::insertRow(pc.temp(), RolesCompanion::insert(platform::newUuid(), QStringLiteral("Collector")));
}

// Compares the synced content of four tables between two PCs, and fails if a table is empty so
// that two empty tables never pass as equal; a failing `QVERIFY` returns from this helper only,
// marking the calling test failed.
void expectSameOffice(SyncPc& a, SyncPc& b)
{
    for (const QString table : {"users", "roles", "collection_accounts", "collection_activities"}) {
        const auto rows = a.syncedContent(table);
        QVERIFY(!rows.empty());
        QVERIFY2(rows == b.syncedContent(table), qPrintable(table));
    }
}

// Every synchronised table of the collections portfolio.
const QStringList kPortfolioTables{QStringLiteral("collection_accounts"), QStringLiteral("collection_activities"),
                                   QStringLiteral("collection_payments"), QStringLiteral("payment_arrangements"),
                                   QStringLiteral("field_visits")};

// Accounts with a call, a payment, an arrangement and a visit each.
void fillPortfolio(SyncPc& pc, int accounts)
{
    // Each account adds five rows across `kPortfolioTables`: the account, a call, a payment, an
    // arrangement and a visit, so four accounts give 20 rows.
    for (int i = 0; i < accounts; ++i) {
        const QString account = addAccount(pc, QStringLiteral("Old Debtor %1").arg(i));
        test::insertCall(pc.temp(), account);
        test::insertRow(
            pc.temp(), CollectionPaymentsCompanion::insert(platform::newUuid(), account, QDateTime::currentDateTime()));
        test::insertRow(pc.temp(), PaymentArrangementsCompanion::insert(platform::newUuid(), account));
        test::insertRow(pc.temp(), FieldVisitsCompanion::insert(platform::newUuid(), account));
    }
}

// The office's administrator, who imports and clears: stored on the PC as a super administrator
// already synchronised, so that the rows a test counts in a push stay the test's own.
Actor officeAdmin(SyncPc& pc)
{
    // The fixed uuid makes the helper idempotent: a second call finds the existing user and
    // returns the same actor without inserting again.
    const Actor admin{QStringLiteral("admin-uuid"), QStringLiteral("Admin")};
    pc.temp().run([&admin](SqlConnection& c) {
        if (c.selectFirst(QStringLiteral("SELECT id FROM users WHERE uuid = ?"), {*admin.uuid}))
            return;
        // Marked `synced` with the `super_admin` role so that the row is never counted in a push
        // or pull that a test checks.
        auto row = UsersCompanion::insert(*admin.uuid, *admin.name, QStringLiteral("admin"), QStringLiteral("*"));
        row.role = QStringLiteral("super_admin");
        row.syncStatus = QStringLiteral("synced");
        c.insert(row);
    });
    return admin;
}

// Writes a one-column CSV of debtor names and imports it under the given client, expecting every
// name imported with nothing else reported; the temporary directory and its file are removed when
// the function returns.
void importForClient(SyncPc& pc, const Client& client, const QStringList& debtors)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("masterlist.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Customer Name\n" + debtors.join(u'\n').toUtf8() + '\n');
    file.close();
    const MasterlistImport import(pc.db());
    const Actor actor = officeAdmin(pc);
    // The expected result lists the account number, mobile and outstanding fields, none of which
    // appear in the file's single `Customer Name` header; the wait is bounded at 30000.
    QCOMPARE(test::awaitOnUiThread(import.importMasterlistFile(path, actor, client.name, client.id, {}, false), 30000),
             (ImportResult{
                 int(debtors.size()), 0, 0, {MlFieldId::accountNo, MlFieldId::mobile, MlFieldId::outstandingCents}}));
}

// Looks a client up by name among those listed on this PC, because a client's local id differs
// between PCs.
std::optional<Client> clientNamed(SyncPc& pc, const QString& name)
{
    for (const Client& client : test::awaitOnUiThread(ClientsRepository(pc.db()).list()))
        if (client.name == name)
            return client;
    return std::nullopt;
}

// The accounts that a user assigned to these clients sees, as the workspace counts them.
qint64 accountsSeen(SyncPc& pc, std::set<qint64> clientIds)
{
    // No query filters are set; the scope limits the count to the given client ids, so an empty
    // set shows what a user assigned to no matching client would see.
    return test::awaitOnUiThread(
        CollectionsQuery(pc.db()).accountsCount(AccountsQuery{}, AccountScope{std::move(clientIds), std::nullopt}));
}

}  // namespace

// Qt Test class; each private slot runs as one test, and a slot ending in `_data` supplies the
// rows for the slot of the same name.
class TestSyncTwoPcs : public QObject {
    Q_OBJECT

private slots:
    void whatOnePcWritesTheOtherReceives();
    void theHubKeepsItsLogOverARestart();
    void sealedRecordsReachTheHubUnreadable();
    void rowsUnopenedUnderAWrongPassphraseComeOnceItIsRight();
    void plainRowsAreRefusedWhereAPassphraseIsSet();
    void anEditDuringASyncStaysPending();
    void aLargePushGoesInBatchesEachMarkedOnItsOwn();
    void aLargePullComesInPages();
    void aRemovedPortfolioIsRemovedOnEveryPc_data();
    void aRemovedPortfolioIsRemovedOnEveryPc();
    void aChangeMadeAfterTheClockWasPutRightReachesTheOtherPc_data();
    void aChangeMadeAfterTheClockWasPutRightReachesTheOtherPc();
    void usersWhoseUserNameIsTakenAreNamed();
    void recordsSentAgainUnchangedChangeNothing();
    void accountsComeUnderTheirOwnClientOnEveryPc();
};

// One office seeded on A must arrive whole on B, and an edit plus a soft delete made on B must
// travel back to A.
void TestSyncTwoPcs::whatOnePcWritesTheOtherReceives()
{
    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    a.connect(hub.url());
    b.connect(hub.url());
    fillOffice(a);

    SyncResult pushed = a.sync();
    QVERIFY2(pushed.ok, qPrintable(pushed.message));
    QCOMPARE(pushed.pushed, 5);
    // Sequence numbers are the hub's: five rows pushed by A give B a `serverSeq` of 5 after its
    // pull.
    QCOMPARE(pushed.pulled, 0);  // a PC never gets its own rows back
    const SyncResult pulled = b.sync();
    QCOMPARE(pulled.pulled, 5);
    QCOMPARE(pulled.pushed, 0);
    QCOMPARE(pulled.serverSeq, qint64(5));
    expectSameOffice(a, b);
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE sync_status = 'synced'")), 2);

    // The answer goes back: an edit and a soft delete on B reach A.
    const QString uuid = std::get<QString>(b.syncedContent(QStringLiteral("collection_accounts")).front().front());
    // Five seconds past now keeps the edit newer than A's stamp on the same row, so A takes it
    // instead of keeping its own.
    editAccount(b, uuid, QStringLiteral("promised Friday"), QDateTime::currentSecsSinceEpoch() + 5);
    // B's edits go straight into its database, so the row it must push has to be marked `pending`
    // by hand.
    b.temp().run([](SqlConnection& c) {
        // Blanked as a removal leaves it.
        c.execute(QStringLiteral("UPDATE collection_activities SET deleted_at = 1700000000, updated_at = updated_at + "
                                 "10, attempt_no = NULL, sync_status = 'pending'"));
        // The call removed, the account's attempts follow, as they do on every PC that takes it.
        AccountAttempts attempts(c);
        // Each account's attempts are recomputed after the call is removed; the account the test
        // edited is already pending, so the push stays at two rows, the account and the call.
        for (const ResultRow& account : c.select(QStringLiteral("SELECT uuid FROM collection_accounts")))
            attempts.follow(account.text(u"uuid").value_or(QString()).toStdString());
    });
    QCOMPARE(b.sync().pushed, 2);
    QCOMPARE(a.sync().pulled, 2);
    expectSameOffice(a, b);
    QCOMPARE(a.count(QStringLiteral("SELECT COUNT(*) FROM collection_activities WHERE deleted_at IS NOT NULL")), 1);
    // A third sync pulls nothing, showing that the cursor has moved past B's two rows and they are
    // not taken again.
    QCOMPARE(a.sync().pulled, 0);
}

// The hub restarts between A's push and B's first pull; B still receives all five rows, so the
// hub's log must outlive the process.
void TestSyncTwoPcs::theHubKeepsItsLogOverARestart()
{
    SyncHubProcess hub;
    SyncPc a;
    a.connect(hub.url());
    fillOffice(a);
    QVERIFY(a.sync().ok);
    hub.restart();
    SyncPc b;
    b.connect(hub.url());
    QCOMPARE(b.sync().pulled, 5);
    expectSameOffice(a, b);
}

// With a passphrase set, rows reach the hub sealed: neither a name nor the password hash may
// appear in the push body.
void TestSyncTwoPcs::sealedRecordsReachTheHubUnreadable()
{
    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    a.connect(hub.url(), {}, QStringLiteral("our office passphrase"));
    // The leading and trailing spaces are trimmed when stored, so B opens A's rows with the same
    // key.
    b.connect(hub.url(), {}, QStringLiteral("  our office passphrase "));  // stored trimmed: the same key
    fillOffice(a);
    QVERIFY(a.sync().ok);

    // `at(0)` is A's first push; `requestsTo` keeps each request the hub received, in order.
    const auto push = hub.requestsTo("/sync/push").at(0);
    QVERIFY(!push.body->contains("Ana Reyes"));
    QVERIFY(!push.body->contains("$2b$10$abc"));
    const nlohmann::ordered_json pushed = push.json();  // items() points into it
    for (const auto& [table, rows] : pushed["changes"].items()) {
        for (const auto& row : rows) {
            std::vector<std::string> keys;
            for (const auto& [key, value] : row.items())
                keys.push_back(key);
            // A sealed row shows only its uuid, its two timestamps and the sealed payload, in that
            // order; every other column must sit inside `enc`.
            QCOMPARE(keys, (std::vector<std::string>{"uuid", "updated_at", "deleted_at", "enc"}));
        }
    }
    const SyncResult result = b.sync();
    QCOMPARE(result.pulled, 5);
    QCOMPARE(result.skipped, 0);
    expectSameOffice(a, b);
}

// Pull pages of two rows mean B's pull spans several pages, and rows B cannot open are kept aside
// instead of being taken or dropped.
void TestSyncTwoPcs::rowsUnopenedUnderAWrongPassphraseComeOnceItIsRight()
{
    SyncHubProcess hub({.pageRows = 2});
    SyncPc a;
    SyncPc b;
    a.connect(hub.url(), {}, QStringLiteral("right"));
    b.connect(hub.url(), {}, QStringLiteral("wrong"));
    fillOffice(a);
    QVERIFY(a.sync().ok);

    const SyncResult unopened = b.sync();
    QVERIFY(unopened.ok);
    QCOMPARE(unopened.pulled, 0);
    // A's five rows and its operator; B sent its own operator first.
    QCOMPARE(unopened.skipped, 6);
    QCOMPARE(unopened.unopened, 6);
    // Sequence 7 is the hub's last row: A's six, then B's own operator, which B does not pull
    // back.
    QCOMPARE(unopened.serverSeq, qint64(7));  // kept aside: the cursor moves on
    QCOMPARE(b.state().lastPulledSeq, qint64(7));
    const SyncResult again = b.sync();  // nothing new: the kept rows are not pulled again
    QCOMPARE(again.pulled, 0);
    QCOMPARE(again.skipped, 0);

    // Reconnecting with the right passphrase releases the rows that were kept aside, so B gets A's
    // five rows on the next sync without the cursor being reset.
    b.connect(hub.url(), {}, QStringLiteral("right"));
    const SyncResult opened = b.sync();
    QCOMPARE(opened.pulled, 5);
    QCOMPARE(opened.skipped, 0);
    QCOMPARE(opened.serverSeq, qint64(8));  // B's operator again, under the right words
    expectSameOffice(a, b);
}

// A plain-text row pushed straight to the hub is refused by a PC that expects sealed rows, and
// taken by a PC without a passphrase.
void TestSyncTwoPcs::plainRowsAreRefusedWhereAPassphraseIsSet()
{
    SyncHubProcess hub;
    // Anyone on the office network who reaches the hub could push this.
    const json forged{{"device_id", "intruder"},
                      {"changes",
                       {{"users",
                         {{{"uuid", "f0f0f0f0-0000-4000-8000-000000000001"},
                           {"name", "Mallory"},
                           {"username", "mallory"},
                           {"password_hash", "$2b$10$known"},
                           {"role", "super_admin"},
                           {"updated_at", 1900000000}}}}}}};
    // `first` is the HTTP status; the hub accepts the forged push with 200, so the refusal seen
    // below comes from the PC.
    QCOMPARE(hub.send("POST", QStringLiteral("/sync/push"), QByteArray::fromStdString(forged.dump())).first, 200);

    SyncPc sealed;
    sealed.connect(hub.url(), {}, QStringLiteral("office"));
    const SyncResult refused = sealed.sync();
    QCOMPARE(refused.pulled, 0);
    QCOMPARE(refused.skipped, 1);
    // Zero unopened means the plain row is not kept aside for a later passphrase, unlike the rows
    // in the previous test.
    QCOMPARE(refused.unopened, 0);
    QCOMPARE(refused.serverSeq, qint64(2));  // refused for good: the cursor moves on past the PC's operator
    // The forged user must not reach the sealed PC's users table under any role.
    QCOMPARE(sealed.count(QStringLiteral("SELECT COUNT(*) FROM users WHERE username = 'mallory'")), 0);

    SyncPc plain;  // without a passphrase, rows travel plain and are taken as they come
    plain.connect(hub.url());
    QCOMPARE(plain.sync().pulled, 1);
}

// A change saved while its row's push is in flight must not be lost when the hub's answer marks
// the pushed rows synced.
void TestSyncTwoPcs::anEditDuringASyncStaysPending()
{
    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    a.connect(hub.url());
    b.connect(hub.url());
    const QString edited = addAccount(a, QStringLiteral("Ana Reyes"));
    const QString untouched = addAccount(a, QStringLiteral("Ben Cruz"));
    // The fault holds the first push open until `release()`, which leaves a window in which to
    // edit a row the hub already has.
    hub.setFault({{"path", "/sync/push"}, {"action", "hold"}, {"times", 1}});

    QFuture<SyncResult> running = a.repository().syncNow(a.operatorActor());
    // Waits up to 20000 for the hub to log the push, so the edit lands after the rows were read
    // for sending.
    QVERIFY(QTest::qWaitFor([&] { return !hub.requestsTo("/sync/push").empty(); }, 20000));
    // The hub has the rows; its answer is on the way. The user saves a change meanwhile, in the
    // same second as the row's last change.
    a.temp().run([edited](SqlConnection& c) {
        // `updated_at` is left unchanged on purpose: the edit has the same stamp as the pushed
        // copy, so it must be told apart by something other than that stamp.
        c.execute(QStringLiteral("UPDATE collection_accounts SET remarks = 'call back at 3' WHERE uuid = ?"), {edited});
    });
    hub.release();
    const SyncResult result = test::awaitOnUiThread(running, 30000);
    QVERIFY2(result.ok, qPrintable(result.message));
    // The pushed copy is not marked as the edited row: the edit stays pending and goes out with
    // the push that ends the same synchronisation.
    QCOMPARE(result.pushed, 3);
    QCOMPARE(accountStatus(a, edited), QStringLiteral("synced"));
    QCOMPARE(accountStatus(a, untouched), QStringLiteral("synced"));
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts")), 0);

    // Nothing is left pending, so the edit left in the closing push and B picks up the new remarks
    // below.
    QCOMPARE(a.sync().pushed, 0);
    QVERIFY(b.sync().ok);
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE remarks = 'call back at 3'")), 1);
    QVERIFY(a.syncedContent(QStringLiteral("collection_accounts")) ==
            b.syncedContent(QStringLiteral("collection_accounts")));
}

// Batches of three rows per push: eight accounts go out as 3, 3, 2, and each batch is marked
// synced as soon as the hub takes it.
void TestSyncTwoPcs::aLargePushGoesInBatchesEachMarkedOnItsOwn()
{
    SyncHubProcess hub;
    SyncPc a(HubClient::kDefaultTimeouts, PushLimits{3, 1 << 20});
    a.connect(hub.url());
    for (int i = 0; i < 8; ++i)
        addAccount(a, QStringLiteral("Account %1").arg(i));
    // The fault lets one push through and answers the next with HTTP 503 and body "busy", once.
    hub.setFault({{"path", "/sync/push"}, {"after", 1}, {"times", 1}, {"status", 503}, {"body", "busy"}});

    const SyncResult failed = a.sync();
    QCOMPARE(failed.message, QStringLiteral("HTTP 503: busy"));
    const QString pending = QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE sync_status = 'pending'");
    // Eight accounts minus the first batch of three leave five pending; the failed second batch
    // stays pending.
    QCOMPARE(a.count(pending), 5);  // the first batch was taken and stays marked

    const SyncResult resumed = a.sync();
    QCOMPARE(resumed.pushed, 5);
    QCOMPARE(a.count(pending), 0);
    std::vector<int> sizes;
    for (const test::HubRequest& push : hub.requestsTo("/sync/push"))
        sizes.push_back(int(push.json()["changes"]["collection_accounts"].size()));
    // The hub logs the refused request too: 3 taken, 3 refused, then the resumed 3 and 2, which
    // add up to the five pushed on resume.
    QCOMPARE(sizes, (std::vector<int>{3, 3, 3, 2}));

    SyncPc b;
    b.connect(hub.url());
    QCOMPARE(b.sync().pulled, 8);
}

// With pages of two rows, the five rows reach B in pages of 2, 2 and 1, so B makes three pull
// requests.
void TestSyncTwoPcs::aLargePullComesInPages()
{
    SyncHubProcess hub({.pageRows = 2});
    SyncPc a;
    SyncPc b;
    a.connect(hub.url());
    b.connect(hub.url());
    fillOffice(a);
    QVERIFY(a.sync().ok);
    // Clearing the log drops A's own requests, so only B's pulls are counted.
    hub.clearRequests();
    const SyncResult result = b.sync();
    QCOMPARE(result.pulled, 5);
    QCOMPARE(result.serverSeq, qint64(5));
    QCOMPARE(hub.requestsTo("/sync/pull").size(), size_t(3));
    expectSameOffice(a, b);
}

// Four rows crossing two ways of removing (a replacing import or clearing all accounts) with two
// clock offsets for the removing PC.
void TestSyncTwoPcs::aRemovedPortfolioIsRemovedOnEveryPc_data()
{
    QTest::addColumn<bool>("replace");        // false: "Clear All"
    QTest::addColumn<qint64>("clockOffset");  // of the removing PC's clock, in seconds
    QTest::newRow("replacing import") << true << qint64(60);
    QTest::newRow("clear all") << false << qint64(60);
    // The rows were stamped while a clock ran two days ahead; the removal comes after it was put
    // right, so its clock reads earlier than every stamp it replaces.
    constexpr qint64 twoDays = 2 * 24 * 3600;
    // A negative offset makes the removal's stamps older than the rows it removes, which must
    // still win on the other PC.
    QTest::newRow("replacing import after the clock was put right") << true << -twoDays;
    QTest::newRow("clear all after the clock was put right") << false << -twoDays;
}

// The office replaces its portfolio on B: after both synchronise, A holds the same accounts and
// history as B, not the old portfolio beside the new one.
void TestSyncTwoPcs::aRemovedPortfolioIsRemovedOnEveryPc()
{
    // A seeds four accounts (20 rows) and B pulls them; B then removes the portfolio with its
    // clock shifted, and both PCs must end with the same tables.
    QFETCH(bool, replace);
    QFETCH(qint64, clockOffset);
    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    a.connect(hub.url());
    b.connect(hub.url());
    fillPortfolio(a, 4);
    QVERIFY(a.sync().ok);
    QCOMPARE(b.sync().pulled, 20);
    // B has worked on the portfolio too; its own rows have never been pushed.
    const QString bAccount = addAccount(b, QStringLiteral("Walk-in Debtor"));
    test::insertRow(b.temp(), test::activityRow(bAccount, QStringLiteral("call")));

    // The offset is applied once here and fed to the import or bulk clear as its clock, so every
    // removal stamp carries it.
    const QDateTime removedAt = QDateTime::currentDateTime().addSecs(clockOffset);
    const Actor actor = officeAdmin(b);
    if (replace) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("masterlist.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two rows: one new debtor and one whose name matches an old account but with a new
        // account number; both count as imported.
        file.write("Customer Name,Account No\nNew Debtor 1,N-1\nOld Debtor 2,N-2\n");
        file.close();
        const MasterlistImport import(b.db(), [removedAt] { return removedAt; });
        QCOMPARE(test::awaitOnUiThread(import.importMasterlistFile(path, actor, std::nullopt, std::nullopt, {}, true),
                                       30000),
                 (ImportResult{2, 0, 0, {MlFieldId::mobile, MlFieldId::outstandingCents}}));
    } else {
        const CollectionsBulk bulk(b.db(), [removedAt] { return removedAt; });
        // Five accounts are cleared: A's four plus B's own walk-in account.
        QCOMPARE(test::awaitOnUiThread(bulk.clearAllAccounts(actor), 30000), qint64(5));
    }

    // B pushes its removal, A pulls it, then B syncs again to take anything A pushed in between,
    // so both end with the same content.
    QVERIFY(b.sync().ok);
    QVERIFY(a.sync().ok);
    QVERIFY(b.sync().ok);
    for (const QString& table : kPortfolioTables)
        QVERIFY2(a.syncedContent(table) == b.syncedContent(table), qPrintable(table));
    const QString live = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE deleted_at IS NULL");
    // A replacing import leaves its two new accounts live; clearing all leaves none. No other
    // portfolio table keeps a live row in either case.
    QCOMPARE(a.count(live.arg(QStringLiteral("collection_accounts"))), replace ? 2 : 0);
    for (const QString& table : kPortfolioTables.mid(1))
        QCOMPARE(a.count(live.arg(table)), 0);
    // Removed accounts remain as soft-deleted rows: four old plus one walk-in plus two imported
    // give 7, or 5 when everything was cleared.
    QCOMPARE(a.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts")), replace ? 7 : 5);
    for (SyncPc* pc : {&a, &b})
        QCOMPARE(pc->count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE sync_status = 'pending'")),
                 0);
}

// Each row names the table it changes, the change made through a repository with a given clock,
// and a query that counts the change.
void TestSyncTwoPcs::aChangeMadeAfterTheClockWasPutRightReachesTheOtherPc_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<LocalChange>("change");
    QTest::addColumn<QString>("changed");  // counts 1 on a PC that holds the change, 0 before it

    // Setting an account's level to `L3` through the collections actions.
    QTest::newRow("account level set by a collections action")
        << QStringLiteral("collection_accounts")
        << LocalChange([](SyncPc& pc, const platform::Clock& clock, const Actor& actor) {
               TrackerInput tracker;
               tracker.level = QStringLiteral("L3");
               test::awaitOnUiThread(
                   CollectionsActions(pc.db(), clock).updateTracker(firstRow<CollectionAccount>(pc), actor, tracker));
           })
        << QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE level = 'L3'");
    // Marking the first promise-to-pay activity as kept.
    QTest::newRow("promise marked kept")
        << QStringLiteral("collection_activities")
        << LocalChange([](SyncPc& pc, const platform::Clock& clock, const Actor& actor) {
               test::awaitOnUiThread(
                   CollectionsActions(pc.db(), clock).markPtp(firstRow<CollectionActivity>(pc), true, actor));
           })
        << QStringLiteral("SELECT COUNT(*) FROM collection_activities WHERE ptp_kept = 1");
    // Soft-deleting the first role through the roles repository.
    QTest::newRow("role deleted") << QStringLiteral("roles")
                                  << LocalChange([](SyncPc& pc, const platform::Clock& clock, const Actor& actor) {
                                         test::awaitOnUiThread(
                                             RolesRepository(pc.db(), clock).deleteRole(firstRow<Role>(pc), actor));
                                     })
                                  << QStringLiteral("SELECT COUNT(*) FROM roles WHERE deleted_at IS NOT NULL");
    // Soft-deleting the first message template through the templates repository.
    QTest::newRow("template deleted")
        << QStringLiteral("message_templates")
        << LocalChange([](SyncPc& pc, const platform::Clock& clock, const Actor& actor) {
               test::awaitOnUiThread(
                   MessageTemplatesRepository(pc.db(), clock).deleteTemplate(firstRow<MessageTemplate>(pc), actor));
           })
        << QStringLiteral("SELECT COUNT(*) FROM message_templates WHERE deleted_at IS NOT NULL");
}

// Records stamped by B are pulled by both PCs; B then changes one with a clock two days behind
// those stamps, and the change must still reach A.
void TestSyncTwoPcs::aChangeMadeAfterTheClockWasPutRightReachesTheOtherPc()
{
    QFETCH(QString, table);
    QFETCH(LocalChange, change);
    QFETCH(QString, changed);
    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    a.connect(hub.url());
    b.connect(hub.url());
    // B writes its records while its clock runs two days ahead, and both PCs take them: they are
    // stamped with the real time here, and B's clock, put right, reads two days before it.
    const User admin = test::storeUser(b.db(), {.username = QStringLiteral("boss"), .role = AppRole::SuperAdmin});
    const QString account = addAccount(b, QStringLiteral("Ana Reyes"));
    auto promise = test::activityRow(account, ActivityType::kPtp);
    promise.ptpAmountCents = std::optional<qint64>(500000);
    test::insertRow(b.temp(), promise);
    test::insertRow(b.temp(), RolesCompanion::insert(platform::newUuid(), QStringLiteral("Field agent")));
    test::insertRow(b.temp(), MessageTemplatesCompanion::insert(platform::newUuid(), QStringLiteral("Reminder"),
                                                                QStringLiteral("Please pay.")));
    QVERIFY(b.sync().ok);
    QVERIFY(a.sync().ok);
    QVERIFY(a.syncedContent(table) == b.syncedContent(table));
    QCOMPARE(a.count(changed), 0);

    // Every stamp the change writes comes from this clock, two days before the stamps it replaces.
    const platform::Clock clockPutRight = [] { return QDateTime::currentDateTime().addDays(-2); };
    change(b, clockPutRight, test::actorOf(admin));
    QCOMPARE(b.count(changed), 1);
    // A record of an account's history also stamps its account.
    const int records = table == QLatin1String("collection_activities") ? 2 : 1;
    const SyncResult pushed = b.sync();
    QVERIFY2(pushed.ok, qPrintable(pushed.message));
    QCOMPARE(pushed.pushed, records);
    const SyncResult pulled = a.sync();
    QVERIFY2(pulled.ok, qPrintable(pulled.message));
    QCOMPARE(pulled.pulled, records);
    QCOMPARE(a.count(changed), 1);
    QVERIFY(a.syncedContent(table) == b.syncedContent(table));
}

// Users whose user name clashes: the first administrator made on each PC is not carried across,
// and a clash with another user is resolved by renaming the later one.
void TestSyncTwoPcs::usersWhoseUserNameIsTakenAreNamed()
{
    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    a.connect(hub.url());
    b.connect(hub.url());
    // Each PC made its own first administrator; two different people were given one user name.
    for (SyncPc* pc : {&a, &b}) {
        auto admin = UsersCompanion::insert(platform::newUuid(), QStringLiteral("System Administrator"),
                                            QStringLiteral("admin"), QStringLiteral("$2b$10$own"));
        admin.role = QStringLiteral("super_admin");
        test::insertRow(pc->temp(), admin);
    }
    const QString agent = platform::newUuid();
    auto agentRow =
        UsersCompanion::insert(agent, QStringLiteral("Lea Agent"), QStringLiteral("lea"), QStringLiteral("$2b$10$a"));
    // Backdating the agent's creation by 100 seconds makes it the earlier user, so it keeps `lea`
    // and the manager on B is renamed.
    agentRow.createdAt = QDateTime::currentDateTime().addSecs(-100);  // made first: keeps the name
    test::insertRow(a.temp(), agentRow);
    const QString managerUuid = platform::newUuid();
    auto manager = UsersCompanion::insert(managerUuid, QStringLiteral("Lea Manager"), QStringLiteral("lea"),
                                          QStringLiteral("$2b$10$b"));
    manager.role = QStringLiteral("manager");
    test::insertRow(b.temp(), manager);
    addAccount(a, QStringLiteral("Ana Reyes"));
    QVERIFY(a.sync().ok);
    // A second copy of the agent in the hub's log: the manager is told of once.
    a.temp().run([agent](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE users SET job_title = 'Collector', updated_at = updated_at + 1, "
                                 "sync_status = 'pending' WHERE uuid = ?"),
                  {agent});
    });
    // The second copy of the agent in the hub's log tests that the rename notice is raised once,
    // not once per copy.
    QCOMPARE(a.sync().pushed, 1);

    const SyncResult result = b.sync();
    QVERIFY2(result.ok, qPrintable(result.message));
    // Of A's four rows, B takes the account and both agent copies and skips A's administrator.
    QCOMPARE(result.pulled, 3);  // the account and both copies of the agent
    QCOMPARE(result.skippedRecords.size(), size_t(1));
    const SkippedRecord& admin = result.skippedRecords.at(0);
    QCOMPARE(admin.table, QStringLiteral("users"));
    QCOMPARE(admin.name, QStringLiteral("admin"));
    QCOMPARE(admin.reason, SkippedRecord::Reason::FirstAdministrator);
    // The new name is the old one, a hyphen, and the first six characters of the renamed user's
    // uuid in lower case.
    const QString renamed = QStringLiteral("lea-") + managerUuid.left(6).toLower();
    QCOMPARE(result.userNotices, std::vector<UserNotice>({{UserNotice::Kind::Renamed, QStringLiteral("Lea Manager"),
                                                           QStringLiteral("lea"), renamed}}));
    // The agent keeps `lea` under its own uuid, and the manager keeps its role under the new name.
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM users WHERE username = 'lea' AND uuid = '%1'").arg(agent)),
             1);
    QCOMPARE(
        b.count(QStringLiteral("SELECT COUNT(*) FROM users WHERE username = '%1' AND role = 'manager'").arg(renamed)),
        1);

    // The cursor moved on: the next synchronisation names nobody again.
    const SyncResult again = b.sync();
    // The skipped administrator and the notice belong to rows already behind B's cursor, so a
    // second sync reports neither.
    QVERIFY(again.ok);
    QVERIFY(again.skippedRecords.empty());
    QVERIFY(again.userNotices.empty());
}

// Rows pushed again without changes are delivered to B but leave its data as it was.
void TestSyncTwoPcs::recordsSentAgainUnchangedChangeNothing()
{
    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    a.connect(hub.url());
    b.connect(hub.url());
    fillOffice(a);
    QVERIFY(a.sync().ok);
    QCOMPARE(b.sync().pulled, 5);
    // A sends everything again as it is (as after a new passphrase or a wiped hub).
    a.temp().run([](SqlConnection& c) {
        // Marking every row pending makes A push them all again with their stamps unchanged.
        for (const QString table : {"users", "roles", "collection_accounts", "collection_activities"})
            c.execute(QStringLiteral("UPDATE %1 SET sync_status = 'pending'").arg(table));
    });
    QCOMPARE(a.sync().pushed, 6);  // the operator too
    const SyncResult result = b.sync();
    // `received` counts rows delivered to B; `pulled` stays zero because none of them changed
    // anything.
    QCOMPARE(result.received, 6);
    QCOMPARE(result.pulled, 0);
    QCOMPARE(result.skipped, 0);
    expectSameOffice(a, b);
}

// Client ids are local to each PC, so accounts must follow their client by uuid and not by id, on
// the way out and on the way back.
void TestSyncTwoPcs::accountsComeUnderTheirOwnClientOnEveryPc()
{
    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    a.connect(hub.url());
    b.connect(hub.url());
    // Each PC gets the administrator first; `a`'s actor is then used for the client calls on both
    // PCs.
    officeAdmin(b);
    const Actor actor = officeAdmin(a);
    const Client alphaOnA = test::awaitOnUiThread(ClientsRepository(a.db()).create({QStringLiteral("Alpha")}, actor));
    importForClient(a, alphaOnA,
                    {QStringLiteral("Ana Reyes"), QStringLiteral("Ben Cruz"), QStringLiteral("Carlo Diaz")});
    auto letter = MessageTemplatesCompanion::insert(platform::newUuid(), QStringLiteral("Alpha demand"),
                                                    QStringLiteral("Pay Alpha, {name}."));
    // The template is tied to Alpha by A's local id, which must be mapped to Alpha's id on B when
    // it arrives.
    letter.clientId = alphaOnA.id;
    test::insertRow(a.temp(), letter);
    const Client betaOnB = test::awaitOnUiThread(ClientsRepository(b.db()).create({QStringLiteral("Beta")}, actor));
    // Beta on B has the same local id as Alpha on A; matching accounts by id would wrongly put
    // Alpha's accounts under Beta.
    QCOMPARE(betaOnB.id, alphaOnA.id);  // what made the accounts land under Beta
    const QString supervisor = platform::newUuid();
    test::awaitOnUiThread(ClientsRepository(b.db()).assignUser(betaOnB.id, supervisor, actor));

    QVERIFY(a.sync().ok);
    QCOMPARE(b.sync().pulled, 4);

    // B creates Alpha from the pulled data, with A's uuid and active.
    const std::optional<Client> alphaOnB = clientNamed(b, QStringLiteral("Alpha"));
    QVERIFY(alphaOnB);
    QCOMPARE(alphaOnB->uuid, alphaOnA.uuid);
    QVERIFY(alphaOnB->isActive);
    QCOMPARE(test::awaitOnUiThread(ClientsRepository(b.db()).list()).size(), size_t(2));
    const auto counts = test::awaitOnUiThread(ClientsRepository(b.db()).accountCounts());
    // Only Alpha has accounts on B: the three imported on A, none under Beta.
    QCOMPARE(counts, (std::map<qint64, qint64>{{alphaOnB->id, 3}}));
    AccountsQuery alphaFilter;
    alphaFilter.clientId = alphaOnB->id;
    QCOMPARE(test::awaitOnUiThread(CollectionsQuery(b.db()).accountsCount(alphaFilter, AccountScope::unrestricted())),
             qint64(3));
    // The supervisor is assigned only to Beta, so it sees none of Alpha's accounts; scoping to
    // Alpha shows all three.
    QCOMPARE(accountsSeen(b, test::awaitOnUiThread(ClientsRepository(b.db()).clientIdsForUser(supervisor))), qint64(0));
    QCOMPARE(accountsSeen(b, {alphaOnB->id}), qint64(3));
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM message_templates WHERE client_id = %1").arg(alphaOnB->id)),
             1);

    // The way back: B's own Beta accounts and an edit of an Alpha account reach A under the right
    // clients, Alpha's found by its uuid, Beta made on A.
    importForClient(b, betaOnB, {QStringLiteral("Dina Ela")});
    // Editing one of Alpha's accounts on B, with a newer stamp and marked pending, so it travels
    // back with B's import.
    b.temp().run([](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE collection_accounts SET remarks = 'called', updated_at = updated_at + 5, "
                                 "sync_status = 'pending' WHERE customer_name = 'Ana Reyes'"));
    });
    // Two rows go back: B's new Beta account and the edited Alpha account.
    QCOMPARE(b.sync().pushed, 2);
    QCOMPARE(a.sync().pulled, 2);
    const std::optional<Client> betaOnA = clientNamed(a, QStringLiteral("Beta"));
    QVERIFY(betaOnA);
    QCOMPARE(betaOnA->uuid, betaOnB.uuid);
    // On A, Alpha keeps its three accounts, found by uuid, and Beta, made on A, holds the one
    // imported on B.
    QCOMPARE(test::awaitOnUiThread(ClientsRepository(a.db()).accountCounts()),
             (std::map<qint64, qint64>{{alphaOnA.id, 3}, {betaOnA->id, 1}}));
    QCOMPARE(
        a.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE remarks = 'called' AND client_id = %1")
                    .arg(alphaOnA.id)),
        1);
    // Two clients in all on A: Alpha, and Beta matched by uuid, not a duplicate.
    QCOMPARE(a.count(QStringLiteral("SELECT COUNT(*) FROM clients")), 2);
}

// Generates the test program's `main`, which runs every slot of the class; the moc include below
// supplies the meta-object code that `Q_OBJECT` needs in a single-file test.
QTEST_MAIN(TestSyncTwoPcs)
#include "tst_sync_two_pcs.moc"
