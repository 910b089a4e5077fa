#include "core/collections/activity_type.h"
#include "data/repositories/clients_repository.h"
#include "data/repositories/collections_actions.h"
#include "data/repositories/collections_bulk.h"
#include "data/repositories/collections_payments.h"
#include "data/repositories/collections_reports.h"
#include "data/repositories/column_remap.h"
#include "data/repositories/masterlist_import.h"
#include "data/repositories/sync_tables.h"
#include "support/stamped_write_check.h"
#include "support/sync_hub_process.h"
#include "support/sync_pc.h"
#include "support/ui_await.h"
#include "tables/collection_accounts_table.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace virav;
using test::SyncHubProcess;
using test::SyncPc;

namespace {

const Actor kActor{QStringLiteral("admin-uuid"), QStringLiteral("Admin")};
const QString kDebtor = QStringLiteral("Ana Reyes");
const QString kMobile = QStringLiteral("09171234567");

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

// Two PCs of an office (or three) and their hub. Client "Alpha" with one debtor owing ₱1,000.00 is
// imported on A, and every PC holds it. Every step is a second after the one before, on the PCs'
// clock, and goes through the application's own repositories: "A pays 100" (pesos), "B syncs",
// "A clears" (Clear All), "A replaces" (an import with "Replace existing accounts"), "A renews" (the
// same, of client Alpha's list again: the debtor owes ₱800.00 on the same account), "B remaps"
// (the client's column alignment applied again, which reads the balance from the imported row),
// "B resets" (the alignment applied with the balance taken from the row's "New Balance",
// ₱1,200.00), "A calls", "A arranges", "A promises" (a promise to pay ₱500.00), "A flags"
// (Do-Not-Contact), "A reassigns" (to the acting user), "A visits" (a field visit done),
// "A sets lost" (a status); "settle" syncs the PCs in turn until whatever any sends again has
// arrived; "time passes" moves the clock a minute on. "D joins": a new PC joins the office and synchronises. "older owes 650": a PC of the
// previous version sends the whole account row (no column stamps, no balance before payments)
// showing ₱650.00 owed.
class Office {
public:
    explicit Office(const QString& passphrase = {}, int pcs = 2, const QByteArray& balance = "1000.00")
    {
        if (pcs > 2)
            c_.emplace();
        for (SyncPc* on : all()) {
            on->connect(hub_.url(), {}, passphrase);
            on->storeSyncedActor(kActor);
        }
        const Client alpha =
            test::awaitOnUiThread(ClientsRepository(a_.db()).create({QStringLiteral("Alpha")}, kActor));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("masterlist.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the masterlist");
        file.write("Customer Name,Outstanding Amount,Mobile Phone,Account No,Address,New Balance\n" + kDebtor.toUtf8() +
                   "," + balance + "," + kMobile.toUtf8() + ",ACC-7731,12 Mabini St,1200.00\n");
        file.close();
        const MasterlistImport import(a_.db(), clock());
        const ImportResult imported =
            test::awaitOnUiThread(import.importMasterlistFile(path, kActor, alpha.name, alpha.id, {}, false), 30000);
        if (imported != ImportResult{1, 0})
            throw std::runtime_error("the masterlist did not import");
        uuid_ = account(a_).uuid;
        createdAt_ = account(a_).createdAt.toSecsSinceEpoch();
        for (SyncPc* on : all()) {
            const SyncResult result = on->sync();
            if (!result.ok)
                throw std::runtime_error(qPrintable(result.message));
        }
    }

    SyncPc& pc(QChar letter)
    {
        if (letter == u'C' && c_)
            return *c_;
        if (letter == u'D' && d_)
            return *d_;
        return letter == u'A' ? a_ : b_;
    }
    std::vector<SyncPc*> all()
    {
        std::vector<SyncPc*> pcs{&a_, &b_};
        if (c_)
            pcs.push_back(&*c_);
        if (d_)
            pcs.push_back(&*d_);
        return pcs;
    }
    QString letters() const
    {
        return QStringLiteral("AB") + (c_ ? QStringLiteral("C") : QString()) + (d_ ? QStringLiteral("D") : QString());
    }

    // From here on every step's writes of the account on every PC are checked (StampedWriteCheck).
    void watchStamps()
    {
        for (SyncPc* on : all())
            checks_.push_back(std::make_unique<test::StampedWriteCheck>(on->temp()));
    }
    const QStringList& stampFaults() const { return stampFaults_; }

    void run(const QString& step)
    {
        runStep(step);
        for (size_t i = 0; i < checks_.size(); ++i) {
            for (const QString& fault : checks_[i]->takeFaults())
                stampFaults_ << QStringLiteral("%1, on %2: %3").arg(step, letters().at(qsizetype(i)), fault);
        }
    }

private:
    void runStep(const QString& step)
    {
        if (step == u"time passes") {
            now_ = now_.addSecs(60);
            return;
        }
        if (step == u"settle") {
            // Three rounds: whatever one PC sends again because of what it pulled has arrived.
            for (int round = 0; round < 3; ++round) {
                for (const QChar letter : letters())
                    run(QString(letter) + QStringLiteral(" syncs"));
            }
            return;
        }
        if (step == u"D joins") {
            d_.emplace();
            d_->connect(hub_.url());
            d_->storeSyncedActor(kActor);
            run(QStringLiteral("D syncs"));
            return;
        }
        const QStringList words = step.split(u' ');
        if (words.at(0) == u"older") {
            const qint64 stamp = clock()().toSecsSinceEpoch();
            const nlohmann::json row{{"uuid", uuid_.toStdString()},
                                     {"customer_name", kDebtor.toStdString()},
                                     {"outstanding_cents", words.at(2).toLongLong() * 100},
                                     {"status", "in_progress"},
                                     {"created_at", createdAt_},
                                     {"updated_at", stamp},
                                     {"deleted_at", nullptr}};
            const nlohmann::json body{{"device_id", "older-pc"}, {"changes", {{"collection_accounts", {row}}}}};
            if (hubPush(QByteArray::fromStdString(body.dump())) != 200)
                throw std::runtime_error("the hub refused the older PC's row");
            return;
        }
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
        } else if (verb == u"replaces") {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("replacement.csv"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write the masterlist");
            file.write("Customer Name,Outstanding Amount\nBen Cruz,500.00\n");
            file.close();
            test::awaitOnUiThread(MasterlistImport(on.db(), clock())
                                      .importMasterlistFile(path, kActor, std::nullopt, std::nullopt, {}, true),
                                  30000);
        } else if (verb == u"renews") {
            // The client's masterlist again, with the debtor's new figure: every account replaced.
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("renewed.csv"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write the masterlist");
            file.write("Customer Name,Outstanding Amount,Mobile Phone,Account No\n" + kDebtor.toUtf8() + ",800.00," +
                       kMobile.toUtf8() + ",ACC-7731\n");
            file.close();
            test::awaitOnUiThread(
                MasterlistImport(on.db(), clock())
                    .importMasterlistFile(path, kActor, QStringLiteral("Alpha"), account(on).clientId, {}, true),
                30000);
        } else if (verb == u"remaps" || verb == u"resets") {
            const ColumnRemap remap(on.db(), clock());
            const qint64 client = *account(on).clientId;
            const QString balance =
                verb == u"remaps" ? QStringLiteral("Outstanding Amount") : QStringLiteral("New Balance");
            test::awaitOnUiThread(
                remap.saveColumnMap(client,
                                    {{QStringLiteral("customerName"), QStringLiteral("Customer Name")},
                                     {QStringLiteral("outstandingCents"), balance}},
                                    kActor));
            test::awaitOnUiThread(remap.applyMappingToExisting(client, kActor));
        } else if (verb == u"promises") {
            ActivityInput promise{.type = ActivityType::kPtp, .direction = QStringLiteral("out")};
            promise.promisedCents = 50000;
            promise.promisedDate = now_.addDays(7);
            test::awaitOnUiThread(CollectionsActions(on.db(), clock()).logActivity(account(on), kActor, promise));
        } else if (verb == u"flags") {
            test::awaitOnUiThread(CollectionsActions(on.db(), clock()).setDoNotContact(account(on), true, kActor));
        } else if (verb == u"reassigns") {
            test::awaitOnUiThread(
                CollectionsActions(on.db(), clock()).assign(account(on), kActor.uuid, kActor, kActor.name));
        } else if (verb == u"visits") {
            VisitInput visit;
            visit.fieldDisposition = QStringLiteral("found");
            visit.scheduledDate = now_;
            test::awaitOnUiThread(CollectionsActions(on.db(), clock()).scheduleVisit(account(on), kActor, visit));
        } else if (verb == u"sets") {
            test::awaitOnUiThread(CollectionsActions(on.db(), clock()).setStatus(account(on), words.at(2), kActor));
        } else if (verb == u"calls") {
            ActivityInput call{.type = ActivityType::kCall, .direction = QStringLiteral("out")};
            call.notes = std::optional<QString>(QStringLiteral("promised to pay Friday"));
            test::awaitOnUiThread(CollectionsActions(on.db(), clock()).logActivity(account(on), kActor, call));
        } else if (verb == u"arranges") {
            test::awaitOnUiThread(
                CollectionsPayments(on.db(), clock())
                    .recordArrangement(account(on), kActor, 50000, std::nullopt, std::nullopt, std::nullopt, false));
        } else {
            throw std::logic_error(qPrintable(QStringLiteral("unknown step: ") + step));
        }
    }

public:
    // The stored account on that PC.
    CollectionAccount stored(QChar letter) { return account(pc(letter)); }

    AccountView view(QChar letter)
    {
        SyncPc& on = pc(letter);
        const CollectionAccount stored = account(on);
        const QDateTime day = QDateTime::currentDateTime();
        const ReportSummary summary =
            test::awaitOnUiThread(CollectionsReports(on.db()).reportSummary(day.addDays(-2), day.addDays(2), kActor));
        return {!stored.deletedAt, stored.outstandingCents, stored.status, summary.collectedCents};
    }

    const QString& uuid() const { return uuid_; }
    QString hubLogPath() const { return hub_.logPath(); }
    int hubPush(const QByteArray& body) { return hub_.send("POST", QStringLiteral("/sync/push"), body).first; }
    QByteArray hubPull(const QString& device)
    {
        return hub_.send("GET", QStringLiteral("/sync/pull?since=0&device_id=%1").arg(device)).second;
    }
    void hubRestart() { hub_.restart(); }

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
    std::optional<SyncPc> c_;
    std::optional<SyncPc> d_;                                       // joins later
    std::vector<std::unique_ptr<test::StampedWriteCheck>> checks_;  // one per PC, in letter order
    QStringList stampFaults_;
    QString uuid_;
    qint64 createdAt_ = 0;
    QDateTime now_ = QDateTime::currentDateTime();
};

// Live records of an account's history whose account is removed or missing: records in no list.
int orphanedHistory(SyncPc& pc)
{
    int orphans = 0;
    for (const QString& table : kPortfolioTables.mid(1)) {
        orphans += pc.count(QStringLiteral("SELECT COUNT(*) FROM %1 AS h WHERE h.deleted_at IS NULL AND NOT EXISTS "
                                           "(SELECT 1 FROM collection_accounts AS a WHERE a.uuid = h.account_uuid "
                                           "AND a.deleted_at IS NULL)")
                                .arg(table));
    }
    return orphans;
}

// Removed rows of the portfolio that still hold something of the debtor: a name, a number, an
// address, an amount, a note or the imported row.
int removedRowsWithDetails(SyncPc& pc)
{
    return pc.count(QStringLiteral(
               "SELECT COUNT(*) FROM collection_accounts WHERE deleted_at IS NOT NULL AND (customer_name <> '' "
               "OR mobile IS NOT NULL OR account_no IS NOT NULL OR address IS NOT NULL OR raw_data IS NOT NULL "
               "OR outstanding_cents <> 0 OR balance_before_payments_cents IS NOT NULL OR last_payment_cents <> 0)")) +
           pc.count(QStringLiteral("SELECT COUNT(*) FROM collection_payments WHERE deleted_at IS NOT NULL AND "
                                   "(amount_cents <> 0 OR remarks IS NOT NULL OR agent_name IS NOT NULL)")) +
           pc.count(QStringLiteral("SELECT COUNT(*) FROM collection_activities WHERE deleted_at IS NOT NULL AND "
                                   "(remarks IS NOT NULL OR agent_name IS NOT NULL)"));
}

// Where two PCs' copies of a table differ first, by row and column; empty when they agree.
QString firstDifference(SyncPc& a, SyncPc& b, const QString& table)
{
    const auto rowsA = a.syncedContent(table);
    const auto rowsB = b.syncedContent(table);
    if (rowsA.size() != rowsB.size())
        return QStringLiteral("%1: %2 rows on A, %3 on B").arg(table).arg(rowsA.size()).arg(rowsB.size());
    QStringList columns;
    for (const ColumnDef* column : SyncTables::find(table)->columns()) {
        if (column->sqlName != QLatin1String("sync_status"))
            columns << column->sqlName;
    }
    for (size_t row = 0; row < rowsA.size(); ++row) {
        for (size_t column = 0; column < rowsA[row].size(); ++column) {
            if (rowsA[row][column] != rowsB[row][column])
                return QStringLiteral("%1.%2 of row %3").arg(table, columns.at(qsizetype(column))).arg(row);
        }
    }
    return {};
}

}  // namespace

class TestSyncMoneyTwoPcs : public QObject {
    Q_OBJECT

private slots:
    void theBalanceFollowsEveryPayment_data();
    void theBalanceFollowsEveryPayment();
    void aRemovalLeavesNothingOfTheDebtorBehind_data();
    void aRemovalLeavesNothingOfTheDebtorBehind();
    void aRemovalFromAnOlderPcIsBlankedWhereItApplies();
    void theHubHandsOutNoCopyARemovalReplaced_data();
    void theHubHandsOutNoCopyARemovalReplaced();
    void historyAndAccountsStayTogether_data();
    void historyAndAccountsStayTogether();
    void eachFieldKeepsItsLatestEdit_data();
    void eachFieldKeepsItsLatestEdit();
    void aRecordKeptPastARemovalReturnsInTheSameRound();
    void aCreditBalanceStaysWhatWasSet();
    void aBalanceFromAnOlderPcIsAppliedAsMeant();
    void aReplacedAccountTakesWhatIsRecordedMeanwhile_data();
    void aReplacedAccountTakesWhatIsRecordedMeanwhile();
    void anAccountBroughtBackEndsAlikeOnEveryPc_data();
    void anAccountBroughtBackEndsAlikeOnEveryPc();
    void aBalanceFromAnOlderPcCountsThePaymentsStampedBeforeIt_data();
    void aBalanceFromAnOlderPcCountsThePaymentsStampedBeforeIt();
    void statusesAndCountersAgree_data();
    void statusesAndCountersAgree();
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
        << QStringList{"A pays 100", "A syncs", "B syncs", "B pays 200", "B syncs", "A pays 300", "A syncs", "B syncs"}
        << AccountView{true, 40000, inProgress, 60000};
    QTest::newRow("two halves pay the account off")
        << QStringList{"A pays 500", "B pays 500", "B syncs", "A syncs", "B syncs"}
        << AccountView{true, 0, QStringLiteral("paid"), 100000};
    QTest::newRow("more than owed, on both") << QStringList{"A pays 800", "B pays 700", "A syncs", "B syncs", "A syncs"}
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
    // The file's figure is the balance before every payment: none is counted twice.
    QTest::newRow("the alignment applied again after payments on both PCs")
        << QStringList{"A pays 600", "B pays 600", "A syncs", "B syncs", "A syncs", "B remaps", "B syncs", "A syncs"}
        << AccountView{true, 0, QStringLiteral("paid"), 120000};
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
    for (const QString& table : kPortfolioTables) {
        const QString difference = firstDifference(office.pc(u'A'), office.pc(u'B'), table);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

void TestSyncMoneyTwoPcs::aRemovalLeavesNothingOfTheDebtorBehind_data()
{
    QTest::addColumn<QString>("removal");
    QTest::addColumn<QString>("passphrase");
    QTest::newRow("clear all") << QStringLiteral("B clears") << QString();
    QTest::newRow("replacing import") << QStringLiteral("B replaces") << QString();
    QTest::newRow("clear all, sealed") << QStringLiteral("B clears") << QStringLiteral("office passphrase");
    QTest::newRow("replacing import, sealed") << QStringLiteral("B replaces") << QStringLiteral("office passphrase");
}

// The account, its payment and its call went to the hub and both PCs; then B removes the
// portfolio. What stays of them, on either PC and on the hub, says nothing about the debtor.
void TestSyncMoneyTwoPcs::aRemovalLeavesNothingOfTheDebtorBehind()
{
    QFETCH(QString, removal);
    QFETCH(QString, passphrase);
    Office office(passphrase);
    for (const char* step : {"A pays 100", "A calls", "A syncs", "B syncs"})
        office.run(QString::fromLatin1(step));
    const int records = office.pc(u'A').count(QStringLiteral("SELECT (SELECT COUNT(*) FROM collection_accounts) + "
                                                             "(SELECT COUNT(*) FROM collection_payments) + "
                                                             "(SELECT COUNT(*) FROM collection_activities)"));
    QCOMPARE(records, 4);  // the account, the payment, its activity and the call

    for (const QString& step : {removal, QStringLiteral("B syncs"), QStringLiteral("A syncs")})
        office.run(step);
    for (const QChar pc : {u'A', u'B'}) {
        SyncPc& on = office.pc(pc);
        QCOMPARE(on.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE deleted_at IS NOT NULL")), 1);
        QCOMPARE(removedRowsWithDetails(on), 0);
        QCOMPARE(on.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE mobile = '%1'").arg(kMobile)),
                 0);
    }
    for (const QString& table : kPortfolioTables) {
        const QString difference = firstDifference(office.pc(u'A'), office.pc(u'B'), table);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The hub holds the removals and no earlier copy of the removed records.
    SqlConnection log(office.hubLogPath());
    const auto copies = log.select(QStringLiteral(
        "SELECT table_name, uuid, COUNT(*) AS n, SUM(json_extract(row, '$.deleted_at') IS NULL) AS live FROM changes "
        "WHERE table_name IN ('collection_accounts', 'collection_payments', 'collection_activities') "
        "GROUP BY table_name, uuid"));
    int removed = 0;
    for (const ResultRow& copy : copies) {
        if (*copy.integer(u"live") == 1 && *copy.integer(u"n") == 1)
            continue;  // the replacing import's new account
        QCOMPARE(*copy.integer(u"n"), qint64(1));
        QCOMPARE(*copy.integer(u"live"), qint64(0));
        ++removed;
    }
    QCOMPARE(removed, 4);
    QCOMPARE(*log.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM changes WHERE row LIKE ?"),
                              {QStringLiteral("%") + kMobile + QStringLiteral("%")})
                  ->integer(u"n"),
             qint64(0));
}

// A PC of an older version sends its removal with everything the row held; the PC that applies it
// keeps none of that.
void TestSyncMoneyTwoPcs::aRemovalFromAnOlderPcIsBlankedWhereItApplies()
{
    Office office;
    const qint64 later = QDateTime::currentSecsSinceEpoch() + 3600;
    const nlohmann::json removal{{"device_id", "older-pc"},
                                 {"changes",
                                  {{"collection_accounts",
                                    {{{"uuid", office.uuid().toStdString()},
                                      {"customer_name", kDebtor.toStdString()},
                                      {"mobile", kMobile.toStdString()},
                                      {"account_no", "ACC-7731"},
                                      {"outstanding_cents", 100000},
                                      {"updated_at", later},
                                      {"deleted_at", later}}}}}}};
    QCOMPARE(office.hubPush(QByteArray::fromStdString(removal.dump())), 200);
    office.run(QStringLiteral("A syncs"));

    SyncPc& a = office.pc(u'A');
    QCOMPARE(a.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE deleted_at IS NOT NULL")), 1);
    QCOMPARE(removedRowsWithDetails(a), 0);
}

void TestSyncMoneyTwoPcs::theHubHandsOutNoCopyARemovalReplaced_data()
{
    QTest::addColumn<bool>("restart");  // the hub stops between the record and its removal
    QTest::newRow("one run of the hub") << false;
    QTest::newRow("hub restarted between") << true;
}

// The hub drops the copies a removal replaced as the removal arrives, also copies it received
// before it was last started.
void TestSyncMoneyTwoPcs::theHubHandsOutNoCopyARemovalReplaced()
{
    QFETCH(bool, restart);
    Office office;
    const qint64 stamp = QDateTime::currentSecsSinceEpoch();
    const auto push = [&](const nlohmann::json& row) {
        const nlohmann::json body{{"device_id", "office-pc"}, {"changes", {{"collection_accounts", {row}}}}};
        return office.hubPush(QByteArray::fromStdString(body.dump()));
    };
    const std::string uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const std::string mobile = "09995550123";
    QCOMPARE(push({{"uuid", uuid}, {"mobile", mobile}, {"updated_at", stamp}, {"deleted_at", nullptr}}), 200);
    if (restart)
        office.hubRestart();
    QCOMPARE(push({{"uuid", uuid}, {"updated_at", stamp + 1}, {"deleted_at", stamp + 1}}), 200);

    SqlConnection log(office.hubLogPath());
    QCOMPARE(*log.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM changes WHERE uuid = ?"),
                              {QString::fromStdString(uuid)})
                  ->integer(u"n"),
             qint64(1));
    const QByteArray answer = office.hubPull(QStringLiteral("another-pc"));
    QVERIFY2(answer.contains(uuid.c_str()), answer.constData());
    QVERIFY2(!answer.contains(mobile.c_str()), answer.constData());
}

void TestSyncMoneyTwoPcs::historyAndAccountsStayTogether_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("live");             // the account, on both PCs
    QTest::addColumn<int>("payments");          // live ones, on both PCs
    QTest::addColumn<int>("activities");        // live ones, on both PCs
    QTest::addColumn<AccountView>("expected");  // as in theBalanceFollowsEveryPayment

    const QString inProgress = QStringLiteral("in_progress");
    QTest::newRow("a payment and a call on B, then Clear All on A")
        << QStringList{"B pays 300", "B calls", "A clears", "settle"} << false << 0 << 0
        << AccountView{false, 0, QString(), 0};
    QTest::newRow("B's records reach the hub first")
        << QStringList{"B pays 300", "B calls", "A clears", "B syncs", "settle"} << false << 0 << 0
        << AccountView{false, 0, QString(), 0};
    QTest::newRow("cleared on A, then called on B")
        << QStringList{"A pays 7", "A syncs", "B syncs", "A clears", "B calls", "settle"} << true << 1 << 2
        << AccountView{true, 99300, QStringLiteral("in_progress"), 700};
    QTest::newRow("cleared on A, then called on B, B first")
        << QStringList{"A pays 7", "A syncs", "B syncs", "A clears", "B calls", "B syncs", "settle"} << true << 1 << 2
        << AccountView{true, 99300, QStringLiteral("in_progress"), 700};
    QTest::newRow("cleared on A, then an arrangement on B")
        << QStringList{"A pays 7", "A syncs", "B syncs", "A clears", "B arranges", "settle"} << true << 1 << 1
        << AccountView{true, 99300, inProgress, 700};
    QTest::newRow("cleared on B, then paid on A")
        << QStringList{"A pays 100", "A syncs", "B syncs", "B clears", "A pays 200", "settle"} << true << 2 << 2
        << AccountView{true, 70000, inProgress, 30000};
}

void TestSyncMoneyTwoPcs::historyAndAccountsStayTogether()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, live);
    QFETCH(int, payments);
    QFETCH(int, activities);
    QFETCH(AccountView, expected);
    Office office;
    for (const QString& step : steps)
        office.run(step);

    for (const QChar pc : {u'A', u'B'}) {
        SyncPc& on = office.pc(pc);
        QCOMPARE(orphanedHistory(on), 0);
        QCOMPARE(on.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE deleted_at IS NULL")),
                 live ? 1 : 0);
        QCOMPARE(on.count(QStringLiteral("SELECT COUNT(*) FROM collection_payments WHERE deleted_at IS NULL")),
                 payments);
        QCOMPARE(on.count(QStringLiteral("SELECT COUNT(*) FROM collection_activities WHERE deleted_at IS NULL")),
                 activities);
        QCOMPARE(removedRowsWithDetails(on), 0);
        AccountView seen = office.view(pc);
        if (!expected.live) {
            seen.outstandingCents = 0;
            seen.status.clear();
        }
        QCOMPARE(seen, expected);
    }
    for (const QString& table : kPortfolioTables) {
        const QString difference = firstDifference(office.pc(u'A'), office.pc(u'B'), table);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

namespace {

// What the PCs show of the account once they have exchanged everything.
struct AccountFields {
    qint64 outstandingCents = 0;
    QString status;
    bool doNotContact = false;
    bool assigned = false;

    bool operator==(const AccountFields&) const = default;
};

QString describe(const AccountFields& fields)
{
    return QStringLiteral("outstanding %1, status %2, dnc %3, assigned %4")
        .arg(fields.outstandingCents)
        .arg(fields.status)
        .arg(fields.doNotContact)
        .arg(fields.assigned);
}

const QStringList kExchange{"A syncs", "B syncs", "A syncs", "B syncs"};

QStringList then(QStringList steps, const QStringList& more)
{
    return steps << more;
}

}  // namespace

void TestSyncMoneyTwoPcs::eachFieldKeepsItsLatestEdit_data()
{
    QTest::addColumn<int>("pcs");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<AccountFields>("expected");  // on every PC

    const QString fresh = QStringLiteral("new");
    const QString working = QStringLiteral("in_progress");
    const auto row = [](const char* name, int pcs, const QStringList& steps, const AccountFields& expected) {
        QTest::newRow(name) << pcs << steps << expected;
    };
    row("balance re-set, then a payment", 2, then({"B resets", "A pays 100"}, kExchange), {110000, working});
    row("payment, then a balance re-set", 2, then({"A pays 100", "B resets"}, kExchange), {110000, working});
    row("balance re-set, then a call", 2, then({"B resets", "A calls"}, kExchange), {120000, working});
    row("call, then a balance re-set", 2, then({"A calls", "B resets"}, kExchange), {120000, working});
    row("balance re-set, then an arrangement", 2, then({"B resets", "A arranges"}, kExchange), {120000, fresh});
    row("arrangement, then a balance re-set", 2, then({"A arranges", "B resets"}, kExchange), {120000, fresh});
    row("three PCs: payment, re-set, payment", 3, {"A pays 100", "B resets", "C pays 50", "settle"}, {105000, working});
    row("Do-Not-Contact, then a promise", 2, then({"B flags", "A promises"}, kExchange),
        {100000, QStringLiteral("ptp"), true});
    row("promise, then Do-Not-Contact", 2, then({"A promises", "B flags"}, kExchange),
        {100000, QStringLiteral("ptp"), true});
    row("Do-Not-Contact, then a payment", 2, then({"B flags", "A pays 100"}, kExchange), {90000, working, true});
    row("reassignment, then a field visit", 2, then({"B reassigns", "A visits"}, kExchange),
        {100000, fresh, false, true});
    // A payment moves the status whatever it was; a status set after it stays.
    row("status set, then a payment", 2, then({"B sets lost", "A pays 100"}, kExchange), {90000, working});
    row("payment, then a status set", 2, then({"A pays 100", "B sets lost"}, kExchange),
        {90000, QStringLiteral("lost")});
}

void TestSyncMoneyTwoPcs::eachFieldKeepsItsLatestEdit()
{
    QFETCH(int, pcs);
    QFETCH(QStringList, steps);
    QFETCH(AccountFields, expected);
    Office office({}, pcs);
    office.watchStamps();
    for (const QString& step : steps)
        office.run(step);
    QVERIFY2(office.stampFaults().isEmpty(), qPrintable(office.stampFaults().join(u'\n')));

    for (const QChar pc : office.letters()) {
        const CollectionAccount stored = office.stored(pc);
        const AccountFields seen{stored.outstandingCents, stored.status, stored.doNotContact,
                                 stored.assignedTo.has_value()};
        QVERIFY2(seen == expected,
                 qPrintable(QStringLiteral("on %1: %2; expected %3").arg(pc).arg(describe(seen), describe(expected))));
    }
    for (const QString& table : kPortfolioTables) {
        const QString difference = firstDifference(office.pc(u'A'), office.pc(u'B'), table);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

// Clear All on B while C records a payment: C keeps the account's earlier payment too and sends it
// again in the same synchronisation, so one more round brings everything to every PC.
void TestSyncMoneyTwoPcs::aRecordKeptPastARemovalReturnsInTheSameRound()
{
    Office office({}, 3);
    for (const char* step : {"A pays 100", "settle", "B clears", "C pays 50"})
        office.run(QString::fromLatin1(step));
    for (int round = 0; round < 2; ++round) {
        for (const QChar pc : office.letters())
            office.run(QString(pc) + QStringLiteral(" syncs"));
    }
    for (const QChar pc : office.letters()) {
        SyncPc& on = office.pc(pc);
        QCOMPARE(on.count(QStringLiteral("SELECT COUNT(*) FROM collection_payments WHERE deleted_at IS NULL")), 2);
        QCOMPARE(office.view(pc), (AccountView{true, 85000, QStringLiteral("in_progress"), 15000}));
    }
}

// An imported negative balance (the debtor is owed money) reaches the other PC as it is.
void TestSyncMoneyTwoPcs::aCreditBalanceStaysWhatWasSet()
{
    Office office({}, 2, "-250.00");
    for (const QString& step : kExchange)
        office.run(step);
    for (const QChar pc : office.letters())
        QCOMPARE(office.stored(pc).outstandingCents, qint64(-25000));
}

// A PC of the previous version knows no balance before payments: the balance it sends is what it
// means the account to owe, its payments already taken off.
void TestSyncMoneyTwoPcs::aBalanceFromAnOlderPcIsAppliedAsMeant()
{
    Office office;
    for (const char* step : {"A pays 100", "A syncs", "B syncs"})
        office.run(QString::fromLatin1(step));
    const qint64 later = QDateTime::currentSecsSinceEpoch() + 3600;
    const nlohmann::json edit{{"device_id", "older-pc"},
                              {"changes",
                               {{"collection_accounts",
                                 {{{"uuid", office.uuid().toStdString()},
                                   {"customer_name", kDebtor.toStdString()},
                                   {"outstanding_cents", 50000},
                                   {"status", "in_progress"},
                                   {"updated_at", later},
                                   {"deleted_at", nullptr}}}}}}};
    QCOMPARE(office.hubPush(QByteArray::fromStdString(edit.dump())), 200);
    for (const QString& step : kExchange)
        office.run(step);
    for (const QChar pc : office.letters())
        QCOMPARE(office.stored(pc).outstandingCents, qint64(50000));
    office.run(QStringLiteral("B pays 100"));
    office.run(QStringLiteral("B syncs"));
    office.run(QStringLiteral("A syncs"));
    for (const QChar pc : office.letters())
        QCOMPARE(office.stored(pc).outstandingCents, qint64(40000));
}

void TestSyncMoneyTwoPcs::aReplacedAccountTakesWhatIsRecordedMeanwhile_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("pcs");
    QTest::addColumn<int>("payments");  // live ones, on every PC
    QTest::addColumn<AccountView>("expected");

    const QString inProgress = QStringLiteral("in_progress");
    QTest::newRow("renewed on B, paid on A a second later")
        << QStringList{"B renews", "A pays 100", "settle"} << 2 << 1 << AccountView{true, 70000, inProgress, 10000};
    QTest::newRow("renewed on B, paid on A, B syncs first")
        << QStringList{"B renews", "A pays 100", "B syncs", "A syncs", "settle"} << 2 << 1
        << AccountView{true, 70000, inProgress, 10000};
    QTest::newRow("paid before the renewal goes with it; paid after stays")
        << QStringList{"A pays 100", "A syncs", "B syncs", "B renews", "A pays 50", "settle"} << 2 << 1
        << AccountView{true, 75000, inProgress, 5000};
    QTest::newRow("three PCs: renewed on B, paid on A, called on C")
        << QStringList{"B renews", "A pays 100", "C calls", "C syncs", "A syncs", "settle"} << 3 << 1
        << AccountView{true, 70000, inProgress, 10000};
    // Paid on A a second before the renewal on B, which had not heard of it: the payment is history
    // from before the import, whichever PC meets the two first.
    const AccountView renewed{true, 80000, QStringLiteral("new"), 0};
    QTest::newRow("paid on A, then renewed on B; A syncs first")
        << QStringList{"A pays 300", "B renews", "A syncs", "B syncs", "settle"} << 2 << 0 << renewed;
    QTest::newRow("paid on A, then renewed on B; B syncs first")
        << QStringList{"A pays 300", "B renews", "B syncs", "A syncs", "settle"} << 2 << 0 << renewed;
    QTest::newRow("three PCs: C holds A's payment when the renewal arrives")
        << QStringList{"A pays 300", "A syncs", "C syncs", "B renews", "B syncs", "C syncs", "A syncs", "settle"} << 3
        << 0 << renewed;
}

// B imports the client's list again with "Replace existing accounts"; a second later A, not yet
// synced, records on the account. Every PC ends with the one account, made anew with the list's
// figure, holding what was recorded after the import and nothing from before it.
void TestSyncMoneyTwoPcs::aReplacedAccountTakesWhatIsRecordedMeanwhile()
{
    QFETCH(QStringList, steps);
    QFETCH(int, pcs);
    QFETCH(int, payments);
    QFETCH(AccountView, expected);
    Office office({}, pcs);
    for (const QString& step : steps)
        office.run(step);

    for (const QChar letter : office.letters()) {
        SyncPc& on = office.pc(letter);
        QCOMPARE(on.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE deleted_at IS NULL")), 1);
        QCOMPARE(on.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts")), 1);
        QCOMPARE(on.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE account_no = 'ACC-7731'")), 1);
        QCOMPARE(on.count(QStringLiteral("SELECT COUNT(*) FROM collection_payments WHERE deleted_at IS NULL")),
                 payments);
        QCOMPARE(office.view(letter), expected);
    }
    const QString first = office.letters().left(1);
    for (const QChar letter : office.letters().mid(1)) {
        for (const QString& table : kPortfolioTables) {
            const QString difference = firstDifference(office.pc(first.at(0)), office.pc(letter), table);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
    }
}

void TestSyncMoneyTwoPcs::anAccountBroughtBackEndsAlikeOnEveryPc_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("doNotContact");  // on every PC, the one that joins last included

    // C sets Do-Not-Contact and only A hears of it; A removes the portfolio, and a second later B,
    // not yet synced, records a payment, which brings the account back.
    const QStringList flagged{"C flags", "C syncs", "A syncs"};
    QTest::newRow("Clear All; B, A, C, A, B sync")
        << then(flagged, {"A clears", "B pays 300", "B syncs", "A syncs", "C syncs", "A syncs", "B syncs"}) << true;
    QTest::newRow("Clear All; B, A, C sync")
        << then(flagged, {"A clears", "B pays 300", "B syncs", "A syncs", "C syncs"}) << true;
    QTest::newRow("replacing import; B, A, C, A, B sync")
        << then(flagged, {"A replaces", "B pays 300", "B syncs", "A syncs", "C syncs", "A syncs", "B syncs"}) << true;
    // The removal reaches the hub before any PC merged the flag into a later copy: the flag goes
    // with it, on every PC.
    QTest::newRow("Clear All; A, B, A, B, C sync")
        << then(flagged, {"A clears", "B pays 300", "A syncs", "B syncs", "A syncs", "B syncs", "C syncs"}) << false;
}

// Every PC shows the same account once each has synchronised, and a PC that joins afterwards
// too: the hub holds the office's merged row, not only the copies a removal left it.
void TestSyncMoneyTwoPcs::anAccountBroughtBackEndsAlikeOnEveryPc()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, doNotContact);
    Office office({}, 3);
    for (const QString& step : steps)
        office.run(step);
    office.run(QStringLiteral("D joins"));

    const AccountView paid{true, 70000, QStringLiteral("in_progress"), 30000};
    for (const QChar pc : office.letters()) {
        QVERIFY2(office.stored(pc).doNotContact == doNotContact, qPrintable(QStringLiteral("on %1").arg(pc)));
        QCOMPARE(office.view(pc), paid);
    }
    office.run(QStringLiteral("settle"));
    for (const QChar pc : office.letters().mid(1)) {
        QCOMPARE(office.stored(pc).doNotContact, doNotContact);
        for (const QString& table : kPortfolioTables) {
            const QString difference = firstDifference(office.pc(u'A'), office.pc(pc), table);
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("A and %1: %2").arg(pc).arg(difference)));
        }
    }
}

void TestSyncMoneyTwoPcs::aBalanceFromAnOlderPcCountsThePaymentsStampedBeforeIt_data()
{
    QTest::addColumn<QStringList>("syncs");
    QTest::newRow("A first") << QStringList{"A syncs", "B syncs", "C syncs"};
    QTest::newRow("B first") << QStringList{"B syncs", "A syncs", "C syncs"};
    QTest::newRow("C, B, then A") << QStringList{"C syncs", "B syncs", "A syncs"};
}

// A records ₱300 and does not sync; a second later a PC of the previous version sends the account
// owing ₱650. That figure has every payment stamped before it taken off, A's included, whichever
// PC meets the two in whichever order; a payment made afterwards comes off it.
void TestSyncMoneyTwoPcs::aBalanceFromAnOlderPcCountsThePaymentsStampedBeforeIt()
{
    QFETCH(QStringList, syncs);
    Office office({}, 3);
    for (const QString& step : QStringList{"A pays 300", "older owes 650"} + syncs)
        office.run(step);
    office.run(QStringLiteral("settle"));
    for (const QChar pc : office.letters())
        QCOMPARE(office.view(pc), (AccountView{true, 65000, QStringLiteral("in_progress"), 30000}));

    for (const char* step : {"B pays 100", "settle"})
        office.run(QString::fromLatin1(step));
    for (const QChar pc : office.letters())
        QCOMPARE(office.view(pc), (AccountView{true, 55000, QStringLiteral("in_progress"), 40000}));
}

namespace {

// What every PC shows of the account's work once they have exchanged everything: its status and
// balance, its attempt count and the numbers its live calls carry, in the order they happened.
struct WorkFields {
    QString status;
    qint64 outstandingCents = 0;
    qint64 attempts = 0;
    QString attemptNumbers;

    bool operator==(const WorkFields&) const = default;
};

QString describe(const WorkFields& fields)
{
    return QStringLiteral("status %1, outstanding %2, attempts %3, numbers [%4]")
        .arg(fields.status)
        .arg(fields.outstandingCents)
        .arg(fields.attempts)
        .arg(fields.attemptNumbers);
}

}  // namespace

void TestSyncMoneyTwoPcs::statusesAndCountersAgree_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<WorkFields>("expected");  // on each of three PCs

    const QString working = QStringLiteral("in_progress");
    const QString lost = QStringLiteral("lost");
    // A first call works the status out from "new"; a status someone set outranks it, whichever
    // came first and whichever PC syncs first.
    QTest::newRow("written off, then a first call elsewhere, the caller syncing first")
        << QStringList{"time passes", "B sets lost", "A calls", "A syncs", "B syncs", "settle"}
        << WorkFields{lost, 100000, 1, "1"};
    QTest::newRow("written off, then a first call elsewhere, the other syncing first")
        << QStringList{"time passes", "B sets lost", "A calls", "B syncs", "A syncs", "settle"}
        << WorkFields{lost, 100000, 1, "1"};
    // "endorsed" would lose a tie with "in_progress": only the stamps decide here.
    QTest::newRow("endorsed, then a first call elsewhere")
        << QStringList{"time passes", "B sets endorsed", "A calls", "settle"}
        << WorkFields{QStringLiteral("endorsed"), 100000, 1, "1"};
    QTest::newRow("written off a second after the account was made, then a first call elsewhere")
        << QStringList{"B sets lost", "A calls", "settle"} << WorkFields{lost, 100000, 1, "1"};
    QTest::newRow("a first call, then written off elsewhere")
        << QStringList{"A calls", "B sets lost", "settle"} << WorkFields{lost, 100000, 1, "1"};
    QTest::newRow("a first call, nothing set")
        << QStringList{"A calls", "settle"} << WorkFields{working, 100000, 1, "1"};
    // Attempts are the calls on record, whichever PC logged them.
    QTest::newRow("calls on two PCs a second apart")
        << QStringList{"A calls", "B calls", "settle"} << WorkFields{working, 100000, 2, "1,2"};
    QTest::newRow("calls on three PCs, one before syncing")
        << QStringList{"A calls", "A syncs", "B calls", "C calls", "settle", "B calls", "settle"}
        << WorkFields{working, 100000, 4, "1,2,3,4"};
    // A balance read again takes the status with it, with its own stamp.
    QTest::newRow("paid in full, then the balance read again larger")
        << QStringList{"A pays 1000", "A syncs", "B syncs", "B resets", "settle"} << WorkFields{working, 20000, 0, ""};
    QTest::newRow("paid in full while the balance is read again larger")
        << QStringList{"A pays 1000", "B resets", "settle"} << WorkFields{working, 20000, 0, ""};
    // Set by hand after the balance changed, on a PC that had not heard of it: it stays.
    QTest::newRow("the balance read again larger, then paid set elsewhere")
        << QStringList{"A pays 1000", "settle", "B resets", "C sets lost", "C sets paid", "settle"}
        << WorkFields{QStringLiteral("paid"), 20000, 0, ""};
}

void TestSyncMoneyTwoPcs::statusesAndCountersAgree()
{
    QFETCH(QStringList, steps);
    QFETCH(WorkFields, expected);
    Office office({}, 3);
    office.watchStamps();
    for (const QString& step : steps)
        office.run(step);

    for (const QChar pc : office.letters()) {
        const CollectionAccount stored = office.stored(pc);
        const QString numbers = office.pc(pc).temp().run([](SqlConnection& c) {
            QStringList found;
            c.scanRows(QStringLiteral("SELECT attempt_no FROM collection_activities WHERE type = 'call' "
                                      "AND deleted_at IS NULL ORDER BY occurred_at, uuid"),
                       {}, [&found](const RowView& row) { found << QString::number(row.integer(0)); });
            return found.join(u',');
        });
        const WorkFields seen{stored.status, stored.outstandingCents, stored.attempts, numbers};
        QVERIFY2(seen == expected,
                 qPrintable(QStringLiteral("on %1: %2; expected %3").arg(pc).arg(describe(seen), describe(expected))));
    }
    for (const QChar other : {u'B', u'C'}) {
        for (const QString& table : kPortfolioTables) {
            const QString difference = firstDifference(office.pc(u'A'), office.pc(other), table);
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("A and %1: %2").arg(other).arg(difference)));
        }
    }
    QVERIFY2(office.stampFaults().isEmpty(), qPrintable(office.stampFaults().join(u'\n')));
}

QTEST_MAIN(TestSyncMoneyTwoPcs)
#include "tst_sync_money_two_pcs.moc"
