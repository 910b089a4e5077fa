#include "core/collections/activity_type.h"
#include "data/repositories/clients_repository.h"
#include "data/repositories/collections_actions.h"
#include "data/repositories/collections_bulk.h"
#include "data/repositories/collections_payments.h"
#include "data/repositories/collections_reports.h"
#include "data/repositories/column_remap.h"
#include "data/repositories/masterlist_import.h"
#include "support/sync_hub_process.h"
#include "support/sync_pc.h"
#include "support/ui_await.h"
#include "tables/collection_accounts_table.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace virav;
using test::SyncHubProcess;
using test::SyncPc;

namespace {

const Actor kActor{QStringLiteral("admin-uuid"), QStringLiteral("Admin")};
const QString kDebtor = QStringLiteral("Ana Reyes");

// Every synchronised table of the collections portfolio.
const QStringList kPortfolioTables{QStringLiteral("collection_accounts"), QStringLiteral("collection_activities"),
                                   QStringLiteral("collection_payments"), QStringLiteral("payment_arrangements"),
                                   QStringLiteral("field_visits")};

// One account as a PC shows it: whether it is in the lists, what it owes and its status, and what
// the report counts as collected.
struct AccountView {
    bool live = false;
    qint64 outstandingCents = 0;
    QString status;
    qint64 collectedCents = 0;

    bool operator==(const AccountView&) const = default;
};

}  // namespace

namespace QTest {
template <>
char* toString(const AccountView& view)
{
    return QTest::toString(QStringLiteral("AccountView(live %1, outstanding %2, status %3, collected %4)")
                               .arg(view.live)
                               .arg(view.outstandingCents)
                               .arg(view.status)
                               .arg(view.collectedCents));
}
}  // namespace QTest

namespace {

// Two PCs of an office and their hub. Client "Alpha" with one debtor owing ₱1,000.00 is imported
// on A, and both PCs hold it. Every step is a second after the one before, on the PC's clock, and
// goes through the application's own repositories: "A pays 100" (pesos), "B syncs", "A clears"
// (Clear All), "B remaps" (the client's column alignment applied again, which reads the balance
// from the imported row), "A calls", "A arranges".
class Office {
public:
    Office()
    {
        a_.connect(hub_.url());
        b_.connect(hub_.url());
        const Client alpha = test::awaitOnUiThread(ClientsRepository(a_.db()).create({QStringLiteral("Alpha")}, kActor));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("masterlist.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the masterlist");
        file.write("Customer Name,Outstanding Amount\n" + kDebtor.toUtf8() + ",1000.00\n");
        file.close();
        const MasterlistImport import(a_.db(), clock());
        const ImportResult imported = test::awaitOnUiThread(
            import.importMasterlistFile(path, kActor, alpha.name, alpha.id, {}, false), 30000);
        if (imported != ImportResult{1, 0})
            throw std::runtime_error("the masterlist did not import");
        uuid_ = account(a_).uuid;
        run(QStringLiteral("A syncs"));
        run(QStringLiteral("B syncs"));
    }

    SyncPc& pc(QChar letter) { return letter == u'A' ? a_ : b_; }

    void run(const QString& step)
    {
        const QStringList words = step.split(u' ');
        SyncPc& on = pc(words.at(0).at(0));
        const QString& verb = words.at(1);
        if (verb == u"syncs") {
            const SyncResult result = on.sync();
            if (!result.ok)
                throw std::runtime_error(qPrintable(step + QStringLiteral(": ") + result.message));
        } else if (verb == u"pays") {
            const qint64 cents = words.at(2).toLongLong() * 100;
            test::awaitOnUiThread(
                CollectionsPayments(on.db(), clock())
                    .recordPayment(account(on), kActor, cents, now_, QStringLiteral("cash"), std::nullopt));
        } else if (verb == u"clears") {
            test::awaitOnUiThread(CollectionsBulk(on.db(), clock()).clearAllAccounts(kActor), 30000);
        } else if (verb == u"remaps") {
            const ColumnRemap remap(on.db(), clock());
            const qint64 client = *account(on).clientId;
            test::awaitOnUiThread(remap.saveColumnMap(client, {{QStringLiteral("customerName"), QStringLiteral("Customer Name")},
                                                               {QStringLiteral("outstandingCents"),
                                                                QStringLiteral("Outstanding Amount")}}));
            test::awaitOnUiThread(remap.applyMappingToExisting(client, kActor));
        } else if (verb == u"calls") {
            ActivityInput call{.type = ActivityType::kCall, .direction = QStringLiteral("out")};
            call.notes = std::optional<QString>(QStringLiteral("promised to pay Friday"));
            test::awaitOnUiThread(CollectionsActions(on.db(), clock()).logActivity(account(on), kActor, call));
        } else if (verb == u"arranges") {
            test::awaitOnUiThread(CollectionsPayments(on.db(), clock())
                                      .recordArrangement(account(on), kActor, 50000, std::nullopt, std::nullopt,
                                                         std::nullopt, false));
        } else {
            throw std::logic_error(qPrintable(QStringLiteral("unknown step: ") + step));
        }
    }

    AccountView view(QChar letter)
    {
        SyncPc& on = pc(letter);
        const CollectionAccount stored = account(on);
        const QDateTime day = QDateTime::currentDateTime();
        const ReportSummary summary =
            test::awaitOnUiThread(CollectionsReports(on.db()).reportSummary(day.addDays(-2), day.addDays(2)));
        return {!stored.deletedAt, stored.outstandingCents, stored.status, summary.collectedCents};
    }

    const QString& uuid() const { return uuid_; }

private:
    // A second after the step before.
    platform::Clock clock()
    {
        now_ = now_.addSecs(1);
        return [now = now_] { return now; };
    }

    CollectionAccount account(SyncPc& on)
    {
        const QString uuid = uuid_;
        const auto row = on.temp().run([uuid](SqlConnection& c) {
            return uuid.isEmpty() ? c.selectRow<CollectionAccount>(QStringLiteral("SELECT * FROM collection_accounts"))
                                  : c.selectRow<CollectionAccount>(
                                        QStringLiteral("SELECT * FROM collection_accounts WHERE uuid = ?"), {uuid});
        });
        if (!row)
            throw std::runtime_error("the account is not on this PC");
        return *row;
    }

    SyncHubProcess hub_;
    SyncPc a_;
    SyncPc b_;
    QString uuid_;
    QDateTime now_ = QDateTime::currentDateTime();
};

}  // namespace

class TestSyncMoneyTwoPcs : public QObject {
    Q_OBJECT

private slots:
    void theBalanceFollowsEveryPayment_data();
    void theBalanceFollowsEveryPayment();
};

void TestSyncMoneyTwoPcs::theBalanceFollowsEveryPayment_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<AccountView>("expected");  // on both PCs once they have exchanged everything

    const QString inProgress = QStringLiteral("in_progress");
    QTest::newRow("payments on A only") << QStringList{"A pays 100", "A syncs", "B syncs"}
                                        << AccountView{true, 90000, inProgress, 10000};
    QTest::newRow("payments on both before either syncs")
        << QStringList{"A pays 100", "B pays 200", "A syncs", "B syncs", "A syncs", "B syncs"}
        << AccountView{true, 70000, inProgress, 30000};
    QTest::newRow("payments on both with syncs between")
        << QStringList{"A pays 100", "A syncs", "B syncs", "B pays 200", "B syncs",
                       "A pays 300", "A syncs",   "B syncs"}
        << AccountView{true, 40000, inProgress, 60000};
    QTest::newRow("two halves pay the account off")
        << QStringList{"A pays 500", "B pays 500", "B syncs", "A syncs", "B syncs"}
        << AccountView{true, 0, QStringLiteral("paid"), 100000};
    QTest::newRow("more than owed, on both")
        << QStringList{"A pays 800", "B pays 700", "A syncs", "B syncs", "A syncs"}
        << AccountView{true, 0, QStringLiteral("paid"), 150000};
    // The application removes payments only with their account (Clear All, a replacing import).
    QTest::newRow("payments removed with their account")
        << QStringList{"A pays 100", "B pays 200", "A syncs", "B syncs", "A syncs", "B clears", "B syncs", "A syncs"}
        << AccountView{false, 0, QString(), 0};
    QTest::newRow("an import re-sets the balance after a payment on the other PC")
        << QStringList{"A pays 100", "B remaps", "A syncs", "B syncs", "A syncs", "B syncs"}
        << AccountView{true, 90000, inProgress, 10000};
    QTest::newRow("a payment after the balance was re-set on the other PC")
        << QStringList{"B remaps", "A pays 100", "B syncs", "A syncs", "B syncs"}
        << AccountView{true, 90000, inProgress, 10000};
}

void TestSyncMoneyTwoPcs::theBalanceFollowsEveryPayment()
{
    QFETCH(QStringList, steps);
    QFETCH(AccountView, expected);
    Office office;
    for (const QString& step : steps)
        office.run(step);

    for (const QChar pc : {u'A', u'B'}) {
        AccountView seen = office.view(pc);
        if (!expected.live) {
            // A removed account is in no list: what it owed does not show anywhere.
            seen.outstandingCents = 0;
            seen.status.clear();
        }
        QCOMPARE(seen, expected);
    }
    for (const QString& table : kPortfolioTables)
        QVERIFY2(office.pc(u'A').syncedContent(table) == office.pc(u'B').syncedContent(table), qPrintable(table));
}

QTEST_MAIN(TestSyncMoneyTwoPcs)
#include "tst_sync_money_two_pcs.moc"
