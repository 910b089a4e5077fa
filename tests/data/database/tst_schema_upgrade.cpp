/*
 * Checks that opening an older database file through AppDatabase brings it to the schema a fresh
 * file gets, and that the upgrade's data steps give the expected rows: the client backfill, the
 * seeded role uuids, the search index, the balances and the scrubbing of removed rows. Most tests
 * build an old file with makeOldFile and seed it through a raw SqlConnection in its own block, so
 * that connection is destroyed before AppDatabase opens the same path and upgrades it. Results are
 * then read back inside runAndWait jobs. The last test drives SchemaMigrator by hand on one
 * connection to watch the flag it raises during an opening.
 */
#include "data/database/app_database.h"
#include "data/database/schema_migrator.h"
#include "support/old_database_file.h"
#include "support/schema_dump.h"
#include "tables/app_settings_table.h"
#include "tables/audit_logs_table.h"
#include "tables/clients_table.h"
#include "tables/users_table.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>

using namespace virav;

namespace {

// One AppTables built with a null argument and shared by every test as a function-local static, so
// it is constructed on first use. The reference handed to SchemaMigrator and the pointer handed to
// SqlConnection stay valid for the whole run.
const AppTables& tables()
{
    static const AppTables instance(nullptr);
    return instance;
}

// Writes a file at path whose schema stands at the given older version. The path must lie inside a
// QTemporaryDir that outlives every use of the file.
void makeOldFile(const QString& path, int version)
{
    test::makeOldDatabaseFile(path, version);
}

// Builds a brand-new file in its own temporary directory and returns its schema shape. The
// database and the directory are destroyed on return, so only the string list survives. Every
// upgraded file is compared against this list.
QStringList freshShape()
{
    QTemporaryDir dir;
    AppDatabase fresh(dir.filePath(QStringLiteral("fresh.db")));
    return fresh.runAndWait([](SqlConnection& c) { return test::schemaShape(c); });
}

// Looks the index up by name in sqlite_master. selectFirst yields an empty optional when no row
// matches, which makes the result false.
bool hasTokenIndex(SqlConnection& c)
{
    return c
        .selectFirst(
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'collection_accounts_token'"))
        .has_value();
}

// Inserts an account with a fixed customer name. client is bound as a SqlValue, so a
// default-constructed one stores NULL, which the backfill cases need alongside blank and padded
// names.
void insertAccount(SqlConnection& c, const QString& uuid, const SqlValue& client)
{
    c.execute(QStringLiteral("INSERT INTO collection_accounts (uuid, customer_name, client) VALUES (?, 'Debtor', ?)"),
              {uuid, client});
}

}  // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT

private slots:
    void upgradesToTheSameSchema_data();
    void upgradesToTheSameSchema();
    void backfillMakesOneClientPerDistinctName();
    void backfillWithoutNamesInsertsNothing();
    void backfillFinishesWhatAnOlderBuildLeftHalfDone();
    void seededRolesTakeTheirFixedUuids();
    void searchIndexCoversAccountsOfAnOlderFile();
    void balancesOfAnOlderFileStayAsTheyWere();
    void removedRowsOfAnOlderFileKeepNoDebtorsDetails();
    void interruptedUpgradeGivesTheSameResult();
    void failedUpgradeLeavesTheFileAsItWas();
    void theOpeningFlagsOnlyWorkThatGrowsWithTheData_data();
    void theOpeningFlagsOnlyWorkThatGrowsWithTheData();
};

// Adds one row for each version from 1 up to, but not including, kSchemaVersion, so every older
// starting point is upgraded once. Raising the schema version adds its row with no change here.
void TestSchemaUpgrade::upgradesToTheSameSchema_data()
{
    QTest::addColumn<int>("version");
    for (int version = 1; version < SchemaMigrator::kSchemaVersion; ++version)
        QTest::addRow("version %d", version) << version;
}

void TestSchemaUpgrade::upgradesToTheSameSchema()
{
    QFETCH(int, version);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    makeOldFile(path, version);

    AppDatabase database(path);
    const QStringList shape = database.runAndWait([](SqlConnection& c) { return test::schemaShape(c); });
    const QStringList expected = freshShape();
    // The size is pinned so that a shape that shrank fails here instead of passing an empty loop.
    // After that, every line must match the fresh file's line at the same index.
    QCOMPARE(shape.size(), 46);
    for (int i = 0; i < shape.size(); ++i)
        QCOMPARE(shape[i], expected[i]);
    // Besides the tables, the upgrade must leave the current user version, the token index and
    // foreign key enforcement on the connection that AppDatabase hands to jobs.
    QCOMPARE(database.runAndWait([](SqlConnection& c) { return c.userVersion(); }), SchemaMigrator::kSchemaVersion);
    QVERIFY(database.runAndWait([](SqlConnection& c) { return hasTokenIndex(c); }));
    const auto foreignKeys = database.runAndWait(
        [](SqlConnection& c) { return c.selectFirst(QStringLiteral("PRAGMA foreign_keys"))->at(0); });
    QCOMPARE(std::get<qint64>(foreignKeys), qint64(1));
}

void TestSchemaUpgrade::backfillMakesOneClientPerDistinctName()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    makeOldFile(path, 20);
    QStringList distinct;
    {
        SqlConnection raw(path);
        insertAccount(raw, QStringLiteral("a1"), QStringLiteral("Acme"));
        insertAccount(raw, QStringLiteral("a2"), QStringLiteral("Beta Corp"));
        insertAccount(raw, QStringLiteral("a3"), QStringLiteral("   "));
        insertAccount(raw, QStringLiteral("a4"), QStringLiteral(" Acme "));
        insertAccount(raw, QStringLiteral("a5"), SqlValue{});
        insertAccount(raw, QStringLiteral("a6"), QStringLiteral("Beta Corp\u3000"));  // ideographic space
        insertAccount(raw, QStringLiteral("a7"), QStringLiteral("Acme"));
        // SQLite's TRIM strips only spaces. So the blank row and the NULL row drop out, while '
        // Acme ' and the name ending in an ideographic space stay distinct from their bare forms.
        // Of the seven accounts, four names remain: Acme, Beta Corp, ' Acme ' and Beta Corp with
        // the ideographic space.
        for (const ResultRow& row : raw.select(QStringLiteral(
                 "SELECT DISTINCT client FROM collection_accounts WHERE client IS NOT NULL AND TRIM(client) <> ''")))
            distinct << *row.text(u"client");
    }
    QCOMPARE(distinct.size(), 4);

    AppDatabase database(path);
    database.runAndWait([&](SqlConnection& c) {
        const auto clients = c.select(QStringLiteral("SELECT id, uuid, name FROM clients ORDER BY id"));
        QCOMPARE(int(clients.size()), distinct.size());
        for (int i = 0; i < distinct.size(); ++i) {
            // Clients are expected in the order the DISTINCT query returned the names, with uuids
            // numbered from 0. Each name is trimmed by QString::trimmed, which also strips the
            // ideographic space, so two clients may each be named Acme and two Beta Corp.
            QCOMPARE(*clients[i].text(u"uuid"), QStringLiteral("client-migrated-%1").arg(i));
            QCOMPARE(*clients[i].text(u"name"), distinct[i].trimmed());
        }
        // Returns the id of the first client with exactly this name, in id order, or none. This
        // decides which duplicate an account should point at.
        auto firstClientNamed = [&](const QString& name) -> std::optional<qint64> {
            for (const ResultRow& client : clients) {
                if (*client.text(u"name") == name)
                    return client.integer(u"id");
            }
            return std::nullopt;
        };
        for (const ResultRow& account :
             c.select(QStringLiteral("SELECT uuid, client, client_id FROM collection_accounts"))) {
            const QString uuid = *account.text(u"uuid");
            const std::optional<QString> text = account.text(u"client");
            // Only an account whose text is non-blank and already trimmed is expected to be
            // linked: a1, a2 and a7 here. The padded, ideographic, blank and NULL ones keep a NULL
            // client_id.
            const bool linked = text && !text->trimmed().isEmpty() && *text == text->trimmed();
            QCOMPARE(account.integer(u"client_id"), linked ? firstClientNamed(*text) : std::nullopt);
            QCOMPARE(account.text(u"client"), text);  // the legacy text stays as it was
        }
        // a1 and a7 both read Acme, so both must point at the first Acme client; the second,
        // padded Acme gets no account.
        QCOMPARE(*c.selectFirst(QStringLiteral("SELECT client_id FROM collection_accounts WHERE uuid = 'a1'"))
                      ->integer(u"client_id"),
                 *firstClientNamed(QStringLiteral("Acme")));
    });
}

void TestSchemaUpgrade::backfillWithoutNamesInsertsNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    makeOldFile(path, 20);
    {
        SqlConnection raw(path);
        insertAccount(raw, QStringLiteral("a1"), QStringLiteral("  "));
        insertAccount(raw, QStringLiteral("a2"), SqlValue{});
    }
    AppDatabase database(path);
    database.runAndWait([](SqlConnection& c) {
        // With only a blank name and a NULL, no client row is made. COUNT(client_id) counts only
        // non-NULL values, so 0 also means no account was linked.
        QCOMPARE(*c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM clients"))->integer(u"n"), qint64(0));
        QCOMPARE(*c.selectFirst(QStringLiteral("SELECT COUNT(client_id) AS n FROM collection_accounts"))->integer(u"n"),
                 qint64(0));
    });
}

// An older build upgraded without a transaction; one killed inside the backfill left the clients
// table with its first client, no account linked, and the old version. The next opening links
// every account, as one uninterrupted run would have.
void TestSchemaUpgrade::backfillFinishesWhatAnOlderBuildLeftHalfDone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    makeOldFile(path, 20);
    {
        SqlConnection raw(path);
        insertAccount(raw, QStringLiteral("a1"), QStringLiteral("Acme"));
        insertAccount(raw, QStringLiteral("a2"), QStringLiteral("Beta Corp"));
        insertAccount(raw, QStringLiteral("a3"), QStringLiteral("Acme"));
        // Creating the clients table from its current definition, with one client named Acme,
        // imitates a backfill stopped after its first insert. The file keeps the version
        // makeOldFile wrote, so the opening runs the backfill again.
        raw.execute(ClientsTable::definition().createTableSql());
        raw.execute(QStringLiteral("INSERT INTO clients (uuid, name) VALUES ('client-migrated-0', 'Acme')"));
    }
    AppDatabase database(path);
    database.runAndWait([](SqlConnection& c) {
        QStringList clients;
        for (const ResultRow& row : c.select(QStringLiteral("SELECT id, uuid, name FROM clients ORDER BY id")))
            clients << QStringLiteral("%1 %2 %3").arg(*row.integer(u"id")).arg(*row.text(u"uuid"), *row.text(u"name"));
        // The existing Acme keeps id 1 and uuid client-migrated-0. Only Beta Corp is added, as
        // client-migrated-1, so the rerun neither duplicates Acme nor restarts the numbering.
        QCOMPARE(clients, (QStringList{QStringLiteral("1 client-migrated-0 Acme"),
                                       QStringLiteral("2 client-migrated-1 Beta Corp")}));
        QStringList links;
        for (const ResultRow& row :
             c.select(QStringLiteral("SELECT uuid, client_id FROM collection_accounts ORDER BY id")))
            links << QStringLiteral("%1=%2").arg(*row.text(u"uuid")).arg(row.integer(u"client_id").value_or(0));
        QCOMPARE(links, (QStringList{QStringLiteral("a1=1"), QStringLiteral("a2=2"), QStringLiteral("a3=1")}));
    });
}

void TestSchemaUpgrade::seededRolesTakeTheirFixedUuids()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    makeOldFile(path, 28);
    {
        SqlConnection raw(path);
        const QString role = QStringLiteral("INSERT INTO roles (uuid, name) VALUES (?, ?)");
        raw.execute(role, {QStringLiteral("r-1"), QStringLiteral("Collector")});
        raw.execute(role, {QStringLiteral("r-2"), QStringLiteral("Collector")});
        raw.execute(role, {QStringLiteral("r-3"), QStringLiteral("Other")});
        const QString user = QStringLiteral(
            "INSERT INTO users (uuid, name, username, password_hash, role_uuid) VALUES (?, 'N', ?, 'h', ?)");
        raw.execute(user, {QStringLiteral("u1"), QStringLiteral("user1"), QStringLiteral("r-1")});
        raw.execute(user, {QStringLiteral("u2"), QStringLiteral("user2"), QStringLiteral("r-2")});
        raw.execute(user, {QStringLiteral("u3"), QStringLiteral("user3"), QStringLiteral("r-3")});
    }
    AppDatabase database(path);
    database.runAndWait([](SqlConnection& c) {
        QStringList roles;
        for (const ResultRow& row : c.select(QStringLiteral("SELECT uuid, name FROM roles ORDER BY id")))
            roles << *row.text(u"uuid") + QLatin1Char('/') + *row.text(u"name");
        // The second role of the same name would break uniqueness, so it keeps its uuid.
        QCOMPARE(roles, (QStringList{QStringLiteral("role-seed-collector/Collector"), QStringLiteral("r-2/Collector"),
                                     QStringLiteral("r-3/Other")}));
        QStringList users;
        for (const ResultRow& row : c.select(QStringLiteral("SELECT role_uuid FROM users ORDER BY id")))
            users << *row.text(u"role_uuid");
        // Users of both Collector roles end on the seeded uuid, including u2, whose role r-2 kept
        // its own uuid. The user of Other is left on r-3.
        QCOMPARE(users, (QStringList{QStringLiteral("role-seed-collector"), QStringLiteral("role-seed-collector"),
                                     QStringLiteral("r-3")}));
    });
}

void TestSchemaUpgrade::interruptedUpgradeGivesTheSameResult()
{
    QTemporaryDir dir;
    const QString straightPath = dir.filePath(QStringLiteral("straight.db"));
    const QString interruptedPath = dir.filePath(QStringLiteral("interrupted.db"));
    makeOldFile(straightPath, 1);
    makeOldFile(interruptedPath, 1);
    {
        // A crash after step 25: the steps ran, the version was never written.
        SqlConnection raw(interruptedPath);
        // onUpgrade is called directly on a raw connection, from version 1 to 25. It runs those
        // steps but does not write the user version, as the check that follows confirms.
        SchemaMigrator(tables()).onUpgrade(raw, 1, 25);
        QCOMPARE(raw.userVersion(), 1);
    }
    AppDatabase straight(straightPath);
    AppDatabase interrupted(interruptedPath);
    const auto dump = [](SqlConnection& c) { return test::sqliteMaster(c); };
    // Reopening the interrupted file runs every step from version 1 again over the ones already
    // applied. Its sqlite_master must equal that of the straight upgrade, so each step has to
    // tolerate having run before.
    QCOMPARE(interrupted.runAndWait(dump), straight.runAndWait(dump));
    // The end version is a literal here rather than kSchemaVersion, so a new schema version must
    // be reflected in this check too.
    QCOMPARE(interrupted.runAndWait([](SqlConnection& c) { return c.userVersion(); }), 33);
}

// Every step runs in one transaction with the version: a step that fails undoes the steps before
// it, and the file is left exactly as it was.
void TestSchemaUpgrade::failedUpgradeLeavesTheFileAsItWas()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    makeOldFile(path, 20);
    QStringList before;
    {
        // Without its legacy client column the backfill cannot run.
        SqlConnection raw(path);
        raw.execute(QStringLiteral("ALTER TABLE collection_accounts DROP COLUMN client"));
        // The schema is recorded after the column is dropped, so the final comparison checks that
        // the failed upgrade changed nothing beyond what this block did.
        before = test::sqliteMaster(raw);
    }
    {
        AppDatabase database(path);
        // The failing upgrade surfaces as a DatabaseError through runAndWait, even though the job
        // itself does nothing.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, database.runAndWait([](SqlConnection&) {}));
    }
    SqlConnection raw(path);
    // The file is reopened with a bare SqlConnection. Version 20 and the recorded sqlite_master
    // show the failed steps were rolled back as a whole.
    QCOMPARE(raw.userVersion(), 20);
    QCOMPARE(test::sqliteMaster(raw), before);
}

void TestSchemaUpgrade::searchIndexCoversAccountsOfAnOlderFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    makeOldFile(path, 30);
    {
        SqlConnection raw(path);
        // The account is written before the upgrade with a plain insert. Its customer name is
        // Debtor, so a match on the lowercase phrase proves that rows already in the file were
        // indexed.
        insertAccount(raw, QStringLiteral("a-1"), QStringLiteral("Client"));
    }
    AppDatabase database(path);
    const auto named = database.runAndWait([](SqlConnection& c) {
        return c
            .select(QStringLiteral("SELECT rowid FROM collection_accounts_search"
                                   " WHERE collection_accounts_search MATCH '\"debtor\"'"))
            .size();
    });
    QCOMPARE(named, size_t(1));
}

// An older file's accounts owe what they owed; what they owed before their live payments is
// recorded, so that payments arriving from other PCs come off the right figure.
void TestSchemaUpgrade::balancesOfAnOlderFileStayAsTheyWere()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    makeOldFile(path, 31);
    {
        SqlConnection raw(path);
        const auto account = [&raw](const char* uuid, qint64 outstanding) {
            raw.execute(QStringLiteral("INSERT INTO collection_accounts (uuid, customer_name, outstanding_cents) "
                                       "VALUES (?, 'Debtor', ?)"),
                        {QString::fromLatin1(uuid), outstanding});
        };
        const auto payment = [&raw](const char* accountUuid, qint64 amount, SqlValue deletedAt) {
            raw.execute(QStringLiteral("INSERT INTO collection_payments (uuid, account_uuid, amount_cents, "
                                       "payment_date, deleted_at) VALUES (hex(randomblob(8)), ?, ?, 1700000000, ?)"),
                        {QString::fromLatin1(accountUuid), amount, deletedAt});
        };
        // Worked figures: partly-paid owes 90000 with live payments of 6000 and 4000, so its
        // balance before payments is 100000; the removed 50000 is ignored. overpaid owes 0 after
        // 120000 paid, giving 120000. unpaid has no payments and keeps 55000.
        account("partly-paid", 90000);
        payment("partly-paid", 6000, SqlValue{});
        payment("partly-paid", 4000, SqlValue{});
        payment("partly-paid", 50000, qint64(1700000100));  // removed: it counts no more
        account("overpaid", 0);
        payment("overpaid", 120000, SqlValue{});
        account("unpaid", 55000);
    }
    AppDatabase database(path);
    const auto balances = database.runAndWait([](SqlConnection& c) {
        QStringList rows;
        for (const ResultRow& row : c.select(QStringLiteral("SELECT uuid, outstanding_cents, "
                                                            "balance_before_payments_cents FROM collection_accounts "
                                                            "ORDER BY id")))
            rows << QStringLiteral("%1 %2 %3")
                        .arg(*row.text(u"uuid"))
                        .arg(*row.integer(u"outstanding_cents"))
                        .arg(*row.integer(u"balance_before_payments_cents"));
        return rows;
    });
    QCOMPARE(balances, (QStringList{QStringLiteral("partly-paid 90000 100000"), QStringLiteral("overpaid 0 120000"),
                                    QStringLiteral("unpaid 55000 55000")}));
}

void TestSchemaUpgrade::removedRowsOfAnOlderFileKeepNoDebtorsDetails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    makeOldFile(path, 31);
    {
        SqlConnection raw(path);
        for (const char* uuid : {"removed", "live"}) {
            raw.execute(QStringLiteral("INSERT INTO collection_accounts (uuid, customer_name, mobile, account_no, "
                                       "outstanding_cents, updated_at, deleted_at) VALUES (?, 'Ana Reyes', "
                                       "'+639171234567', 'ACC-1', 5000, 1700000000, ?)"),
                        {QString::fromLatin1(uuid),
                         uuid == std::string_view("removed") ? SqlValue(qint64(1700000000)) : SqlValue()});
        }
        raw.execute(QStringLiteral("INSERT INTO collection_payments (uuid, account_uuid, amount_cents, remarks, "
                                   "payment_date, deleted_at) VALUES ('p', 'removed', 700, 'OR 1', 1700000000, "
                                   "1700000000)"));
    }
    AppDatabase database(path);
    const auto rows = database.runAndWait([](SqlConnection& c) {
        QStringList found;
        for (
            const ResultRow& row : c.select(QStringLiteral(
                "SELECT uuid, customer_name, COALESCE(mobile, '-') AS mobile, COALESCE(account_no, '-') AS account_no, "
                "outstanding_cents, updated_at FROM collection_accounts ORDER BY id")))
            found << QStringLiteral("%1|%2|%3|%4|%5|%6")
                         .arg(*row.text(u"uuid"), *row.text(u"customer_name"), *row.text(u"mobile"),
                              *row.text(u"account_no"))
                         .arg(*row.integer(u"outstanding_cents"))
                         .arg(*row.integer(u"updated_at"));
        const auto payment = c.selectFirst(
            QStringLiteral("SELECT amount_cents, COALESCE(remarks, '-') AS remarks FROM collection_payments"));
        // The file holds a single payment, so selectFirst reads the one that belongs to the
        // removed account.
        found << QStringLiteral("%1|%2").arg(*payment->integer(u"amount_cents")).arg(*payment->text(u"remarks"));
        return found;
    });
    // The removed account keeps its uuid and updated_at, but its name becomes empty, its mobile
    // and account number NULL (shown as '-' by COALESCE) and its outstanding 0. Its payment's
    // amount becomes 0 and its remarks NULL. The live account with the same details is untouched.
    QCOMPARE(rows, (QStringList{QStringLiteral("removed||-|-|0|1700000000"),
                                QStringLiteral("live|Ana Reyes|+639171234567|ACC-1|5000|1700000000"),
                                QStringLiteral("0|-")}));
}

void TestSchemaUpgrade::theOpeningFlagsOnlyWorkThatGrowsWithTheData_data()
{
    QTest::addColumn<int>("version");  // 0: a file of the current version
    QTest::addColumn<bool>("dropAnIndex");
    QTest::addColumn<bool>("flagged");
    // Only a file with something to do flags the work: an older version, or a current one missing
    // an index. A complete current file must open without raising the flag.
    QTest::newRow("older version") << 30 << false << true;
    QTest::newRow("current, an index missing") << 0 << true << true;
    QTest::newRow("current and complete") << 0 << false << false;
}

void TestSchemaUpgrade::theOpeningFlagsOnlyWorkThatGrowsWithTheData()
{
    QFETCH(int, version);
    QFETCH(bool, dropAnIndex);
    QFETCH(bool, flagged);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.db"));
    if (version > 0) {
        makeOldFile(path, version);
    } else {
        // A current file is made by opening it once with AppDatabase. Dropping
        // idx_collection_accounts_dpd then leaves its version current but its schema incomplete.
        AppDatabase current(path);
        current.runAndWait([dropAnIndex](SqlConnection& c) {
            if (dropAnIndex)
                c.execute(QStringLiteral("DROP INDEX idx_collection_accounts_dpd"));
        });
    }

    // What the flag says while the opening's statements run, seen from inside them.
    struct Watch {
        // upgrading is set and cleared by the migrator. It is atomic because the progress callback
        // reads it from inside SQLite's statement execution.
        std::atomic<bool> upgrading{false};
        // Latches to true once any callback sees the flag raised, so a brief raise during a single
        // statement is still recorded.
        bool seenSet = false;
    } watch;
    SqlConnection connection(path, &tables());
    // With N=1 the handler runs after every virtual machine instruction of every statement on this
    // connection, so any statement executed while the flag is up is noticed. Returning 0 lets the
    // statement continue.
    sqlite3_progress_handler(
        connection.handle(), 1,
        [](void* self) {
            auto* w = static_cast<Watch*>(self);
            w->seenSet = w->seenSet || w->upgrading.load();
            return 0;
        },
        &watch);
    // open must raise the flag only around work that grows with the data and lower it afterwards.
    // The checks after it require the flag to have been seen when flagged, to be down at the end,
    // and the file to reach the current version.
    SchemaMigrator(tables(), &watch.upgrading).open(connection);
    // The handler is removed before the migrator call ends the test's use of the connection, so no
    // later statement calls into watch after it goes out of scope.
    sqlite3_progress_handler(connection.handle(), 0, nullptr, nullptr);
    QCOMPARE(watch.seenSet, flagged);
    QVERIFY(!watch.upgrading.load());
    QCOMPARE(connection.userVersion(), SchemaMigrator::kSchemaVersion);
}

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schema_upgrade.moc"
