// Contacts, tasks and leads reach an office PC only through the hub, from whatever made them (a web
// form, an older build, a PC whose clock was reset). Two PCs pull each row from the stand-in hub:
// a row is refused only where storing it would damage the table or the order of a record's copies.

#include "support/sync_hub_process.h"
#include "support/sync_pc.h"

#include <QTest>

using namespace virav;
using test::SyncHubProcess;
using test::SyncPc;

namespace {

// One uuid serves every data row; each run starts its own hub and PCs, so rows never meet.
const QString kUuid = QStringLiteral("00000000-0000-4000-8000-0000000000a1");

}  // namespace

class TestSyncRowsFromElsewhere : public QObject {
    Q_OBJECT

private slots:
    void onlyWhatWouldDamageStorageIsRefused_data();
    void onlyWhatWouldDamageStorageIsRefused();
};

void TestSyncRowsFromElsewhere::onlyWhatWouldDamageStorageIsRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("members");  // the row's members besides its uuid, as JSON
    // Whether each PC stores the row; when false, both PCs must count it as skipped rather than
    // pulled.
    QTest::addColumn<bool>("taken");
    // Starts with a comma, so it is appended after members that already hold at least one key.
    const QByteArray stamps = ",\"created_at\":1765900000,\"updated_at\":1765900000";  // December 2025
    const QByteArray longName = QByteArray(500, 'n');
    QTest::newRow("a lead with an empty name") << "leads" << ("\"name\":\"\",\"source\":\"web\"" + stamps) << true;
    QTest::newRow("a lead with a name of 500 characters")
        << "leads" << ("\"name\":\"" + longName + "\",\"source\":\"web\"" + stamps) << true;
    QTest::newRow("a lead made on a PC whose clock was reset to 1980")
        << "leads" << QByteArray("\"name\":\"Ana Reyes\",\"created_at\":315532800,\"updated_at\":1765900000") << true;
    QTest::newRow("a contact made in the year 1")
        << "crm_contacts" << QByteArray("\"name\":\"Old Record\",\"created_at\":-62135596800,\"updated_at\":1765900000")
        << true;
    QTest::newRow("a contact without a name") << "crm_contacts" << ("\"name\":\"\"" + stamps) << true;
    QTest::newRow("a task with a title of 500 characters")
        << "crm_tasks" << ("\"contact_uuid\":\"c-1\",\"title\":\"" + longName + '"' + stamps) << true;
    QTest::newRow("a task removed by a PC whose clock was reset")
        << "crm_tasks"
        << QByteArray("\"contact_uuid\":\"c-1\",\"title\":\"Call\",\"created_at\":1765900000,\"updated_at\":1765900000,"
                      "\"deleted_at\":315532800")
        << true;

    // Rows from here on are refused. Unlike the 1980 case, this one has an old updated_at as well
    // as an old created_at.
    QTest::newRow("a lead stamped in 1999")
        << "leads" << QByteArray("\"name\":\"Ana Reyes\",\"created_at\":915148800,\"updated_at\":915148800") << false;
    QTest::newRow("a lead made in the year 10000")
        << "leads" << QByteArray("\"name\":\"Ana Reyes\",\"created_at\":253402300800,\"updated_at\":1765900000")
        << false;
    // The doubled backslash sends the JSON escape itself, which the JSON reader turns into a NUL
    // inside the name.
    QTest::newRow("a lead whose name holds a NUL") << "leads" << ("\"name\":\"Ana\\u0000Reyes\"" + stamps) << false;
    QTest::newRow("a payment beyond the largest amount")
        << "crm_payments"
        << ("\"contact_uuid\":\"c-1\",\"payment_date\":1765900000,\"amount_cents\":1000000000000000000" + stamps)
        << false;
}

void TestSyncRowsFromElsewhere::onlyWhatWouldDamageStorageIsRefused()
{
    QFETCH(QString, table);
    QFETCH(QByteArray, members);
    QFETCH(bool, taken);
    SyncHubProcess hub;
    // The uuid comes first and the members follow a comma, so members must not begin with one. For
    // example, the empty-name lead becomes
    // {"uuid":"…a1","name":"","source":"web","created_at":1765900000,"updated_at":1765900000}.
    const QByteArray row = "{\"uuid\":\"" + kUuid.toUtf8() + "\"," + members + '}';
    // Pushed under a device id that neither PC has, so both PCs receive the row on their pull.
    const QByteArray body = "{\"device_id\":\"web-form\",\"changes\":{\"" + table.toUtf8() + "\":[" + row + "]}}";
    const auto [status, answer] = hub.send("POST", QStringLiteral("/sync/push"), body);
    // The hub accepts refused rows too; refusal is only checked on the PCs' pulls below.
    QVERIFY2(status == 200, answer.constData());

    SyncPc b;
    SyncPc c;
    for (SyncPc* pc : {&b, &c}) {
        pc->connect(hub.url());
        const SyncResult result = pc->sync();
        QVERIFY2(result.ok, qPrintable(result.message));
        // Each PC receives the row in every case; taken decides whether it lands in pulled or in
        // skipped, and the two always sum to one.
        QCOMPARE(result.received, 1);
        QCOMPARE(result.pulled, taken ? 1 : 0);
        QCOMPARE(result.skipped, taken ? 0 : 1);
        QCOMPARE(pc->count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE uuid = '%2'").arg(table, kUuid)),
                 taken ? 1 : 0);
    }
    // Taken or refused, both PCs must end with identical content for the table.
    QVERIFY(b.syncedContent(table) == c.syncedContent(table));
}

QTEST_GUILESS_MAIN(TestSyncRowsFromElsewhere)
#include "tst_sync_rows_from_elsewhere.moc"
