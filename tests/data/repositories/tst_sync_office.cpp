#include "data/repositories/collections_seed.h"
#include "data/repositories/roles_repository.h"
#include "support/sync_hub_process.h"
#include "support/sync_pc.h"
#include "support/ui_await.h"

#include <QTest>

using namespace virav;
using test::SyncHubProcess;
using test::SyncPc;

namespace {

int count(SyncPc& pc, const QString& sql)
{
    return pc.temp().run([sql](SqlConnection& c) { return int(std::get<qint64>(c.selectFirst(sql)->at(0))); });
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
    void seededRowsMergeIntoOneCopy();
};

void TestSyncOffice::seededRowsMergeIntoOneCopy()
{
    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    a.connect(hub.url(), {}, QStringLiteral("office"));
    b.connect(hub.url(), {}, QStringLiteral("office"));
    firstStart(a);
    firstStart(b);
    for (SyncPc* pc : {&a, &b, &a}) {
        const SyncResult result = pc->sync();
        QVERIFY2(result.ok, qPrintable(result.message));
        qDebug() << result.pushed << result.pulled << result.skipped;
    }
    for (SyncPc* pc : {&a, &b}) {
        QCOMPARE(count(*pc, QStringLiteral("SELECT COUNT(*) FROM roles")), 2);
        QCOMPARE(count(*pc, QStringLiteral("SELECT COUNT(*) FROM message_templates")), 5);
    }
}

QTEST_MAIN(TestSyncOffice)
#include "tst_sync_office.moc"
