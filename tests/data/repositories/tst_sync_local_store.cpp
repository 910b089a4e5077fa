/*
 * Exercises the local sync store against one shared temporary database, covering both directions
 * of a sync. Pending rows are collected in push-list order and bounded batches, each batch's next
 * position is fed to the following call, and the batch is handed back to mark its rows synced.
 * Pulled pages are applied with last-writer-wins and ties broken alike on every PC, clients are
 * matched by uuid or name, ill-typed values and unknown tables are refused, and packed rows behave
 * like objects. Each apply also saves the page cursor and restores the connection's settings.
 * initTestCase builds the database and store once, and init empties five tables before every test
 * so counts and cursors start from nothing.
 */
#include "core/platform/uuid.h"
#include "core/sync/packed_row.h"
#include "data/database/app_database.h"
#include "data/database/app_database_manager.h"
#include "data/database/sql_connection.h"
#include "data/repositories/local_sync_store.h"
#include "data/repositories/sync_state_row.h"
#include "data/repositories/sync_tables.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/temp_database.h"
#include "tables/clients_table.h"
#include "tables/collection_accounts_table.h"
#include "tables/users_table.h"

#include "support/json_text.h"
#include <QTest>

#include <set>

using namespace virav;
using test::await;

namespace {

// The exact set SyncTables::all() must name, compared as a set so only membership counts. Tables
// such as clients and sync_state are deliberately absent.
const std::set<QString> kSyncableTables{
    "users",
    "roles",
    "collection_accounts",
    "collection_activities",
    "collection_payments",
    "field_visits",
    "payment_arrangements",
    "message_templates",
    "leads",
    "media_folders",
    "media_files",
    "expense_categories",
    "operational_expenses",
    "fund_accounts",
    "liabilities",
    "crm_contacts",
    "crm_activities",
    "crm_tasks",
    "crm_invoices",
    "crm_payments",
    "crm_estimates",
    "crm_contracts",
    "crm_projects",
    "crm_po_documents",
    "crm_po_document_payments",
};

// Wraps rows into a page holding a single table. The page's log id is left at its default, and
// only writingAPageLeavesTheConnectionAsItWas sets one.
PulledPage page(const QString& table, std::vector<RowMap> rows)
{
    return PulledPage{{PulledTable{table, std::move(rows)}}};
}

// The three stored columns the tests read back for an account.
struct StoredAccount {
    QString customerName;
    QString syncStatus;
    qint64 updatedAt = 0;
};

// Returns nullopt when no account has this uuid, which is how the refusal tests prove nothing was
// written. The three columns are dereferenced, so a found row must hold non-null values in them.
std::optional<StoredAccount> storedAccount(test::TempDatabase& temp, const QString& uuid)
{
    return temp.run([uuid](SqlConnection& c) -> std::optional<StoredAccount> {
        const auto row = c.selectFirst(
            QStringLiteral("SELECT customer_name, sync_status, updated_at FROM collection_accounts WHERE uuid = ?"),
            {uuid});
        if (!row)
            return std::nullopt;
        return StoredAccount{*row->text(u"customer_name"), *row->text(u"sync_status"), *row->integer(u"updated_at")};
    });
}

// Stores a local copy marked synced with the given stamp. It is therefore not collected as
// pending, and it serves as the copy that a pulled row is compared against. Returns the new row's
// id.
qint64 insertAccount(test::TempDatabase& temp, const QString& uuid, const QString& name, qint64 updatedAt)
{
    auto row = CollectionAccountsCompanion::insert(uuid, name);
    row.updatedAt = QDateTime::fromSecsSinceEpoch(updatedAt);
    row.syncStatus = QStringLiteral("synced");
    return test::insertRow(temp, row);
}

}  // namespace

class TestSyncLocalStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void syncableTablesComeFromTheSchema();
    void collectedRowsCarryEverySyncColumnButId();
    void collectingGoesInBoundedBatches();
    void markingLeavesRowsEditedSinceCollecting();
    void rowTextsKeepEveryValueExactly();
    void lastWriterWins_data();
    void lastWriterWins();
    void pulledRowsComeUnderThisPcsClient_data();
    void pulledRowsComeUnderThisPcsClient();
    void aTieOverTheClientIsDecidedByItsUuid();
    void tablesThatAreNotSyncableHereArePassedOver_data();
    void tablesThatAreNotSyncableHereArePassedOver();
    void valuesOfTheWrongKindAreRefused_data();
    void valuesOfTheWrongKindAreRefused();
    void aRefusedRowLeavesTheRestOfThePage();
    void thePagesCursorIsSavedWithItsRows();
    void writingAPageLeavesTheConnectionAsItWas();
    // Reuses the same wrong-kind values, so packed rows face exactly the cases the object rows
    // face.
    void packedRowsOfTheWrongKindAreRefused_data() { valuesOfTheWrongKindAreRefused_data(); }
    void packedRowsOfTheWrongKindAreRefused();
    void packedRowsAreWrittenAsObjectsAre();

private:
    // One database for all: making a new file costs more than every test here.
    std::unique_ptr<test::TempDatabase> temp_;
    // Built on temp_'s database, so it must be made after temp_ and serves every test.
    std::unique_ptr<LocalSyncStore> store_;
};

void TestSyncLocalStore::initTestCase()
{
    temp_ = std::make_unique<test::TempDatabase>();
    // The store needs temp_->db(), hence this order.
    store_ = std::make_unique<LocalSyncStore>(temp_->db());
}

void TestSyncLocalStore::init()
{
    // Only these tables are emptied. Other syncable tables keep what earlier tests wrote, so tests
    // here only count rows in these five. Emptying sync_state is what lets the cursor test expect
    // 0.
    temp_->run([](SqlConnection& c) {
        for (const char* table : {"users", "clients", "collection_accounts", "crm_invoices", "sync_state"})
            c.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    });
}

void TestSyncLocalStore::syncableTablesComeFromTheSchema()
{
    // A set, so the order SyncTables::all() returns does not matter here. The push order is
    // checked separately below.
    std::set<QString> names;
    for (const SyncTable* table : SyncTables::all())
        names.insert(table->name());
    QCOMPARE(names, kSyncableTables);
    QStringList pushOrder;
    for (const SyncTable* table : SyncTables::pushList())
        pushOrder << table->name();
    // The push list holds only eight of the syncable tables, in this fixed order.
    QCOMPARE(pushOrder,
             QStringList({"users", "roles", "collection_accounts", "collection_activities", "collection_payments",
                          "field_visits", "payment_arrangements", "message_templates"}));
    // find returns nothing both for a table that is not syncable and for a column name such as id.
    QVERIFY(!SyncTables::find(u"clients"));
    QVERIFY(!SyncTables::find(u"id"));
}

void TestSyncLocalStore::collectedRowsCarryEverySyncColumnButId()
{
    test::TempDatabase& temp = *temp_;
    LocalSyncStore& store = *store_;
    const QString accountUuid = platform::newUuid();
    const QString bankUuid = platform::newUuid();
    // A pending account under a client, so the collected row must carry that client's uuid and
    // name.
    auto ana = CollectionAccountsCompanion::insert(accountUuid, QStringLiteral("Ana"));
    ana.clientId = test::insertRow(temp, ClientsCompanion::insert(bankUuid, QStringLiteral("Bank")));
    test::insertRow(temp, ana);
    test::insertRow(temp, UsersCompanion::insert(QStringLiteral("u-1"), QStringLiteral("Lea"), QStringLiteral("lea"),
                                                 QStringLiteral("$2b$10$hash")));
    // Already synced: collectPending must leave it out, which is why the accounts table below
    // holds one row.
    auto synced = CollectionAccountsCompanion::insert(platform::newUuid(), QStringLiteral("Already there"));
    synced.syncStatus = QStringLiteral("synced");
    test::insertRow(temp, synced);

    // Collects from the start position with default limits.
    const PendingBatch batch = await(store.collectPending({}, {}));
    QCOMPARE(batch.tables.size(), size_t(2));
    QCOMPARE(batch.tables[0].table, QStringLiteral("users"));  // push-list order, not insertion order
    QCOMPARE(batch.tables[1].table, QStringLiteral("collection_accounts"));
    // The user's keys must equal the schema's columns one for one and in order, with id left out.
    const RowMap user = RowMap::parse(batch.tables[0].rows.at(0).json);
    std::vector<std::string> keys;
    for (const auto& [key, value] : user.items())
        keys.push_back(key);
    std::vector<std::string> expected;
    for (const ColumnDef* column : SyncTables::find(u"users")->columns())
        expected.push_back(column->sqlName.toStdString());
    QCOMPARE(keys, expected);
    QVERIFY(!user.contains("id"));
    QCOMPARE(test::jsonText(user["password_hash"]), QStringLiteral(R"("$2b$10$hash")"));
    QCOMPARE(test::jsonText(user["sync_status"]), QStringLiteral(R"("pending")"));
    QCOMPARE(batch.tables[1].rows.size(), size_t(1));
    const RowMap account = RowMap::parse(batch.tables[1].rows[0].json);
    QCOMPARE(test::jsonText(account["uuid"]), test::jsonText(accountUuid.toStdString()));
    // Integers stay JSON integers, and a NULL column stays null rather than being dropped.
    QVERIFY(account["outstanding_cents"].is_number_integer());
    QVERIFY(account["ptp_amount_cents"].is_null());
    // After the columns, the client as every PC knows it: its number means nothing elsewhere.
    keys.clear();
    for (const auto& [key, value] : account.items())
        keys.push_back(key);
    expected.clear();
    for (const ColumnDef* column : SyncTables::find(u"collection_accounts")->columns())
        expected.push_back(column->sqlName.toStdString());
    // Client uuid and name are appended after every column, because the local client number means
    // nothing on another PC.
    expected.insert(expected.end(), {kClientUuidKey, kClientNameKey});
    QCOMPARE(keys, expected);
    QCOMPARE(test::jsonText(account[kClientUuidKey]), test::jsonText(bankUuid.toStdString()));
    QCOMPARE(test::jsonText(account[kClientNameKey]), QStringLiteral(R"("Bank")"));
    // The readable form holds only uuid, updated_at and a null deleted_at.
    const RowMap readable = RowMap::parse(batch.tables[1].rows[0].readable);
    QCOMPARE(test::jsonText(readable),
             test::jsonText(
                 RowMap{{"uuid", account["uuid"]}, {"updated_at", account["updated_at"]}, {"deleted_at", nullptr}}));
    // Collecting again from batch.next finds nothing. The position moves past everything
    // collected, even though nothing was marked synced.
    QVERIFY(await(store.collectPending(batch.next, {})).isEmpty());
}

void TestSyncLocalStore::collectingGoesInBoundedBatches()
{
    test::TempDatabase& temp = *temp_;
    LocalSyncStore& store = *store_;
    for (int i = 0; i < 5; ++i)
        test::insertRow(temp, test::accountRow(QStringLiteral("Account %1").arg(i)));

    // Walks every batch by feeding each batch's next back in, stopping at the first empty one. The
    // uuid set catches rows that are repeated or skipped across batches. Only tables[0] is read,
    // since init left accounts as the only pending table.
    auto batchSizes = [&](PushLimits limits) {
        std::vector<int> sizes;
        std::set<std::string> uuids;
        PushPosition position;
        for (PendingBatch batch = await(store.collectPending(position, limits)); !batch.isEmpty();
             batch = await(store.collectPending(position, limits))) {
            sizes.push_back(batch.rowCount());
            for (const PendingRow& row : batch.tables[0].rows)
                uuids.insert(RowMap::parse(row.json)["uuid"].get<std::string>());
            position = batch.next;
        }
        return std::make_pair(sizes, uuids.size());
    };
    // A first limit of 2 over 5 rows gives batches of 2, 2 and 1.
    QCOMPARE(batchSizes({2, 1 << 20}), std::make_pair(std::vector<int>{2, 2, 1}, size_t(5)));
    // A second limit of 1 still lets one row through per batch. The loop therefore ends after five
    // batches rather than collecting nothing forever.
    QCOMPARE(batchSizes({100, 1}), std::make_pair(std::vector<int>{1, 1, 1, 1, 1}, size_t(5)));
}

void TestSyncLocalStore::markingLeavesRowsEditedSinceCollecting()
{
    test::TempDatabase& temp = *temp_;
    LocalSyncStore& store = *store_;
    std::vector<qint64> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(test::insertRow(temp, test::accountRow(QStringLiteral("Account %1").arg(i))));
    const PendingBatch batch = await(store.collectPending({}, {}));

    // Edited after it was collected, within the same second: its updated_at alone would not tell.
    temp.run([id = ids[1]](SqlConnection& c) {
        // Changes remarks but not updated_at, so the stamp alone cannot show the edit.
        c.execute(QStringLiteral("UPDATE collection_accounts SET remarks = 'promised Friday' WHERE id = ?"), {id});
    });
    // Returns 2: only the untouched rows are marked synced.
    QCOMPARE(await(store.markSynced(std::make_shared<const PendingBatch>(batch))), 2);
    const auto accounts = test::allRows<CollectionAccount>(temp);
    QCOMPARE(accounts[0].syncStatus, QStringLiteral("synced"));
    QCOMPARE(accounts[1].syncStatus, QStringLiteral("pending"));
    QCOMPARE(accounts[2].syncStatus, QStringLiteral("synced"));
    // The edited row is still pending and is collected again.
    QCOMPARE(await(store.collectPending({}, {})).rowCount(), 1);
}

void TestSyncLocalStore::rowTextsKeepEveryValueExactly()
{
    // SQLite writes the texts; reals must keep all their digits, texts every character.
    test::TempDatabase& temp = *temp_;
    const SyncTable& invoices = *SyncTables::find(u"crm_invoices");
    // Holds a non-ASCII letter, quotes, a backslash, a tab, a newline, a symbol outside Latin and
    // an emoji: each needs different escaping in JSON.
    const QString awkward = QStringLiteral("Ñoño \"quoted\" \\ tab\t line\n ✓ 😀");
    temp.run([&awkward](SqlConnection& c) {
        // tax_percent is computed by SQLite as 0.1 + 0.2, a double that is not round, so lost
        // digits would show.
        c.execute(QStringLiteral("INSERT INTO crm_invoices (uuid, invoice_number, contact_uuid, invoice_date, notes, "
                                 "tax_percent) VALUES ('I1', 'INV-1', 'C1', 0, ?, 0.1 + 0.2)"),
                  {awkward});
    });
    const std::string json = temp.run([&invoices](SqlConnection& c) {
        // rowJsonSql builds the row's JSON inside SQLite itself. The UTF-8 view is copied into a
        // std::string within the callback, while the statement still exists.
        Statement statement(c.handle(), QStringLiteral("SELECT %1 FROM crm_invoices").arg(invoices.rowJsonSql()));
        statement.step();
        const QByteArrayView text = statement.view().utf8(0);
        return std::string(text.data(), size_t(text.size()));
    });
    const RowMap row = RowMap::parse(json);
    // Exact equality: the real must round-trip with every digit.
    QCOMPARE(row["tax_percent"].get<double>(), 0.1 + 0.2);
    QCOMPARE(QString::fromStdString(row["notes"].get<std::string>()), awkward);
    std::vector<std::string> keys;
    for (const auto& [key, value] : row.items())
        keys.push_back(key);
    // Key order must be the table's keys() order.
    QCOMPARE(keys, invoices.keys());
}

void TestSyncLocalStore::lastWriterWins_data()
{
    // Empty when no local row exists. storedName is empty when no row must exist afterwards.
    QTest::addColumn<std::optional<qint64>>("localTime");
    QTest::addColumn<QString>("incoming");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("storedName");

    const std::optional<qint64> none;
    // Local 1700000200 against incoming 1700000100: the older copy is not written.
    QTest::newRow("older incoming stays out")
        << std::optional<qint64>(1700000200)
        << R"({"uuid":"00000000-0000-4000-8000-000000000001","customer_name":"new","updated_at":1700000100})" << 0 << 0
        << "old";
    // Every PC breaks a tie the same way: the greater copy, by its JSON text, wins.
    QTest::newRow("equal times: the greater incoming copy wins")
        << std::optional<qint64>(1700000200)
        << R"({"uuid":"00000000-0000-4000-8000-000000000001","customer_name":"very new","updated_at":1700000200})" << 1
        << 0 << "very new";
    // Tie again, with "new" against "old": 'n' comes before 'o', so the local copy stays.
    QTest::newRow("equal times: the greater local copy stays")
        << std::optional<qint64>(1700000200)
        << R"({"uuid":"00000000-0000-4000-8000-000000000001","customer_name":"new","updated_at":1700000200})" << 0 << 0
        << "old";
    QTest::newRow("newer incoming wins")
        << std::optional<qint64>(1700000200)
        << R"({"uuid":"00000000-0000-4000-8000-000000000001","customer_name":"new","updated_at":1700000201})" << 1 << 0
        << "new";
    // An incoming copy without updated_at does not replace a dated local row.
    QTest::newRow("no updated_at against a dated row")
        << std::optional<qint64>(1700000200)
        << R"({"uuid":"00000000-0000-4000-8000-000000000001","customer_name":"new"})" << 0 << 0 << "old";
    // The same copy does replace a local row stamped 0.
    QTest::newRow("no updated_at against time 0")
        << std::optional<qint64>(0) << R"({"uuid":"00000000-0000-4000-8000-000000000001","customer_name":"new"})" << 1
        << 0 << "new";
    QTest::newRow("new row")
        << none << R"({"uuid":"00000000-0000-4000-8000-000000000001","customer_name":"new","updated_at":1700000005})"
        << 1 << 0 << "new";
    // A uuid that is not text counts as failed.
    QTest::newRow("uuid not a text") << none << R"({"uuid":7,"customer_name":"new"})" << 0 << 1 << "";
    // A missing or null uuid is passed over without counting as failed.
    QTest::newRow("no uuid") << none << R"({"customer_name":"new","updated_at":1700000005})" << 0 << 0 << "";
    QTest::newRow("null uuid") << none << R"({"uuid":null,"customer_name":"new"})" << 0 << 0 << "";
    // A text stamp is refused and counted as failed, and the local copy is kept.
    QTest::newRow("updated_at a text")
        << std::optional<qint64>(0)
        << R"({"uuid":"00000000-0000-4000-8000-000000000001","customer_name":"new","updated_at":"today"})" << 0 << 1
        << "old";
}

void TestSyncLocalStore::lastWriterWins()
{
    QFETCH(std::optional<qint64>, localTime);
    QFETCH(QString, incoming);
    QFETCH(int, written);
    QFETCH(int, failed);
    QFETCH(QString, storedName);
    test::TempDatabase& temp = *temp_;
    LocalSyncStore& store = *store_;
    // The local copy exists only in rows that give a local time.
    if (localTime)
        insertAccount(temp, QStringLiteral("00000000-0000-4000-8000-000000000001"), QStringLiteral("old"), *localTime);

    const ApplyOutcome outcome = await(
        store.applyPulled(page(QStringLiteral("collection_accounts"), {RowMap::parse(incoming.toStdString())}), {}));
    QCOMPARE(outcome.written, written);
    QCOMPARE(outcome.failed, failed);
    const auto stored = storedAccount(temp, QStringLiteral("00000000-0000-4000-8000-000000000001"));
    QCOMPARE(stored ? stored->customerName : QString(), storedName);
    // A written row is stored as synced, whatever the incoming copy says.
    if (written)
        QCOMPARE(stored->syncStatus, QStringLiteral("synced"));
}

void TestSyncLocalStore::pulledRowsComeUnderThisPcsClient_data()
{
    // Every pulled row also carries client_id set to Beta's local number, which is inserted first.
    QTest::addColumn<QString>("clientMembers");  // of the pulled row, beside client_id 1
    QTest::addColumn<QString>("client");         // the local client the account lands under; empty: none
    QTest::addColumn<QString>("clientUuid");     // that client's uuid; "new": one made here
    QTest::addColumn<int>("clients");            // clients here afterwards

    // Here: "Alpha Bank" (uuid u-alpha, renamed here), "Beta" (migrated, number 1), "Gamma".
    QTest::newRow("same uuid") << R"("client_uuid":"u-alpha","client_name":"Alpha")"
                               << "Alpha Bank"
                               << "u-alpha" << 3;
    // Falls back to the name: matched to the local Gamma, and no client is added.
    QTest::newRow("same name, other uuid") << R"("client_uuid":"u-gamma-there","client_name":"Gamma")"
                                           << "Gamma"
                                           << "u-gamma" << 3;
    // Unknown uuid and name: a client is made with the sent uuid and the trimmed name, " Delta "
    // becoming "Delta". Clients go from 3 to 4.
    QTest::newRow("missing: made here with its uuid") << R"("client_uuid":"u-delta","client_name":" Delta ")"
                                                      << "Delta"
                                                      << "u-delta" << 4;
    // Without client members, the row's client_id is used as it came, which is Beta's number here.
    QTest::newRow("row from an older PC: its number as it came") << ""
                                                                 << "Beta"
                                                                 << "client-migrated-0" << 3;
    QTest::newRow("no client") << R"("client_uuid":null,"client_name":null)"
                               << ""
                               << "" << 3;
    // A client-migrated- uuid that matches Beta but names another client makes a new client, whose
    // uuid is fresh and not client-migrated-.
    QTest::newRow("a migrated uuid that is another client here")
        << R"("client_uuid":"client-migrated-0","client_name":"Epsilon")"
        << "Epsilon"
        << "new" << 4;
    // The same migrated uuid with a matching name lands under Beta.
    QTest::newRow("a migrated uuid of the same name") << R"("client_uuid":"client-migrated-0","client_name":"Beta")"
                                                      << "Beta"
                                                      << "client-migrated-0" << 3;
    // An unknown uuid with an empty name leaves the account without a client and makes none.
    QTest::newRow("an unknown client without a name") << R"("client_uuid":"u-zeta","client_name":"")"
                                                      << ""
                                                      << "" << 3;
}

void TestSyncLocalStore::pulledRowsComeUnderThisPcsClient()
{
    QFETCH(QString, clientMembers);
    QFETCH(QString, client);
    QFETCH(QString, clientUuid);
    QFETCH(int, clients);
    test::TempDatabase& temp = *temp_;
    // Inserted first so its local number is the client_id the pulled rows carry.
    const qint64 beta =
        test::insertRow(temp, ClientsCompanion::insert(QStringLiteral("client-migrated-0"), QStringLiteral("Beta")));
    test::insertRow(temp, ClientsCompanion::insert(QStringLiteral("u-alpha"), QStringLiteral("Alpha Bank")));
    test::insertRow(temp, ClientsCompanion::insert(QStringLiteral("u-gamma"), QStringLiteral("Gamma")));

    // Two accounts of the same client in one page: the second finds the client the first made.
    std::vector<RowMap> rows;
    for (const char* uuid : {"00000000-0000-4000-8000-000000000001", "00000000-0000-4000-8000-000000000002"}) {
        // Both rows differ only in uuid, so both must land under the same client.
        QString row = QStringLiteral(R"({"uuid":"%1","customer_name":"Ana","client_id":%2)").arg(uuid).arg(beta);
        if (!clientMembers.isEmpty())
            row += u',' + clientMembers;
        rows.push_back(RowMap::parse((row + u'}').toStdString()));
    }
    const ApplyOutcome outcome = await(store_->applyPulled(page(QStringLiteral("collection_accounts"), rows), {}));
    QCOMPARE(outcome.written, 2);
    const auto landed = temp.run([](SqlConnection& c) {
        return c.select(
            QStringLiteral("SELECT clients.name, clients.uuid FROM collection_accounts LEFT JOIN clients "
                           "ON clients.id = collection_accounts.client_id ORDER BY collection_accounts.uuid"));
    });
    QCOMPARE(landed.size(), size_t(2));
    QCOMPARE(landed[0].text(u"name").value_or(QString()), client);
    // The second row finds the client the first one made. The client count below proves no
    // duplicate was made.
    QCOMPARE(landed[1].text(u"name"), landed[0].text(u"name"));
    const QString stored = landed[0].text(u"uuid").value_or(QString());
    // For "new", only the kind of uuid can be checked, not its value.
    if (clientUuid == QLatin1String("new"))
        QVERIFY2(!stored.isEmpty() && !stored.startsWith(QLatin1String("client-migrated-")), qPrintable(stored));
    else
        QCOMPARE(stored, clientUuid);
    QCOMPARE(temp.run([](SqlConnection& c) { return c.select(QStringLiteral("SELECT id FROM clients")).size(); }),
             size_t(clients));
    // Every client, including one made by the pull, must be active.
    QVERIFY(temp.run([](SqlConnection& c) {
        return c.select(QStringLiteral("SELECT id FROM clients WHERE is_active = 1")).size();
    }) == size_t(clients));
}

// Client numbers differ between PCs, so two copies in the same second that differ only in their
// client must be decided by the client's uuid, or each PC would keep another copy.
void TestSyncLocalStore::aTieOverTheClientIsDecidedByItsUuid()
{
    test::TempDatabase& temp = *temp_;
    // Numbered against their uuids' order: "u-z" gets the lower number here.
    const qint64 zulu = test::insertRow(temp, ClientsCompanion::insert(QStringLiteral("u-z"), QStringLiteral("Zulu")));
    const qint64 alpha =
        test::insertRow(temp, ClientsCompanion::insert(QStringLiteral("u-a"), QStringLiteral("Alpha")));
    // Local numbers run opposite to uuid order, so deciding the tie by number would pick the other
    // copy than deciding by uuid.
    QVERIFY(zulu < alpha);
    auto account = CollectionAccountsCompanion::insert(QStringLiteral("00000000-0000-4000-8000-000000000001"),
                                                       QStringLiteral("Ana"));
    account.updatedAt = QDateTime::fromSecsSinceEpoch(1700000200);
    account.clientId = zulu;
    test::insertRow(temp, account);
    auto clientOfA = [&temp] {
        return temp.run([](SqlConnection& c) {
            return *c
                        .selectFirst(QStringLiteral(
                            "SELECT client_id FROM collection_accounts WHERE uuid = '00000000-0000-4000-8000-000000000001'"))
                        ->integer(u"client_id");
        });
    };

    // Same stamp as the local copy. The incoming client u-a is lesser than the local u-z, so
    // nothing is written, and the client_id 1 it sends is ignored.
    const RowMap lesser = RowMap::parse(
        R"({"uuid":"00000000-0000-4000-8000-000000000001","customer_name":"Ana","client_id":1,"updated_at":1700000200,"client_uuid":"u-a","client_name":"Alpha"})");
    QCOMPARE(await(store_->applyPulled(page(QStringLiteral("collection_accounts"), {lesser}), {})).written, 0);
    QCOMPARE(clientOfA(), zulu);

    // Moves the local copy to u-a, to check the opposite outcome.
    temp.run([alpha](SqlConnection& c) {
        c.execute(
            QStringLiteral(
                "UPDATE collection_accounts SET client_id = ? WHERE uuid = '00000000-0000-4000-8000-000000000001'"),
            {alpha});
    });
    // Incoming u-z is now greater than the local u-a, so it is written and the account is back
    // under Zulu.
    const RowMap greater = RowMap::parse(
        R"({"uuid":"00000000-0000-4000-8000-000000000001","customer_name":"Ana","client_id":1,"updated_at":1700000200,"client_uuid":"u-z","client_name":"Zulu"})");
    QCOMPARE(await(store_->applyPulled(page(QStringLiteral("collection_accounts"), {greater}), {})).written, 1);
    QCOMPARE(clientOfA(), zulu);
}

void TestSyncLocalStore::tablesThatAreNotSyncableHereArePassedOver_data()
{
    QTest::addColumn<QString>("table");
    // Each name must be passed over silently: no row written and none counted as failed.
    QTest::newRow("unknown") << "no_such_table";
    QTest::newRow("time cards stay on their PC") << "time_cards";
    QTest::newRow("clients have no sync_status") << "clients";
    QTest::newRow("audit trail") << "audit_logs";
    QTest::newRow("sync state") << "sync_state";
    // Must not be spliced into SQL. The user count below would show if it were.
    QTest::newRow("looks like SQL") << R"(users" (uuid) VALUES ('x'); DROP TABLE users; --)";
    // Matching is case-sensitive: USERS is not users.
    QTest::newRow("upper case") << "USERS";
}

void TestSyncLocalStore::tablesThatAreNotSyncableHereArePassedOver()
{
    QFETCH(QString, table);
    test::TempDatabase& temp = *temp_;
    LocalSyncStore& store = *store_;
    const RowMap row{{"uuid", "T1"}, {"name", "x"}, {"updated_at", 9}};
    // The row is sent twice, so a second row cannot sneak in after the first is passed over.
    const ApplyOutcome outcome = await(store.applyPulled(page(table, {row, row}), {}));
    QCOMPARE(outcome.written, 0);
    QCOMPARE(outcome.failed, 0);
    QCOMPARE(temp.run([](SqlConnection& c) { return c.managers().users().count(); }), qint64(0));
}

void TestSyncLocalStore::valuesOfTheWrongKindAreRefused_data()
{
    // Each value is valid JSON but of the wrong kind for its column.
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("value");
    QTest::newRow("text in an integer column") << "outstanding_cents"
                                               << R"("12,500.50")";
    QTest::newRow("real in an integer column") << "outstanding_cents"
                                               << "1250.5";
    // 2^64-1 does not fit a signed 64-bit integer.
    QTest::newRow("beyond 64 bits") << "outstanding_cents"
                                    << "18446744073709551615";
    QTest::newRow("text in a date-time column") << "next_follow_up"
                                                << R"("2024-05-01")";
    // A boolean column takes only 0 or 1 as numbers, so both 2 and true are refused.
    QTest::newRow("2 in a boolean column") << "do_not_contact"
                                           << "2";
    QTest::newRow("true in a boolean column") << "do_not_contact"
                                              << "true";
    QTest::newRow("number in a text column") << "remarks"
                                             << "42";
    QTest::newRow("object") << "raw_data"
                            << R"({"a":1})";
    QTest::newRow("list") << "phone"
                          << R"(["0917"])";
    QTest::newRow("number as the client's uuid") << "client_uuid"
                                                 << "5";
    QTest::newRow("object as the client's name") << "client_name"
                                                 << R"({"name":"Alpha"})";
}

void TestSyncLocalStore::valuesOfTheWrongKindAreRefused()
{
    QFETCH(QString, member);
    QFETCH(QString, value);
    test::TempDatabase& temp = *temp_;
    LocalSyncStore& store = *store_;
    RowMap row{{"uuid", "00000000-0000-4000-8000-000000000003"}, {"customer_name", "Ana"}, {"updated_at", 1700000010}};
    // The rest of the row is acceptable, so the refusal can only come from this one value.
    row[member.toStdString()] = RowMap::parse(value.toStdString());
    const ApplyOutcome outcome = await(store.applyPulled(page(QStringLiteral("collection_accounts"), {row}), {}));
    QCOMPARE(outcome.written, 0);
    QCOMPARE(outcome.failed, 1);
    QVERIFY(!storedAccount(temp, QStringLiteral("00000000-0000-4000-8000-000000000003")));
    // The same row over an existing one changes nothing either, and every reader still reads.
    insertAccount(temp, QStringLiteral("00000000-0000-4000-8000-000000000003"), QStringLiteral("kept"), 1);
    QCOMPARE(await(store.applyPulled(page(QStringLiteral("collection_accounts"), {row}), {})).failed, 1);
    QCOMPARE(test::allRows<CollectionAccount>(temp).at(0).customerName, QStringLiteral("kept"));
}

void TestSyncLocalStore::aRefusedRowLeavesTheRestOfThePage()
{
    test::TempDatabase& temp = *temp_;
    LocalSyncStore& store = *store_;
    // The first row breaks NOT NULL on customer_name. The second is sound.
    const std::vector<RowMap> rows{
        {{"uuid", "00000000-0000-4000-8000-000000000004"},
         {"customer_name", nullptr},
         {"updated_at", 1700000003}},  // NOT NULL
        {{"uuid", "00000000-0000-4000-8000-000000000005"},
         {"customer_name", "Ben"},
         {"updated_at", 1700000003},
         {"sync_status", "pending"}},
    };
    const ApplyOutcome outcome = await(store.applyPulled(page(QStringLiteral("collection_accounts"), rows), {}));
    // One refused row does not undo the rest of its page.
    QCOMPARE(outcome.written, 1);
    QCOMPARE(outcome.failed, 1);
    QVERIFY(!storedAccount(temp, QStringLiteral("00000000-0000-4000-8000-000000000004")));
    // The incoming 'pending' is stored as 'synced'.
    QCOMPARE(storedAccount(temp, QStringLiteral("00000000-0000-4000-8000-000000000005"))->syncStatus,
             QStringLiteral("synced"));
}

void TestSyncLocalStore::thePagesCursorIsSavedWithItsRows()
{
    test::TempDatabase& temp = *temp_;
    LocalSyncStore& store = *store_;
    const SyncStateData before = temp.run([](SqlConnection& c) { return SyncStateRow::read(c); });
    QCOMPARE(before.lastPulledSeq, qint64(0));
    const RowMap row{
        {"uuid", "00000000-0000-4000-8000-000000000006"}, {"customer_name", "Cy"}, {"updated_at", 1700000003}};
    // The cursor passed with a page is saved along with its rows.
    await(store.applyPulled(page(QStringLiteral("collection_accounts"), {row}), qint64(77)));
    auto cursor = [&] { return temp.run([](SqlConnection& c) { return SyncStateRow::read(c).lastPulledSeq; }); };
    QCOMPARE(cursor(), qint64(77));
    // Passing no cursor leaves the saved one unchanged.
    await(store.applyPulled(page(QStringLiteral("collection_accounts"), {row}), std::nullopt));
    QCOMPARE(cursor(), qint64(77));
}

void TestSyncLocalStore::packedRowsOfTheWrongKindAreRefused()
{
    QFETCH(QString, member);
    QFETCH(QString, value);
    RowMap row{{"uuid", "00000000-0000-4000-8000-000000000007"}, {"customer_name", "Ana"}, {"updated_at", 1700000010}};
    row[member.toStdString()] = RowMap::parse(value.toStdString());
    // The same wrong-kind values, packed with PackedRow::pack, must be refused just as objects
    // are.
    const ApplyOutcome outcome =
        await(store_->applyPulled(page(QStringLiteral("collection_accounts"), {PackedRow::pack(row)}), {}));
    QCOMPARE(outcome.written, 0);
    QCOMPARE(outcome.failed, 1);
    QVERIFY(!storedAccount(*temp_, QStringLiteral("00000000-0000-4000-8000-000000000007")));
}

// The sync service hands the store packed rows; they must land exactly as the objects would,
// the tie between equal times decided alike.
void TestSyncLocalStore::packedRowsAreWrittenAsObjectsAre()
{
    test::TempDatabase& temp = *temp_;
    LocalSyncStore& store = *store_;
    // Each value as SQLite quotes it: texts, integers and nulls apart.
    const auto stored = [&temp](const QString& uuid) {
        return temp.run([uuid](SqlConnection& c) {
            const auto row = c.selectFirst(
                QStringLiteral("SELECT quote(customer_name) || ' ' || quote(outstanding_cents) || ' ' || "
                               "quote(next_follow_up) || ' ' || quote(remarks) || ' ' || quote(do_not_contact) || "
                               "' ' || quote(sync_status) || ' ' || quote(updated_at) AS v FROM collection_accounts "
                               "WHERE uuid = ?"),
                {uuid});
            return row ? *row->text(u"v") : QString();
        });
    };
    // Includes a column the table lacks, which must be ignored, and a 'pending' status, which must
    // be stored as synced.
    const auto account = [](const char* uuid, const char* name, qint64 updatedAt) {
        return RowMap{{"uuid", uuid},
                      {"customer_name", name},
                      {"outstanding_cents", -1250050},
                      {"next_follow_up", 1767225600},
                      {"remarks", nullptr},
                      {"do_not_contact", 1},
                      {"sync_status", "pending"},
                      {"updated_at", updatedAt},
                      {"no_such_column", "ignored"}};
    };
    // Mixes an object, a packed copy of the same account under another uuid, and a packed row
    // without uuid. The last is passed over without counting as failed.
    const ApplyOutcome outcome = await(store.applyPulled(
        page(QStringLiteral("collection_accounts"),
             {account("00000000-0000-4000-8000-000000000008", "Dela Cruz, Ñ", 1700000010),
              PackedRow::pack(account("00000000-0000-4000-8000-000000000009", "Dela Cruz, Ñ", 1700000010)),
              PackedRow::pack(RowMap{{"customer_name", "no uuid"}})}),
        {}));
    QCOMPARE(outcome.written, 2);
    QCOMPARE(outcome.failed, 0);
    const QString object = stored(QStringLiteral("00000000-0000-4000-8000-000000000008"));
    // Each value keeps its type: a negative integer, a date as an integer, a NULL, and a flag as
    // 1.
    QCOMPARE(object, QStringLiteral("'Dela Cruz, Ñ' -1250050 1767225600 NULL 1 'synced' 1700000010"));
    // The packed copy must store exactly what the object stored.
    QCOMPARE(stored(QStringLiteral("00000000-0000-4000-8000-000000000009")), object);

    // Equal times: the same rule picks the same copy, whichever form it came in.
    for (const char* name : {"Aaron", "Zed"}) {
        await(store.applyPulled(page(QStringLiteral("collection_accounts"),
                                     {account("00000000-0000-4000-8000-000000000008", name, 1700000010)}),
                                {}));
        await(store.applyPulled(
            page(QStringLiteral("collection_accounts"),
                 {PackedRow::pack(account("00000000-0000-4000-8000-000000000009", name, 1700000010))}),
            {}));
        QCOMPARE(stored(QStringLiteral("00000000-0000-4000-8000-000000000009")),
                 stored(QStringLiteral("00000000-0000-4000-8000-000000000008")));
    }
}

// A page is written with a larger cache and temporary files in memory; the jobs after it must
// get the connection's own settings back, failed pages included.
void TestSyncLocalStore::writingAPageLeavesTheConnectionAsItWas()
{
    test::TempDatabase& temp = *temp_;
    LocalSyncStore& store = *store_;
    // Reads the connection's temp_store and cache_size, which applying a page changes while it
    // runs.
    const auto settings = [&temp] {
        return temp.run([](SqlConnection& c) {
            return std::pair(*c.selectFirst(QStringLiteral("PRAGMA temp_store"))->integer(u"temp_store"),
                             *c.selectFirst(QStringLiteral("PRAGMA cache_size"))->integer(u"cache_size"));
        });
    };
    const auto before = settings();
    const RowMap row{
        {"uuid", "00000000-0000-4000-8000-00000000000a"}, {"customer_name", "Sal"}, {"updated_at", 1700000003}};
    // A successful page must hand the settings back.
    QCOMPARE(await(store.applyPulled(page(QStringLiteral("collection_accounts"), {row}), qint64(5))).written, 1);
    QCOMPARE(settings(), before);

    // A page from another log writes nothing and ends its job early.
    PulledPage other = page(QStringLiteral("collection_accounts"), {row});
    other.logId = "first log";
    await(store.applyPulled(other, qint64(6)));
    other.logId = "second log";
    // A page naming another log than the earlier one reports that the log was replaced. The
    // settings check that follows covers this early exit too.
    QVERIFY(await(store.applyPulled(other, qint64(7))).logReplaced);
    QCOMPARE(settings(), before);
}

QTEST_GUILESS_MAIN(TestSyncLocalStore)
#include "tst_sync_local_store.moc"
