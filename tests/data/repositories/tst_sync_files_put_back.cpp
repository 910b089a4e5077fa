// Files put back from older copies, with three PCs of one office and the stand-in hub: a PC's own
// database restored from a backup, and the hub's log put back after a PC's push went in and its
// pull did not. Every record is written through the application's own repositories.

#include "data/repositories/auth_repository.h"
#include "data/repositories/clients_repository.h"
#include "data/repositories/collections_payments.h"
#include "data/repositories/collections_seed.h"
#include "data/repositories/masterlist_import.h"
#include "data/repositories/message_templates.h"
#include "support/sync_hub_process.h"
#include "support/sync_pc.h"
#include "support/ui_await.h"
#include "tables/collection_accounts_table.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <stdexcept>

using namespace virav;
using test::SyncHubProcess;
using test::SyncPc;

namespace {

const Actor kActor{QStringLiteral("5d0c2f7e-1b4a-4c8e-9f3d-7a6b2e1c0d9f"), QStringLiteral("Office Admin")};
const QStringList kTables{QStringLiteral("users"), QStringLiteral("collection_accounts"),
                          QStringLiteral("collection_payments"), QStringLiteral("collection_activities"),
                          QStringLiteral("message_templates")};

// Three PCs and their hub. A imports one debtor owing ₱1,000.00 for client "Alpha"; each PC's first
// start wrote the default templates; every PC holds everything.
class Office {
public:
    Office()
    {
        // The office's administrator, made on A, reaches the others with A's first sync.
        a.storeSyncedActor(kActor);
        a.temp().run([](SqlConnection& connection) {
            connection.execute(QStringLiteral("UPDATE users SET sync_status = 'pending' WHERE uuid = ?"),
                               {*kActor.uuid});
        });
        for (SyncPc* pc : pcs())
            test::awaitOnUiThread(CollectionsSeed(pc->db()).seedTemplates());
        reconnect();
        const Client alpha = test::awaitOnUiThread(ClientsRepository(a.db()).create({QStringLiteral("Alpha")}, kActor));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("masterlist.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the masterlist");
        file.write("Customer Name,Outstanding Amount,Account No\nAna Reyes,1000.00,ACC-7731\n");
        file.close();
        test::awaitOnUiThread(
            MasterlistImport(a.db()).importMasterlistFile(path, kActor, alpha.name, alpha.id, {}, false), 30000);
        syncAll();
    }

    std::array<SyncPc*, 3> pcs() { return {&a, &b, &c}; }

    // The hub came back on another port.
    void reconnect()
    {
        for (SyncPc* pc : pcs())
            pc->connect(hub.url());
    }

    void syncAll()
    {
        for (SyncPc* pc : pcs())
            expectSynced(pc->sync());
    }

    static void expectSynced(const SyncResult& result)
    {
        if (!result.ok)
            throw std::runtime_error(qPrintable(QStringLiteral("sync failed: ") + result.message));
    }

    // What the office does on a PC, through its repositories.
    void change(SyncPc& pc, const QString& what)
    {
        if (what == u"pays") {
            test::awaitOnUiThread(CollectionsPayments(pc.db()).recordPayment(
                account(pc), kActor, 10000, QDateTime::currentDateTime(), QStringLiteral("cash"), std::nullopt));
        } else if (what == u"adds a user") {
            test::awaitOnUiThread(AuthRepository(pc.db()).createUser(
                {QStringLiteral("Lea Cruz"),
                 QStringLiteral("lea%1").arg(pc.count(QStringLiteral("SELECT COUNT(*) FROM users"))),
                 QStringLiteral("leapass1"), AppRole::Agent},
                kActor));
        } else if (what == u"edits a template") {
            const MessageTemplatesRepository templates(pc.db());
            const MessageTemplate first =
                test::awaitOnUiThread(templates.templates(QStringLiteral("sms"), std::nullopt)).at(0);
            test::awaitOnUiThread(templates.updateTemplate(first, first.name, QStringLiteral("Please call us today."),
                                                           first.category, kActor));
        } else if (!what.isEmpty()) {
            throw std::logic_error(qPrintable(QStringLiteral("unknown change: ") + what));
        }
    }

    static CollectionAccount account(SyncPc& pc)
    {
        return *pc.temp().run([](SqlConnection& c) {
            return c.selectRow<CollectionAccount>(QStringLiteral("SELECT * FROM collection_accounts"));
        });
    }

    // Every PC holds the same records.
    void expectSameEverywhere()
    {
        for (const QString& table : kTables) {
            QVERIFY2(a.syncedContent(table) == b.syncedContent(table), qPrintable(table));
            QVERIFY2(a.syncedContent(table) == c.syncedContent(table), qPrintable(table));
        }
    }

    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    SyncPc c;
};

// What the change leaves that can be counted on every PC.
int payments(SyncPc& pc)
{
    return pc.count(QStringLiteral("SELECT COUNT(*) FROM collection_payments WHERE deleted_at IS NULL"));
}

int editedTemplates(SyncPc& pc)
{
    return pc.count(QStringLiteral("SELECT COUNT(*) FROM message_templates WHERE body = 'Please call us today.'"));
}

int users(SyncPc& pc)
{
    return pc.count(QStringLiteral("SELECT COUNT(*) FROM users"));
}

}  // namespace

class TestSyncFilesPutBack : public QObject {
    Q_OBJECT

private slots:
    void aPcPutBackFromABackupTakesItsRecordsBack_data();
    void aPcPutBackFromABackupTakesItsRecordsBack();
    void aHubPutBackAfterAPushWhosePullFailedIsNoticed_data();
    void aHubPutBackAfterAPushWhosePullFailedIsNoticed();
    void aSyncRefusedForWantOfAnAddressWritesNothing();
};

void TestSyncFilesPutBack::aPcPutBackFromABackupTakesItsRecordsBack_data()
{
    QTest::addColumn<QString>("change");  // what A did, and synced, after its backup
    QTest::addColumn<bool>("waiting");    // A takes a payment after the restore, before it syncs
    QTest::newRow("a payment") << "pays" << false;
    QTest::newRow("a new user") << "adds a user" << false;
    QTest::newRow("a template edit") << "edits a template" << false;
    QTest::newRow("a payment, and another waiting after the restore") << "pays" << true;
    QTest::newRow("a template edit, and a payment waiting") << "edits a template" << true;
    QTest::newRow("nothing after the backup") << "" << false;
    QTest::newRow("nothing after the backup, a payment waiting") << "" << true;
}

// A is backed up; A changes something and syncs, B pulls it; A's file is put back from the backup.
// A's next sync takes its own records back from the hub, and every PC ends alike.
void TestSyncFilesPutBack::aPcPutBackFromABackupTakesItsRecordsBack()
{
    QFETCH(QString, change);
    QFETCH(bool, waiting);
    Office office;
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("backup.db"));
    office.a.backUpTo(backup);
    const int usersBefore = users(office.a);
    office.change(office.a, change);
    Office::expectSynced(office.a.sync());
    Office::expectSynced(office.b.sync());

    office.a.putBackFrom(backup);
    QCOMPARE(users(office.a), usersBefore);
    if (waiting)
        office.change(office.a, QStringLiteral("pays"));
    const SyncResult restored = office.a.sync();
    QVERIFY2(restored.ok, qPrintable(restored.message));
    QCOMPARE(restored.ownRowsTakenBack > 0, !change.isEmpty());
    QVERIFY(!restored.logWentBack);
    QVERIFY(!restored.logReplaced);
    QCOMPARE(restored.pulled >= restored.ownRowsTakenBack, true);
    // Once: the next one has nothing to take back.
    const SyncResult next = office.a.sync();
    QVERIFY2(next.ok, qPrintable(next.message));
    QCOMPARE(next.ownRowsTakenBack, 0);

    office.syncAll();
    office.syncAll();
    office.expectSameEverywhere();
    const int expectedPayments = (change == u"pays" ? 1 : 0) + (waiting ? 1 : 0);
    for (SyncPc* pc : office.pcs()) {
        QCOMPARE(payments(*pc), expectedPayments);
        QCOMPARE(editedTemplates(*pc), change == u"edits a template" ? 1 : 0);
        QCOMPARE(users(*pc), usersBefore + (change == u"adds a user" ? 1 : 0));
    }
}

void TestSyncFilesPutBack::aHubPutBackAfterAPushWhosePullFailedIsNoticed_data()
{
    QTest::addColumn<QString>("change");  // what A pushed before the hub was put back
    QTest::addColumn<int>("bPaysAfter");  // payments B syncs after the hub came back
    QTest::newRow("a payment") << "pays" << 0;
    QTest::newRow("a new user") << "adds a user" << 0;
    QTest::newRow("a template edit") << "edits a template" << 0;
    QTest::newRow("a payment, then B pushes more than was lost") << "pays" << 3;
    QTest::newRow("a new user, then B pushes one row") << "adds a user" << 1;
}

// A's push goes in, its pull fails; the hub is then put back from a copy made before the push, and
// B may push more rows meanwhile than the hub lost. A notices at its next sync and sends all again.
void TestSyncFilesPutBack::aHubPutBackAfterAPushWhosePullFailedIsNoticed()
{
    QFETCH(QString, change);
    QFETCH(int, bPaysAfter);
    Office office;
    QTemporaryDir copy;
    office.hub.copyLog(copy.path());
    office.reconnect();
    const int usersBefore = users(office.a);
    office.change(office.a, change);
    office.hub.setFault({{"path", "/sync/pull"}, {"status", 503}, {"body", "busy"}, {"times", 1}});
    const SyncResult failed = office.a.sync();
    QVERIFY(!failed.ok);
    QVERIFY(failed.pushed > 0);

    office.hub.putBackLog(copy.path());
    office.reconnect();
    for (int i = 0; i < bPaysAfter; ++i)
        office.change(office.b, QStringLiteral("pays"));
    Office::expectSynced(office.b.sync());
    const SyncResult noticed = office.a.sync();
    QVERIFY2(noticed.ok, qPrintable(noticed.message));
    QVERIFY(noticed.logWentBack);
    QVERIFY(!office.a.sync().logWentBack);  // once

    office.syncAll();
    office.syncAll();
    office.expectSameEverywhere();
    for (SyncPc* pc : office.pcs()) {
        QCOMPARE(payments(*pc), (change == u"pays" ? 1 : 0) + bPaysAfter);
        QCOMPARE(editedTemplates(*pc), change == u"edits a template" ? 1 : 0);
        QCOMPARE(users(*pc), usersBefore + (change == u"adds a user" ? 1 : 0));
    }
}

// A copy of A's file set up on another PC, with its address cleared: the page refuses to sync, and
// the copy keeps A's id and its rows as they were until it has an address to sync with.
void TestSyncFilesPutBack::aSyncRefusedForWantOfAnAddressWritesNothing()
{
    Office office;
    const QString aId = office.a.state().deviceId;
    QTemporaryDir place;
    const QString file = place.filePath(QStringLiteral("virav.db"));
    office.a.backUpTo(file);
    SyncPc d(file);
    d.connect(QString());
    const auto pending = [&d] {
        return d.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE sync_status = 'pending'")) +
               d.count(QStringLiteral("SELECT COUNT(*) FROM users WHERE sync_status = 'pending'"));
    };
    // Where the file lies and the id it had before a renewal, as the copy noted them.
    const auto renewal = [&d] {
        return d.temp().run([](SqlConnection& c) {
            QStringList entries;
            for (const ResultRow& row : c.select(
                     QStringLiteral("SELECT key, value FROM app_settings WHERE key LIKE 'sync_device_%' ORDER BY key")))
                entries << row.text(u"key").value_or(QString()) + u'=' + row.text(u"value").value_or(QString());
            return entries;
        });
    };
    const QStringList renewalEntries = renewal();

    const SyncResult refused = d.sync();
    QVERIFY(!refused.ok);
    QCOMPARE(refused.message, SyncRepository::kNoServer);
    QCOMPARE(d.state().deviceId, aId);
    QCOMPARE(pending(), 0);
    QCOMPARE(renewal(), renewalEntries);

    d.connect(office.hub.url());
    const SyncResult renewed = d.sync();
    QVERIFY2(renewed.ok, qPrintable(renewed.message));
    QCOMPARE(renewed.renewedFromDeviceId, std::optional<QString>(aId));
}

QTEST_GUILESS_MAIN(TestSyncFilesPutBack)
#include "tst_sync_files_put_back.moc"
