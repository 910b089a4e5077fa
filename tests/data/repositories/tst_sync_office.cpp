// Several PCs of one office against the stand-in hub, through the events of an ordinary office:
// the hub's log wiped, a passphrase set late or mistyped, two PCs editing one record in the same
// second, every PC's first start, a PC whose clock is off.

#include "core/platform/uuid.h"
#include "data/repositories/collections_seed.h"
#include "data/repositories/roles_repository.h"
#include "data/repositories/sync_tables.h"
#include "support/collections_rows.h"
#include "support/sync_hub_process.h"
#include "support/sync_pc.h"
#include "support/ui_await.h"
#include "tables/collection_accounts_table.h"
#include "tables/roles_table.h"
#include "tables/users_table.h"

#include <QTest>

using namespace virav;
using test::SyncHubProcess;
using test::SyncPc;

namespace {

int heldRows(SyncPc& pc)
{
    return pc.count(QStringLiteral("SELECT COUNT(*) FROM app_settings WHERE key LIKE 'sync_held:%'"));
}

QString remarks(SyncPc& pc, const QString& uuid)
{
    return pc.temp().run([uuid](SqlConnection& c) {
        return c.selectFirst(QStringLiteral("SELECT remarks FROM collection_accounts WHERE uuid = ?"), {uuid})
            ->text(u"remarks")
            .value_or(QString());
    });
}

QString addAccount(SyncPc& pc, const QString& name)
{
    const QString uuid = platform::newUuid();
    auto row = CollectionAccountsCompanion::insert(uuid, name);
    row.outstandingCents = 100000;
    test::insertRow(pc.temp(), row);
    return uuid;
}

void editAccount(SyncPc& pc, const QString& uuid, const QString& text, qint64 updatedAt)
{
    pc.temp().run([uuid, text, updatedAt](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE collection_accounts SET remarks = ?, updated_at = ?, sync_status = 'pending' "
                                 "WHERE uuid = ?"),
                  {text, updatedAt, uuid});
    });
}

// Five rows of four pushed tables.
void fillOffice(SyncPc& pc)
{
    const QString account = addAccount(pc, QStringLiteral("Ana Reyes"));
    addAccount(pc, QStringLiteral("Ben Cruz"));
    test::insertCall(pc.temp(), account);
    test::insertRow(pc.temp(), UsersCompanion::insert(platform::newUuid(), QStringLiteral("Lea"), QStringLiteral("lea"),
                                                      QStringLiteral("$2b$10$abc")));
    test::insertRow(pc.temp(), RolesCompanion::insert(platform::newUuid(), QStringLiteral("Team lead")));
}

void expectSame(SyncPc& a, SyncPc& b, std::initializer_list<const char*> tables)
{
    for (const QString table : tables) {
        const auto rows = a.syncedContent(table);
        QVERIFY2(!rows.empty(), qPrintable(table));
        QVERIFY2(rows == b.syncedContent(table), qPrintable(table));
    }
}

void expectSameOffice(SyncPc& a, SyncPc& b)
{
    expectSame(a, b, {"users", "roles", "collection_accounts", "collection_activities"});
}

SyncResult synced(SyncPc& pc)
{
    const SyncResult result = pc.sync();
    if (!result.ok)
        qWarning("sync failed: %s", qPrintable(result.message));
    return result;
}

void firstStart(SyncPc& pc)
{
    test::awaitOnUiThread(CollectionsSeed(pc.db()).seedTemplates());
    test::awaitOnUiThread(RolesRepository(pc.db()).seedRoles());
}

}  // namespace

class TestSyncOffice : public QObject {
    Q_OBJECT

private slots:
    void aWipedHubLogIsFilledAgainByThePcs();
    void aPassphraseSetLateSendsEveryRowAgainSealed();
    void rowsSealedUnderAMistypedPassphraseArriveOnceItIsCorrected();
    void twoEditsInTheSameSecondEndAlikeOnEveryPc();
    void seededRowsMergeIntoOneCopy_data();
    void seededRowsMergeIntoOneCopy();
    void theHubsClockIsMeasured_data();
    void theHubsClockIsMeasured();
};

void TestSyncOffice::aWipedHubLogIsFilledAgainByThePcs()
{
    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    a.connect(hub.url());
    b.connect(hub.url());
    fillOffice(a);
    QCOMPARE(synced(a).pushed, 5);
    QCOMPARE(synced(b).pulled, 5);
    const QString extra = addAccount(b, QStringLiteral("Cora Diaz"));
    QCOMPARE(synced(b).pushed, 1);
    QCOMPARE(synced(a).serverSeq, qint64(6));

    hub.wipe();  // a new, empty log: its numbers start again at 1
    SyncPc c;
    for (SyncPc* pc : {&a, &b, &c})
        pc->connect(hub.url());
    const SyncResult again = synced(a);
    QVERIFY(again.ok);
    QCOMPARE(again.pushed, 7);  // every row, its own and those it pulled, and the PC's operator
    QCOMPARE(again.serverSeq, qint64(7));
    QVERIFY(again.logReplaced);
    // B has every row A sent again as it is: they arrive and change nothing.
    const SyncResult bAgain = synced(b);
    QVERIFY(bAgain.logReplaced);
    QCOMPARE(bAgain.received, 7);
    QCOMPARE(bAgain.pulled, 0);
    QVERIFY(synced(c).ok);
    expectSameOffice(a, c);
    expectSameOffice(b, c);
    QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE uuid = '%1'").arg(extra)), 1);

    // The identity is known now: the next syncs move nothing.
    QCOMPARE(synced(a).pushed, 0);
    const SyncResult quiet = synced(c);
    QCOMPARE(quiet.pushed, 0);
    QCOMPARE(quiet.pulled, 0);
    QVERIFY(!quiet.logReplaced);  // said once
}

void TestSyncOffice::aPassphraseSetLateSendsEveryRowAgainSealed()
{
    SyncHubProcess hub;
    SyncPc a;
    a.connect(hub.url());
    fillOffice(a);
    QCOMPARE(synced(a).pushed, 5);  // in the clear: no passphrase yet

    a.connect(hub.url(), {}, QStringLiteral("office passphrase"));
    hub.clearRequests();
    QCOMPARE(synced(a).pushed, 6);  // every row again, sealed, the PC's operator included
    const nlohmann::ordered_json sealedPush = hub.requestsTo("/sync/push").at(0).json();  // items() points into it
    for (const auto& [table, rows] : sealedPush["changes"].items()) {
        for (const auto& row : rows)
            QVERIFY(row.contains("enc"));
    }
    QCOMPARE(synced(a).pushed, 0);  // once per passphrase

    SyncPc b;
    b.connect(hub.url(), {}, QStringLiteral("office passphrase"));
    const SyncResult joined = synced(b);
    QCOMPARE(joined.pulled, 5);
    QCOMPARE(joined.refused, 5);  // the older clear copies, refused and said so
    expectSameOffice(a, b);

    // A changed passphrase sends everything again under the new key.
    a.connect(hub.url(), {}, QStringLiteral("new office passphrase"));
    b.connect(hub.url(), {}, QStringLiteral("new office passphrase"));
    QCOMPARE(synced(a).pushed, 6);  // the operator too
}

void TestSyncOffice::rowsSealedUnderAMistypedPassphraseArriveOnceItIsCorrected()
{
    SyncHubProcess hub({.pageRows = 2});
    SyncPc a;
    SyncPc b;
    a.connect(hub.url(), {}, QStringLiteral("office pasphrase"));  // mistyped
    b.connect(hub.url(), {}, QStringLiteral("office passphrase"));
    fillOffice(a);
    QCOMPARE(synced(a).pushed, 6);  // every row under the first passphrase, the operator included

    const SyncResult unopened = synced(b);
    QCOMPARE(unopened.unopened, 6);
    QCOMPARE(unopened.serverSeq, qint64(7));  // B sent its own operator first; the cursor never stays pinned
    QCOMPARE(heldRows(b), 6);
    hub.clearRequests();
    const SyncResult again = synced(b);
    QCOMPARE(again.pulled, 0);
    QCOMPARE(again.skipped, 0);
    QCOMPARE(hub.requestsTo("/sync/pull").size(), size_t(1));  // nothing pulled again

    a.connect(hub.url(), {}, QStringLiteral("office passphrase"));
    QCOMPARE(synced(a).pushed, 6);
    const SyncResult corrected = synced(b);
    QCOMPARE(corrected.pulled, 5);
    QCOMPARE(corrected.skipped, 0);
    QCOMPARE(heldRows(b), 0);  // replaced by the later copies: no longer waited for
    expectSameOffice(a, b);
}

void TestSyncOffice::twoEditsInTheSameSecondEndAlikeOnEveryPc()
{
    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    SyncPc c;
    for (SyncPc* pc : {&a, &b, &c})
        pc->connect(hub.url());
    const QString uuid = addAccount(a, QStringLiteral("Ana Reyes"));
    QVERIFY(synced(a).ok);
    QVERIFY(synced(b).ok);
    const qint64 sameSecond = QDateTime::currentSecsSinceEpoch() + 10;
    editAccount(a, uuid, QStringLiteral("promised Friday"), sameSecond);
    editAccount(b, uuid, QStringLiteral("wrong number"), sameSecond);
    for (SyncPc* pc : {&a, &b, &c, &a, &b})
        QVERIFY(synced(*pc).ok);
    const QString kept = remarks(a, uuid);
    QCOMPARE(remarks(b, uuid), kept);
    QCOMPARE(remarks(c, uuid), kept);
    expectSame(a, b, {"collection_accounts"});
    expectSame(a, c, {"collection_accounts"});
}

void TestSyncOffice::seededRowsMergeIntoOneCopy_data()
{
    QTest::addColumn<QString>("passphrase");
    QTest::newRow("in the clear") << QString();
    QTest::newRow("sealed") << QStringLiteral("office");
}

void TestSyncOffice::seededRowsMergeIntoOneCopy()
{
    QFETCH(QString, passphrase);
    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    a.connect(hub.url(), {}, passphrase);
    b.connect(hub.url(), {}, passphrase);
    firstStart(a);
    firstStart(b);
    // B started a few seconds later: its copies are the newer ones.
    b.temp().run([](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE roles SET updated_at = updated_at + 5, created_at = created_at + 5"));
        c.execute(
            QStringLiteral("UPDATE message_templates SET updated_at = updated_at + 5, created_at = created_at + 5"));
    });
    for (SyncPc* pc : {&a, &b, &a, &b})
        QVERIFY(synced(*pc).ok);
    for (SyncPc* pc : {&a, &b}) {
        QCOMPARE(pc->count(QStringLiteral("SELECT COUNT(*) FROM roles")), 2);
        QCOMPARE(pc->count(QStringLiteral("SELECT COUNT(*) FROM message_templates")), 5);
    }
    expectSame(a, b, {"roles", "message_templates"});
}

void TestSyncOffice::theHubsClockIsMeasured_data()
{
    QTest::addColumn<int>("offset");
    QTest::newRow("same clock") << 0;
    QTest::newRow("hub ten minutes ahead") << 600;
    QTest::newRow("hub an hour behind") << -3600;
}

void TestSyncOffice::theHubsClockIsMeasured()
{
    QFETCH(int, offset);
    SyncHubProcess hub({.extraArguments = {QStringLiteral("--clock-offset"), QString::number(offset)}});
    SyncPc pc;
    pc.connect(hub.url());
    const SyncResult result = synced(pc);
    QVERIFY(result.hubClockOffset.has_value());
    QVERIFY2(std::abs(*result.hubClockOffset - offset) <= 2, qPrintable(QString::number(*result.hubClockOffset)));
}

QTEST_MAIN(TestSyncOffice)
#include "tst_sync_office.moc"
