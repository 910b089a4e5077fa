/*
 * Qt Test suite that checks CollectionsBulk against a throwaway database for four bulk jobs:
 * exporting a tokenized calling list for a dialer, importing the dialer's results back as calls,
 * dealing accounts out to users by balance, and soft-deleting every account with its history. Each
 * test builds a Fixture, which owns a TempDatabase and a CollectionsBulk whose clock always
 * returns kNow. The test seeds rows through the Fixture's helpers, awaits the job's QFuture, then
 * reads the tables directly to compare stored rows, audit lines, schema objects and logged SQL
 * statements. Seeded accounts are stamped kStale and marked synced, so any write the job makes
 * shows up as a kNow stamp or a pending sync status. Failures are checked both by the message that
 * await rethrows and by row counts that prove nothing was kept.
 */
#include "data/database/account_search_index.h"
#include "data/database/activity_day_figures.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/collections_bulk.h"
#include "data/xlsx_reader/date_parsing.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/sql_statement_log.h"
#include "support/temp_database.h"
#include "support/user_rows.h"
#include "tables/client_assignments_table.h"
#include "tables/clients_table.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"
#include "tables/collection_payments_table.h"
#include "tables/field_visits_table.h"
#include "tables/message_templates_table.h"
#include "tables/payment_arrangements_table.h"
#include "tables/roles_table.h"
#include "tables/skiptrace_logs_table.h"
#include "tables/users_table.h"

#include <QTest>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <map>

using namespace virav;
using test::await;

// These declarations let QTest data columns and QFETCH carry an optional amount and an
// AccountsQuery by value.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(virav::AccountsQuery)

namespace {

// The only time the job's clock ever reports, so a stamp equal to it was written by the job under
// test.
const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 0, 0));
// An older time seeded into rows, so an untouched row still shows it after the job; it is also the
// deletion stamp of soft-deleted rows and users.
const QDateTime kStale(QDate(2026, 1, 2), QTime(8, 0, 0));
// Both the uuid and the name are dereferenced with * throughout, so both must stay set; the
// Fixture stores this actor as a super_admin.
const Actor kActor{QStringLiteral("actor-uuid"), QStringLiteral("Ana Actor")};
// Sync status texts the tests compare with: accounts are seeded as synced, and the tests expect a
// job's writes to leave them pending.
const QString kPending = QStringLiteral("pending");
const QString kSynced = QStringLiteral("synced");

using Tweak = std::function<void(CollectionAccountsCompanion&)>;

// Builds one expected audit trail line as six '|'-joined fields: action, entity, a dash, actor
// uuid, actor name, details. Tests that want only the details take section 5 of such a line.
QString auditLine(const QString& action, const QString& entity, const QString& details)
{
    return QStringList{action, entity, QStringLiteral("-"), *kActor.uuid, *kActor.name, details}.join(QLatin1Char('|'));
}

// The message of the failure the job reported, or "no failure".
template <class T>
QString failureOf(QFuture<T> future)
{
    // await rethrows the job's failure, as the QVERIFY_THROWS_EXCEPTION in
    // refusesAnActorWhoMayNotAssign shows, so a failed job lands in the catch. Only std::exception
    // and its subclasses are caught here.
    try {
        await(future);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    // A fixed text instead of an empty one, so that comparing a job that unexpectedly succeeded
    // with the expected message fails with a readable difference.
    return QStringLiteral("no failure");
}

// The smallest tweak that gives an account a phone line, and so a place in the calling list.
Tweak mobile(const QString& number)
{
    return [number](CollectionAccountsCompanion& row) { row.mobile = std::optional<QString>(number); };
}

// The usual distribution targets, in this order. The Fixture stores both as agents. Dealing
// follows the list order, so Alice takes the first account and every second one after it.
const std::vector<DistributionTarget> kAliceAndBob{{QStringLiteral("Alice"), QStringLiteral("u-alice")},
                                                   {QStringLiteral("Bob"), QStringLiteral("u-bob")}};

// The state of a single test: a fresh database, the job object on it, and readers that query the
// tables directly rather than going through CollectionsBulk.
struct Fixture {
    // Declared before bulk because bulk's initializer calls temp.db(); members are built in
    // declaration order.
    test::TempDatabase temp;
    // Every stamp and every occurredAt the job writes comes from this lambda, so all of them equal
    // kNow.
    CollectionsBulk bulk{temp.db(), [] { return kNow; }};

    // The actor is a stored super administrator: every bulk operation checks who acts. The
    // distribution targets are stored users, as only they may hold accounts.
    Fixture()
    {
        // Stored before any test runs, because each bulk job looks up the acting user's stored
        // role; the two targets follow, since distribution refuses users who are not stored.
        addUser(*kActor.uuid, *kActor.name, QStringLiteral("super_admin"));
        for (const DistributionTarget& target : kAliceAndBob)
            addUser(target.uuid, target.name, QStringLiteral("agent"));
    }

    // The actor a scope case names: the stored super administrator, or a user of the role with these
    // clients.
    Actor actorWith(const QString& role, const QList<qint64>& clients)
    {
        // The super administrator is already stored by the constructor, so it is returned as is,
        // with no second user row.
        if (role == QStringLiteral("super_admin"))
            return kActor;
        // Every other role gets the same uuid, u-scoped. The scope tests also use that uuid as
        // assignedTo for the account dealt to the actor.
        const Actor actor{QStringLiteral("u-scoped"), QStringLiteral("Sam Scoped")};
        addUser(*actor.uuid, *actor.name, role);
        // The client ids pass through a std::set, so a duplicate id in the data row is stored
        // once.
        test::assignClients(temp.db(), *actor.uuid, std::set<qint64>(clients.begin(), clients.end()));
        return actor;
    }

    void addUser(const QString& uuid, const QString& name, const QString& role, bool deleted = false)
    {
        auto row = test::userRow(uuid, name, role);
        // A deleted user is a stored row with a deletion stamp, not a missing row;
        // refusesAnActorWhoMayNotAssign relies on the difference.
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(kStale);
        test::insertRow(temp, row);
    }

    // A live account, stored as last synchronised long ago so a test sees exactly what a write stamps.
    qint64 addAccount(const QString& name, qint64 cents, const Tweak& tweak = {})
    {
        // Starts from the shared account row and returns the new row id, which account(id) reads
        // back later.
        auto row = test::accountRow(name);
        row.outstandingCents = cents;
        // Stale stamp and synced status, so a job that writes the row changes at least one of
        // them.
        row.updatedAt = kStale;
        row.syncStatus = kSynced;
        // The tweak runs last, so it can override any default set above, including status, token,
        // stamps or deletion.
        if (tweak)
            tweak(row);
        return test::insertRow(temp, row);
    }

    CollectionAccount account(qint64 id)
    {
        // The optional result is dereferenced without a check, so the id must name a stored row.
        // The query has no deleted_at filter, so soft-deleted rows are read too.
        return *temp.run([id](SqlConnection& c) {
            return c.selectRow<CollectionAccount>(QStringLiteral("SELECT * FROM collection_accounts WHERE id = ?"),
                                                  {id});
        });
    }

    std::vector<CollectionAccount> accounts() { return test::allRows<CollectionAccount>(temp); }

    std::vector<CollectionActivity> activities() { return test::allRows<CollectionActivity>(temp); }

    // Rows in one of the tables named here in the test.
    qint64 rowCount(const char* table)
    {
        // The table name is pasted into the SQL text, which is why only names written in this file
        // are passed in.
        const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1String(table);
        return temp.run([sql](SqlConnection& c) { return c.selectFirst(sql)->integer(u"n").value_or(0); });
    }

    // Rows of the table that meet the condition (both named here in the test).
    qint64 rowCount(const char* table, const char* condition)
    {
        // Both the table and the condition are pasted verbatim; callers that build conditions from
        // numbers pass them through qPrintable.
        const QString sql =
            QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2").arg(QLatin1String(table), QLatin1String(condition));
        return temp.run([sql](SqlConnection& c) { return c.selectFirst(sql)->integer(u"n").value_or(0); });
    }

    QStringList audit() { return test::auditTrail(temp.db()); }

    // Audit inserts of this action fail from now on, as a full disk would.
    void refuseAudit(const QString& action) { test::refuseAuditEntries(temp.db(), action); }

    // Every index and trigger as its statement made it, by name: the order in which they were made
    // does not matter.
    QStringList indexesAndTriggers()
    {
        // Rows come as "type|name|sql", sorted by name so that the order of creation cannot change
        // the list. sql IS NOT NULL skips the indexes SQLite makes for constraints, which have no
        // statement.
        return temp.run([](SqlConnection& c) {
            QStringList objects;
            for (const ResultRow& row :
                 c.select(QStringLiteral("SELECT type || '|' || name || '|' || sql AS object FROM sqlite_master"
                                         " WHERE type IN ('index', 'trigger') AND sql IS NOT NULL ORDER BY name")))
                objects << row.text(u"object").value_or(QString());
            return objects;
        });
    }
};

// The masked names of a calling list's lines, in line order (third field; test names have no quotes).
QStringList maskedNames(const QString& csv)
{
    QStringList names;
    const QStringList lines = csv.split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i)
        names << lines[i].split(QLatin1Char(',')).value(2);
    return names;
}

// Customer names of the accounts that hold a dialer token.
QStringList tokenHolders(const std::vector<CollectionAccount>& accounts)
{
    // Names come in the order f.accounts() returns the rows; callers compare only counts or whole
    // lists built from the same order.
    QStringList names;
    for (const CollectionAccount& account : accounts) {
        if (account.token)
            names << account.customerName;
    }
    return names;
}

QString resultText(const DistributionResult& result)
{
    // Renders each share as "uuid/name=count", space separated; for example Alice with 3 and Bob
    // with 2 gives "u-alice/Alice=3 u-bob/Bob=2".
    QStringList parts;
    for (const DistributionShare& share : result)
        parts << QStringLiteral("%1/%2=%3").arg(share.uuid, share.name).arg(share.count);
    return parts.join(QLatin1Char(' '));
}

}  // namespace

// The private slots are QTest cases. Each slot ending in _data feeds rows to the slot of the same
// name without that suffix, which reads them back with QFETCH.
class TestCollectionsBulk : public QObject {
    Q_OBJECT

private slots:
    void exportWritesTheExactCsv();
    void secondExportRepeatsTokensWithoutWriting();
    void exportKeepsToTheScope_data();
    void exportKeepsToTheScope();
    void exportTakesTheFiveThousandHighest();
    void exportGuardsTextsAgainstFormulas();
    void exportedListImportsBackOntoItsAccounts();

    void importLogsACallPerRow();
    void importPromisedAmount_data();
    void importPromisedAmount();
    void importSkipsRowsWithoutAKnownToken();
    void importRowsSeeEarlierRows();
    void importWithoutRowsOrTokenColumn_data();
    void importWithoutRowsOrTokenColumn();
    void importIsAllOrNothing();
    void importSkipsTokensOutsideTheScope_data();
    void importSkipsTokensOutsideTheScope();

    void distributionDealsByBalance();
    void distributionToMoreTargetsThanAccounts();
    void distributionFilterAndScope_data();
    void distributionFilterAndScope();
    void distributionWithNothingToDeal();
    void distributionRefusesATargetWhoMayNotHoldAccounts_data();
    void distributionRefusesATargetWhoMayNotHoldAccounts();
    void distributionTargetListedTwiceCountsOnce();
    void distributionUpdatesInChunks();
    void distributionRollsBackOnFailure();
    void distributionKeepsDayFiguresIndexesAndTriggers_data();
    void distributionKeepsDayFiguresIndexesAndTriggers();

    void clearRemovesEveryAccountWithItsHistory();
    void clearLeavesIndexesAndTriggersAsTheyWere();
    void clearRollsBackOnFailure_data();
    void clearRollsBackOnFailure();
    void storedAccountCountIsWhatClearingRemoves();

    void refusesAnActorWhoMayNotAssign_data();
    void refusesAnActorWhoMayNotAssign();
};

// ---- calling-list export

void TestCollectionsBulk::exportWritesTheExactCsv()
{
    // A fresh database per test, so ids, tokens and audit lines start from nothing.
    Fixture f;
    const qint64 noPhone = f.addAccount(QStringLiteral("Ana Cruz"), 5'000'000);  // highest: token, no line
    // The mobile holds a comma and the phone holds double quotes, so the expected phones field is
    // quoted, its inner quotes are doubled, and the two numbers are joined with ';'. The double
    // space in the name does not show in the mask M*** S***.
    const qint64 maria = f.addAccount(QStringLiteral("maria  santos"), 1'000'000, [](CollectionAccountsCompanion& r) {
        r.mobile = std::optional<QString>(QStringLiteral("0917,1"));
        r.phone = std::optional<QString>(QStringLiteral("02 \"8\""));
        r.agingDays = 95;
        r.dpdBucket = QStringLiteral("90");
    });
    // Balances are in cents. maria's 1,000,000 (10,000.00) falls in the 10k-50k band, while jose's
    // 999,999 (9,999.99) stays in <10k. An account with no aging shows 0 days and the dpd
    // "current".
    const qint64 jose = f.addAccount(QStringLiteral("jose"), 999'999, mobile(QStringLiteral("0918")));
    // Equal balances: the later row first.
    const qint64 tieA = f.addAccount(QStringLiteral("tie a"), 500, [](CollectionAccountsCompanion& r) {
        r.otherNumber = std::optional<QString>(QStringLiteral("0919"));
        r.status = QStringLiteral("in_progress");
    });
    // tieA and tieB hold the same 500 balance; tieB was inserted later and comes first. They show
    // that in_progress and ptp accounts stay callable, and that the other and home numbers feed
    // the phones field.
    const qint64 tieB = f.addAccount(QStringLiteral("tie b"), 500, [](CollectionAccountsCompanion& r) {
        r.homeNumber = std::optional<QString>(QStringLiteral("044"));
        r.status = QStringLiteral("ptp");
    });
    // Not callable, whatever their balance.
    for (const char* status : {"paid", "lost", "endorsed"})
        f.addAccount(QString::fromLatin1(status), 9'000'000, [status](CollectionAccountsCompanion& r) {
            // Each of these statuses keeps the account off the list, and without a token, even
            // with the highest balance and a mobile.
            r.status = QString::fromLatin1(status);
            r.mobile = std::optional<QString>(QStringLiteral("0917"));
        });
    // The do-not-contact flag excludes an account the same way a status does.
    f.addAccount(QStringLiteral("dnc"), 9'000'000, [](CollectionAccountsCompanion& r) {
        r.doNotContact = true;
        r.mobile = std::optional<QString>(QStringLiteral("0917"));
    });
    // A soft-deleted account is neither exported nor tokenized.
    f.addAccount(QStringLiteral("deleted"), 9'000'000, [](CollectionAccountsCompanion& r) {
        r.deletedAt = std::optional<QDateTime>(kStale);
        r.mobile = std::optional<QString>(QStringLiteral("0917"));
    });

    // Accounts are dealt into the list by descending balance; Ana Cruz leads that order but has no
    // phone, so maria's line carries priority 1.
    const CallingList list = await(f.bulk.exportCallingList(kActor));

    // The export stores the tokens, so each expected line reads its token back from the account; a
    // missing token shows up as the placeholder in the comparison.
    const auto token = [&f](qint64 id) { return f.account(id).token.value_or(QStringLiteral("<no token>")); };
    const QString expected = QStringLiteral("token,phones,masked_name,amount_band,past_due_days,dpd,priority\n") +
                             token(maria) + QStringLiteral(",\"0917,1;02 \"\"8\"\"\",M*** S***,10k-50k,95,90,1\n") +
                             token(jose) + QStringLiteral(",0918,J***,<10k,0,current,2\n") + token(tieB) +
                             QStringLiteral(",044,T*** B***,<10k,0,current,3\n") + token(tieA) +
                             QStringLiteral(",0919,T*** A***,<10k,0,current,4");
    QCOMPARE(list.csv, expected);
    // The count is the number of lines written, 4, not the 5 tokens handed out.
    QCOMPARE(list.count, qint64(4));

    // Ana Cruz holds a token although she has no line, while the five excluded accounts hold none.
    // The names follow insert order here.
    QCOMPARE(tokenHolders(f.accounts()),
             (QStringList{QStringLiteral("Ana Cruz"), QStringLiteral("maria  santos"), QStringLiteral("jose"),
                          QStringLiteral("tie a"), QStringLiteral("tie b")}));
    QSet<QString> tokens;
    for (const qint64 id : {noPhone, maria, jose, tieA, tieB}) {
        const CollectionAccount account = f.account(id);
        // Each token must parse as a random (version 4) UUID.
        QCOMPARE(QUuid(*account.token).version(), QUuid::Random);
        tokens.insert(*account.token);
        // Handing out a token is not an account change.
        QCOMPARE(account.updatedAt, kStale);
        QCOMPARE(account.syncStatus, kSynced);
    }
    // All five tokens are distinct.
    QCOMPARE(tokens.size(), 5);
    // A single audit line with the entity "system"; its details count the 4 lines written, not the
    // tokens issued.
    QCOMPARE(f.audit(), QStringList{auditLine(QStringLiteral("export_calling_list"), QStringLiteral("system"),
                                              QStringLiteral("Exported 4 tokenized calling records."))});
}

void TestCollectionsBulk::secondExportRepeatsTokensWithoutWriting()
{
    Fixture f;
    // This account already holds a token, which the export must reuse instead of issuing a new
    // one.
    f.addAccount(QStringLiteral("kept"), 300, [](CollectionAccountsCompanion& r) {
        r.token = std::optional<QString>(QStringLiteral("tok-from-before"));
        r.mobile = std::optional<QString>(QStringLiteral("0917"));
    });
    f.addAccount(QStringLiteral("new"), 200, mobile(QStringLiteral("0918")));
    // No phone, so never on the list.
    f.addAccount(QStringLiteral("silent"), 100);

    const CallingList first = await(f.bulk.exportCallingList(kActor));
    // The leading newline anchors the match at the start of a data line; K*** is the mask of
    // "kept".
    QVERIFY(first.csv.contains(QStringLiteral("\ntok-from-before,0917,K***,")));
    const auto stored = f.accounts();

    // The log records statements from here on only, so the first export's token UPDATEs do not
    // count.
    test::SqlStatementLog log(f.temp.db());
    const CallingList second = await(f.bulk.exportCallingList(kActor));
    // The second export repeats the first one exactly, tokens included, because every callable
    // account already holds one.
    QCOMPARE(second, first);
    QCOMPARE(log.count(u"UPDATE"), 0);
    QCOMPARE(f.accounts(), stored);
    // Each export writes its own audit line, even the one that changed nothing.
    QCOMPARE(f.audit().size(), 2);
}

void TestCollectionsBulk::exportKeepsToTheScope_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QList<qint64>>("clients");
    QTest::addColumn<QString>("expected");  // masked names in line order

    // The five accounts A to E seeded by the test below. Super admin sees them all; delta, with no
    // client, is seen only by super admin.
    QTest::newRow("super admin") << QStringLiteral("super_admin") << QList<qint64>{}
                                 << QStringLiteral("A*** B*** C*** D*** E***");
    // Client 1 holds alpha and bravo; echo comes from being dealt to the actor, although it
    // belongs to client 2.
    QTest::newRow("supervisor of client 1")
        << QStringLiteral("supervisor") << QList<qint64>{1} << QStringLiteral("A*** B*** E***");
    // Adding client 2 brings in charlie; delta, which has no client, stays out.
    QTest::newRow("admin of clients 1 and 2")
        << QStringLiteral("admin") << QList<qint64>{1, 2} << QStringLiteral("A*** B*** C*** E***");
    // With no clients, only the account dealt to the actor remains.
    QTest::newRow("supervisor without clients")
        << QStringLiteral("supervisor") << QList<qint64>{} << QStringLiteral("E***");
    // An agent hands the dialer their own accounts only; a client given to them widens nothing.
    QTest::newRow("agent") << QStringLiteral("agent") << QList<qint64>{} << QStringLiteral("E***");
    // The expected E*** shows that assigning a client to an agent does not widen what they export.
    QTest::newRow("agent given client 1") << QStringLiteral("agent") << QList<qint64>{1} << QStringLiteral("E***");
}

// The list follows the actor's scope as stored, never one the caller names.
void TestCollectionsBulk::exportKeepsToTheScope()
{
    QFETCH(QString, role);
    QFETCH(QList<qint64>, clients);
    QFETCH(QString, expected);

    Fixture f;
    const Actor actor = f.actorWith(role, clients);
    // Builds a tweak that sets the client, the assignee and a phone, so only scope decides whether
    // a line appears.
    const auto in = [](std::optional<qint64> client, std::optional<QString> agent) {
        return [client, agent](CollectionAccountsCompanion& r) {
            r.clientId = client;
            r.assignedTo = agent;
            r.mobile = std::optional<QString>(QStringLiteral("0917"));
        };
    };
    // Balances fall from 400 to 50 in name order, so the masked names come out A to E, matching
    // the expected texts.
    f.addAccount(QStringLiteral("alpha"), 400, in(1, QStringLiteral("agent-1")));
    f.addAccount(QStringLiteral("bravo"), 300, in(1, std::nullopt));
    f.addAccount(QStringLiteral("charlie"), 200, in(2, QStringLiteral("agent-1")));
    f.addAccount(QStringLiteral("delta"), 100, in(std::nullopt, QStringLiteral("agent-2")));
    // Dealt to the actor: in every scope but a stranger's.
    f.addAccount(QStringLiteral("echo"), 50, in(2, actor.uuid));

    // The actor comes from actorWith, so a scoped role is looked up by its stored uuid and
    // clients.
    const CallingList list = await(f.bulk.exportCallingList(actor));
    const QStringList names = maskedNames(list.csv);
    QCOMPARE(names.join(QLatin1Char(' ')), expected);
    // The count reported must equal the number of lines the list holds.
    QCOMPARE(list.count, qint64(names.size()));
    // Accounts outside the scope get no token either.
    QCOMPARE(qsizetype(tokenHolders(f.accounts()).size()), names.size());
}

void TestCollectionsBulk::exportTakesTheFiveThousandHighest()
{
    Fixture f;
    // One transaction inserts limit + 1 accounts with balances 1, 2, ...; in the fresh table the
    // row ids follow insert order, which account(1) and account(2) below rely on.
    f.temp.run([](SqlConnection& c) {
        Transaction transaction(c);
        // One more account than the limit, so exactly one must be left out.
        for (int i = 1; i <= CollectionsBulk::kCallingListLimit + 1; ++i) {
            auto row = test::accountRow(QStringLiteral("n%1").arg(i));
            row.outstandingCents = i;
            row.mobile = std::optional<QString>(QStringLiteral("0917"));
            c.insert(row);
        }
        transaction.commit();
    });

    const CallingList list = await(f.bulk.exportCallingList(kActor));
    QCOMPARE(list.count, qint64(CollectionsBulk::kCallingListLimit));
    // The last line carries priority 5000, which assumes kCallingListLimit is 5000; every balance
    // here is under 10k in cents.
    QVERIFY(list.csv.endsWith(QStringLiteral(",<10k,0,current,5000")));
    // The account left out is the one with the lowest balance, 1 cent, and it gets no token; id 2
    // makes the cut.
    QCOMPARE(f.account(1).token, std::nullopt);  // the lowest balance
    QVERIFY(f.account(2).token);
}

// A spreadsheet opening the list must not run a formula planted in a name or a number; the figures
// stay numbers.
void TestCollectionsBulk::exportGuardsTextsAgainstFormulas()
{
    Fixture f;
    // The name starts with '=', and the expected '=*** shows that the mask keeps the first
    // character while the guard adds an apostrophe before it.
    f.addAccount(QStringLiteral("=HYPERLINK(\"http://x.example\",\"x\")"), 1000, [](CollectionAccountsCompanion& r) {
        // The token starts with '-' and the mobile with '+'; the expected line shows the
        // apostrophe goes only at the start of a field, so =1+2 after the ';' stays as it is.
        r.token = std::optional<QString>(QStringLiteral("-tok"));
        r.mobile = std::optional<QString>(QStringLiteral("+639171234567"));
        r.phone = std::optional<QString>(QStringLiteral("=1+2"));
        // -3 days is written bare, since numeric columns stay numbers, while the dpd text @x gets
        // the apostrophe.
        r.agingDays = -3;
        r.dpdBucket = QStringLiteral("@x");
    });

    const CallingList list = await(f.bulk.exportCallingList(kActor));
    QCOMPARE(list.csv, QStringLiteral("token,phones,masked_name,amount_band,past_due_days,dpd,priority\n"
                                      "'-tok,'+639171234567;=1+2,'=***,<10k,-3,'@x,1"));
}

// The dialer hands the calling list back with its columns added: every line finds its account again,
// whatever the token's first character, and the texts are read without the export's guard.
void TestCollectionsBulk::exportedListImportsBackOntoItsAccounts()
{
    Fixture f;
    // Tokens beginning with each character the guard reacts to, one that already begins with an
    // apostrophe, and a plain one.
    const QStringList tokens{QStringLiteral("-7f3a"), QStringLiteral("+44"), QStringLiteral("=cmd"),
                             QStringLiteral("@x"),    QStringLiteral("'=x"), QStringLiteral("plain")};
    std::vector<qint64> ids;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // Highest balance first, so the lines come in the order of the tokens.
        ids.push_back(
            f.addAccount(QStringLiteral("n%1").arg(i), 10'000 - i, [&tokens, i](CollectionAccountsCompanion& r) {
                r.token = std::optional<QString>(tokens[i]);
                // Balances fall with i, so line i+1 holds token i; each mobile ends in i, so every
                // line is distinct.
                r.mobile = std::optional<QString>(QStringLiteral("+63917000000%1").arg(i));
            }));
    }

    const CallingList list = await(f.bulk.exportCallingList(kActor));
    QStringList lines = list.csv.split(QLatin1Char('\n'));
    // The header plus one line per token.
    QCOMPARE(lines.size(), tokens.size() + 1);
    QVERIFY(lines[1].startsWith(QStringLiteral("'-7f3a,+639170000000,")));  // the dialer's numbers as they are
    // A token that already starts with an apostrophe gets a second one, so removing one apostrophe
    // on import gives back '=x exactly.
    QVERIFY(lines[5].startsWith(QStringLiteral("''=x,")));
    QVERIFY(lines[6].startsWith(QStringLiteral("plain,")));

    // Imitates the dialer: two columns are appended, and every note starts with an apostrophe the
    // way a guarded export field would.
    lines[0] += QStringLiteral(",disposition,notes");
    for (qsizetype i = 1; i < lines.size(); ++i)
        lines[i] += QStringLiteral(",rpc,'-called back");
    // CRLF line ends, as a spreadsheet saves them; all six rows must match an account and none may
    // be skipped.
    QCOMPARE(await(f.bulk.importDialerResults(lines.join(QStringLiteral("\r\n")), kActor)),
             (DialerImportResult{qint64(tokens.size()), 0}));

    // Keyed by account uuid, so the check does not depend on activity order, and a size of 6
    // proves that six different accounts were called.
    std::map<QString, QString> remarksByAccount;
    for (const CollectionActivity& call : f.activities())
        remarksByAccount[call.accountUuid] = call.remarks.value_or(QString());
    QCOMPARE(remarksByAccount.size(), tokens.size());
    for (const qint64 id : ids) {
        const CollectionAccount account = f.account(id);
        // One call per account; the remark shows the leading apostrophe of "'-called back" was
        // removed on import.
        QCOMPARE(account.attempts, qint64(1));
        QCOMPARE(remarksByAccount[account.uuid], QStringLiteral("-called back"));
    }
}

// ---- dialer-result import

void TestCollectionsBulk::importLogsACallPerRow()
{
    Fixture f;
    const qint64 id = f.addAccount(QStringLiteral("Juan"), 1000, [](CollectionAccountsCompanion& r) {
        r.token = std::optional<QString>(QStringLiteral("tok-1"));
    });
    // The header starts with a BOM and has padded, mixed-case names plus an unknown column; the
    // cells are padded too. The test expects the columns to be found by trimmed, case-insensitive
    // name and every cell to be trimmed, so " rpc " becomes rpc.
    const QString csv = QStringLiteral("\uFEFF Notes ,TOKEN,extra,Disposition,ptp_date,PTP_Amount\r\n"
                                       "  Promised on Friday ,  tok-1 ,x, rpc ,2026-04-01,\"1,500\"");

    // The call names the actor as stored, not by the name the caller hands in.
    QCOMPARE(await(f.bulk.importDialerResults(csv, {kActor.uuid, QStringLiteral("Someone Else")})),
             (DialerImportResult{1, 0}));

    const auto activities = f.activities();
    QCOMPARE(activities.size(), size_t(1));
    const CollectionActivity& call = activities.front();
    QCOMPARE(call.accountUuid, f.account(id).uuid);
    QCOMPARE(call.type, QStringLiteral("call"));
    QCOMPARE(call.direction, std::optional<QString>(QStringLiteral("out")));
    QCOMPARE(call.remarks, std::optional<QString>(QStringLiteral("Promised on Friday")));
    QCOMPARE(call.disposition, std::optional<QString>(QStringLiteral("rpc")));
    QCOMPARE(call.ptpAmountCents, std::optional<qint64>(150000));
    QCOMPARE(call.ptpDate, DateParsing::parseDate(u"2026-04-01"));
    // Without this check, two nullopt dates would pass the comparison above.
    QVERIFY(call.ptpDate);
    QCOMPARE(call.agentUuid, kActor.uuid);
    QCOMPARE(call.agentName, kActor.name);
    // The first call on record for the account is attempt 1.
    QCOMPARE(call.attemptNo, std::optional<qint64>(1));
    // occurredAt comes from the injected clock, not from any cell of the file.
    QCOMPARE(call.occurredAt, kNow);
    QCOMPARE(f.account(id).attempts, qint64(1));
    // The details count applied and skipped rows separately.
    QCOMPARE(f.audit().last(), auditLine(QStringLiteral("import_dialer_results"), QStringLiteral("system"),
                                         QStringLiteral("Imported 1 dialer results (0 skipped).")));
}

void TestCollectionsBulk::importPromisedAmount_data()
{
    QTest::addColumn<QString>("csv");
    QTest::addColumn<std::optional<qint64>>("expected");

    const std::optional<qint64> none;
    // Each amount is read into cents: "1,500" gives 150000, and ₱2000.50 gives 200050.
    QTest::newRow("thousands separator") << QStringLiteral("token,ptp_amount\ntok,\"1,500\"")
                                         << std::optional<qint64>(150000);
    QTest::newRow("peso sign and centavos")
        << QStringLiteral("token,ptp_amount\ntok,₱2000.50") << std::optional<qint64>(200050);
    // 0.005 rounds half up to 1 cent, while 0.004 rounds to 0, which counts as no amount, like
    // zero itself.
    QTest::newRow("half a centavo rounds up to one")
        << QStringLiteral("token,ptp_amount\ntok,0.005") << std::optional<qint64>(1);
    QTest::newRow("zero") << QStringLiteral("token,ptp_amount\ntok,0") << none;
    QTest::newRow("blank") << QStringLiteral("token,ptp_amount\ntok,  ") << none;
    // Negative, blank and unreadable amounts are dropped to nullopt; none of them makes the row
    // fail.
    QTest::newRow("below a centavo") << QStringLiteral("token,ptp_amount\ntok,0.004") << none;
    QTest::newRow("negative") << QStringLiteral("token,ptp_amount\ntok,-5") << none;
    QTest::newRow("unreadable") << QStringLiteral("token,ptp_amount\ntok,soon") << none;
    // The row stops before the third cell, and a missing cell is read as absent.
    QTest::newRow("row ends before the cell") << QStringLiteral("token,notes,ptp_amount\ntok,n") << none;
    QTest::newRow("no amount column") << QStringLiteral("token\ntok") << none;
}

void TestCollectionsBulk::importPromisedAmount()
{
    QFETCH(QString, csv);
    QFETCH(std::optional<qint64>, expected);

    Fixture f;
    f.addAccount(QStringLiteral("Juan"), 1000,
                 [](CollectionAccountsCompanion& r) { r.token = std::optional<QString>(QStringLiteral("tok")); });
    // In every case the row still counts as applied: only the amount is dropped, never the call.
    QCOMPARE(await(f.bulk.importDialerResults(csv, kActor)), (DialerImportResult{1, 0}));
    QCOMPARE(f.activities().front().ptpAmountCents, expected);
}

void TestCollectionsBulk::importSkipsRowsWithoutAKnownToken()
{
    Fixture f;
    const qint64 gone = f.addAccount(QStringLiteral("Gone"), 1000, [](CollectionAccountsCompanion& r) {
        r.token = std::optional<QString>(QStringLiteral("tok-gone"));
        r.deletedAt = std::optional<QDateTime>(kStale);
        r.status = QStringLiteral("paid");
    });
    // Four data rows: an unknown token, a token that is blank after trimming, a row that ends
    // before the token cell, and the deleted account's token. Only the last one applies.
    const QString csv = QStringLiteral("disposition,token,notes\n"
                                       "nc,tok-unknown,a\n"
                                       "nc,   ,b\n"
                                       "nc\n"
                                       "nc,tok-gone,\n");

    // One applied and three skipped, matching the rows described above.
    QCOMPARE(await(f.bulk.importDialerResults(csv, kActor)), (DialerImportResult{1, 3}));

    // A soft-deleted account still holds its token and gets the call.
    const auto activities = f.activities();
    QCOMPARE(activities.size(), size_t(1));
    QCOMPARE(activities.front().accountUuid, f.account(gone).uuid);
    // An empty notes cell falls back to this fixed remark.
    QCOMPARE(activities.front().remarks, std::optional<QString>(QStringLiteral("Imported from dialer.")));
    // The file has no ptp columns, so no amount or date is stored.
    QCOMPARE(activities.front().ptpAmountCents, std::nullopt);
    QCOMPARE(activities.front().ptpDate, std::nullopt);
    QCOMPARE(f.audit().last(), auditLine(QStringLiteral("import_dialer_results"), QStringLiteral("system"),
                                         QStringLiteral("Imported 1 dialer results (3 skipped).")));
}

void TestCollectionsBulk::importSkipsTokensOutsideTheScope_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("applied");  // accounts that get the call, in file order

    // Both client 1 accounts are in a supervisor's scope.
    QTest::newRow("supervisor of client 1") << QStringLiteral("supervisor") << QStringList{"Own", "Neighbour"};
    // The agent also holds client 1, yet only the account dealt to them is applied.
    QTest::newRow("agent given client 1") << QStringLiteral("agent") << QStringList{"Own"};
}

// A file exported by someone else may name accounts the importing user does not work: their rows
// count as unknown tokens and leave the accounts as they were. An agent's own are those dealt to
// them.
void TestCollectionsBulk::importSkipsTokensOutsideTheScope()
{
    QFETCH(QString, role);
    QFETCH(QStringList, applied);
    Fixture f;
    const Actor actor = f.actorWith(role, {1});
    // Builds a tweak giving each account its client, its token and its assignee.
    const auto tokenOf = [](qint64 client, const char* token, std::optional<QString> agent) {
        return [client, token, agent](CollectionAccountsCompanion& r) {
            r.clientId = std::optional<qint64>(client);
            r.token = std::optional<QString>(QString::fromLatin1(token));
            r.assignedTo = agent;
        };
    };
    f.addAccount(QStringLiteral("Own"), 1000, tokenOf(1, "tok-own", actor.uuid));
    f.addAccount(QStringLiteral("Neighbour"), 1000, tokenOf(1, "tok-neighbour", std::nullopt));
    // Client 2 and another agent: outside both scopes, so its row always counts as skipped.
    f.addAccount(QStringLiteral("Other"), 1000, tokenOf(2, "tok-other", QStringLiteral("agent-x")));
    const auto before = f.accounts();

    // Every row is either applied or skipped, so skipped = 3 minus the number applied.
    const qint64 rows = 3;
    QCOMPARE(await(f.bulk.importDialerResults(QStringLiteral("token\ntok-own\ntok-neighbour\ntok-other"), actor)),
             (DialerImportResult{qint64(applied.size()), rows - qint64(applied.size())}));
    // Activities are matched to names through the snapshot taken before the import; the expected
    // list is in file order.
    QStringList called;
    for (const CollectionActivity& activity : f.activities()) {
        for (const CollectionAccount& account : before) {
            if (account.uuid == activity.accountUuid)
                called << account.customerName;
        }
    }
    QCOMPARE(called, applied);
    // Each account left alone is compared as a whole row with its snapshot, so attempts, stamps
    // and sync status must not change.
    for (const CollectionAccount& account : before) {
        if (!applied.contains(account.customerName))
            QCOMPARE(f.account(account.id), account);
    }
}

void TestCollectionsBulk::importRowsSeeEarlierRows()
{
    Fixture f;
    const qint64 id = f.addAccount(QStringLiteral("Juan"), 1000, [](CollectionAccountsCompanion& r) {
        r.token = std::optional<QString>(QStringLiteral("tok"));
    });
    // The same token on two rows: both apply, and the second row sees the call the first one
    // logged.
    QCOMPARE(await(f.bulk.importDialerResults(QStringLiteral("token\ntok\ntok"), kActor)), (DialerImportResult{2, 0}));

    // The attempts are the calls on record, the first row's included.
    QCOMPARE(f.account(id).attempts, qint64(2));
    const auto activities = f.activities();
    QCOMPARE(activities.size(), size_t(2));
    // Attempt numbers count up in file order within a single import.
    QCOMPARE(activities[0].attemptNo, std::optional<qint64>(1));
    QCOMPARE(activities[1].attemptNo, std::optional<qint64>(2));
}

void TestCollectionsBulk::importWithoutRowsOrTokenColumn_data()
{
    QTest::addColumn<QString>("csv");
    QTest::addColumn<qint64>("skipped");
    QTest::addColumn<bool>("noTokenColumn");
    QTest::addColumn<bool>("audited");

    // The third field of the result flags a file that has no token column. Empty text and blank
    // lines skip nothing, flag nothing and write no audit line.
    QTest::newRow("empty text") << QString() << qint64(0) << false << false;
    QTest::newRow("blank lines") << QStringLiteral("\n\r\n") << qint64(0) << false << false;
    // With no token column, every data row is skipped (two here) and the flag is set; no audit
    // line is written either.
    QTest::newRow("no token column") << QStringLiteral("id,disposition\ntok,rpc\ntok,nc") << qint64(2) << true << false;
    // "dialer token" does not count as the token column: the whole trimmed header name must match.
    QTest::newRow("token only as part of a name") << QStringLiteral("dialer token\ntok") << qint64(1) << true << false;
    // Only commas separate cells, so "token;disposition" is a single header name and the file has
    // no token column.
    QTest::newRow("separated by semicolons")
        << QStringLiteral("token;disposition\ntok;rpc") << qint64(1) << true << false;
    // A valid header with no rows applies nothing and skips nothing, yet still writes the audit
    // line.
    QTest::newRow("header alone") << QStringLiteral("token,notes") << qint64(0) << false << true;
}

void TestCollectionsBulk::importWithoutRowsOrTokenColumn()
{
    QFETCH(QString, csv);
    QFETCH(qint64, skipped);
    QFETCH(bool, noTokenColumn);
    QFETCH(bool, audited);

    Fixture f;
    f.addAccount(QStringLiteral("Juan"), 1000,
                 [](CollectionAccountsCompanion& r) { r.token = std::optional<QString>(QStringLiteral("tok")); });
    // In every case nothing is applied, so no activity row may exist.
    QCOMPARE(await(f.bulk.importDialerResults(csv, kActor)), (DialerImportResult{0, skipped, noTokenColumn}));
    QCOMPARE(f.rowCount("collection_activities"), qint64(0));
    // Only the header-only case expects an audit line, and its details report zeros.
    const QStringList expectedAudit =
        audited ? QStringList{auditLine(QStringLiteral("import_dialer_results"), QStringLiteral("system"),
                                        QStringLiteral("Imported 0 dialer results (0 skipped)."))}
                : QStringList{};
    QCOMPARE(f.audit(), expectedAudit);
}

void TestCollectionsBulk::importIsAllOrNothing()
{
    Fixture f;
    f.addAccount(QStringLiteral("Juan"), 1000,
                 [](CollectionAccountsCompanion& r) { r.token = std::optional<QString>(QStringLiteral("tok")); });
    const auto before = f.accounts();
    // Inserting this action's audit entry fails, so the job fails after the calls are prepared;
    // the test expects the calls and attempt counts to vanish with it.
    f.refuseAudit(QStringLiteral("import_dialer_results"));

    // Only the refusal text has to appear somewhere in the reported failure.
    QVERIFY(
        failureOf(f.bulk.importDialerResults(QStringLiteral("token\ntok\ntok"), kActor)).contains(u"audit refused"));
    QCOMPARE(f.accounts(), before);
    QCOMPARE(f.rowCount("collection_activities"), qint64(0));
    // No audit row at all, not even a partial one.
    QCOMPARE(f.rowCount("audit_logs"), qint64(0));
}

// ---- distribution

void TestCollectionsBulk::distributionDealsByBalance()
{
    Fixture f;
    // Inserted out of balance order, so only the dealing can put them in order.
    std::map<qint64, qint64> idByBalance;
    // idByBalance maps each balance to its row id; the insert order is scrambled on purpose.
    for (const qint64 balance : {300, 100, 500, 200, 400})
        idByBalance[balance] = f.addAccount(QStringLiteral("b%1").arg(balance), balance);

    // The activities name the actor as stored, not by the name the caller hands in.
    const DistributionResult result =
        await(f.bulk.distributeByFilter(AccountsQuery{}, {kActor.uuid, QStringLiteral("Someone Else")}, kAliceAndBob));
    // Dealt round robin in descending balance: 500 to Alice, 400 to Bob, 300 to Alice, 200 to Bob,
    // 100 to Alice, which gives Alice 3 and Bob 2. The shares come back in target order.
    QCOMPARE(resultText(result), QStringLiteral("u-alice/Alice=3 u-bob/Bob=2"));

    // The owner expected for each balance, from the round-robin deal above.
    const std::map<qint64, QString> expectedOwner{
        {500, QStringLiteral("Alice")}, {400, QStringLiteral("Bob")},   {300, QStringLiteral("Alice")},
        {200, QStringLiteral("Bob")},   {100, QStringLiteral("Alice")},
    };
    // Expected activities as "account uuid|remark", grouped by target and by balance within each
    // target.
    QStringList expectedActivities;
    for (const auto& [balance, owner] : expectedOwner) {
        const CollectionAccount account = f.account(idByBalance[balance]);
        QCOMPARE(account.assignedName, std::optional<QString>(owner));
        QCOMPARE(account.assignedTo, std::optional<QString>(QStringLiteral("u-") + owner.toLower()));
        // Every dealt account is stamped by the job's clock and left pending sync.
        QCOMPARE(account.updatedAt, kNow);
        QCOMPARE(account.syncStatus, kPending);
    }
    // Alice's activities first, each hand in balance order.
    for (const qint64 balance : {500, 300, 100, 400, 200})
        expectedActivities << f.account(idByBalance[balance]).uuid + QStringLiteral("|Distributed to ") +
                                  expectedOwner.at(balance) + QLatin1Char('.');
    QStringList activities;
    // Compared as a list, so the activities must come back grouped by target; each one is an
    // assign activity by the stored actor, with no disposition or attempt number.
    for (const CollectionActivity& activity : f.activities()) {
        QCOMPARE(activity.type, QStringLiteral("assign"));
        QCOMPARE(activity.agentUuid, kActor.uuid);
        QCOMPARE(activity.agentName, kActor.name);
        QCOMPARE(activity.disposition, std::nullopt);
        QCOMPARE(activity.attemptNo, std::nullopt);
        QCOMPARE(activity.syncStatus, kPending);
        QVERIFY(!activity.uuid.isEmpty());
        activities << activity.accountUuid + QLatin1Char('|') + activity.remarks.value_or(QString());
    }
    QCOMPARE(activities, expectedActivities);
    // The details name each target's count, joined by an arrow, in target order.
    QCOMPARE(f.audit(), QStringList{auditLine(QStringLiteral("assign_distribute"), QStringLiteral("collection_account"),
                                              QStringLiteral("Distributed 5 account(s): 3\u2192Alice, 2\u2192Bob."))});
}

void TestCollectionsBulk::distributionToMoreTargetsThanAccounts()
{
    Fixture f;
    f.addAccount(QStringLiteral("high"), 200);
    f.addAccount(QStringLiteral("low"), 100);
    // Four targets for two accounts; Cara and Dan are stored so they may hold accounts, yet
    // neither gets one.
    std::vector<DistributionTarget> targets = kAliceAndBob;
    targets.push_back({QStringLiteral("Cara"), QStringLiteral("u-cara")});
    targets.push_back({QStringLiteral("Dan"), QStringLiteral("u-dan")});
    f.addUser(QStringLiteral("u-cara"), QStringLiteral("Cara"), QStringLiteral("agent"));
    f.addUser(QStringLiteral("u-dan"), QStringLiteral("Dan"), QStringLiteral("supervisor"));

    // Targets left without an account are missing from the result and from the audit text.
    const auto result = await(f.bulk.distributeByFilter(AccountsQuery{}, kActor, targets));
    QCOMPARE(resultText(result), QStringLiteral("u-alice/Alice=1 u-bob/Bob=1"));
    // Section 5 is the details field of the audit line.
    QCOMPARE(f.audit().last().section(QLatin1Char('|'), 5),
             QStringLiteral("Distributed 2 account(s): 1\u2192Alice, 1\u2192Bob."));
}

void TestCollectionsBulk::distributionFilterAndScope_data()
{
    QTest::addColumn<AccountsQuery>("query");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QList<qint64>>("clients");
    QTest::addColumn<QStringList>("dealt");  // customer names, balance order

    const AccountsQuery all;
    const QString superAdmin = QStringLiteral("super_admin");
    const QString supervisor = QStringLiteral("supervisor");
    // The deleted account has the highest balance, 900, and matches every filter, yet it is never
    // dealt. c2 dpd30 is already assigned to agent-7 and is dealt again.
    QTest::newRow("no filter, super admin") << all << superAdmin << QList<qint64>{}
                                            << QStringList{QStringLiteral("c1 dpd30"), QStringLiteral("c2 dpd30"),
                                                           QStringLiteral("c1 dpd60"), QStringLiteral("Pat O'Brien")};
    // copyWith narrows the query to one dpd; the scope removes client 2's dpd 30 account.
    QTest::newRow("DPD filter, supervisor of client 1") << all.copyWith({.dpd = QStringLiteral("30")}) << supervisor
                                                        << QList<qint64>{1} << QStringList{QStringLiteral("c1 dpd30")};
    // Clients 2 and 3 hold c2 dpd30 and Pat O'Brien.
    QTest::newRow("manager of client 2 and 3")
        << all << QStringLiteral("manager") << QList<qint64>{2, 3}
        << QStringList{QStringLiteral("c2 dpd30"), QStringLiteral("Pat O'Brien")};
    // The search text holds a quote and is lower case, yet it matches "Pat O'Brien".
    QTest::newRow("search text with a quote") << all.copyWith({.search = QStringLiteral("o'brien")}) << superAdmin
                                              << QList<qint64>{} << QStringList{QStringLiteral("Pat O'Brien")};
    // With no clients, nothing is dealt, so the result is empty.
    QTest::newRow("supervisor without clients") << all << supervisor << QList<qint64>{} << QStringList{};
}

void TestCollectionsBulk::distributionFilterAndScope()
{
    QFETCH(AccountsQuery, query);
    QFETCH(QString, role);
    QFETCH(QList<qint64>, clients);
    QFETCH(QStringList, dealt);

    Fixture f;
    // Builds a tweak setting client, dpd and an optional assignee.
    const auto account = [](qint64 client, const char* dpd, std::optional<QString> agent = std::nullopt) {
        return [client, dpd, agent](CollectionAccountsCompanion& r) {
            r.clientId = std::optional<qint64>(client);
            r.dpdBucket = QString::fromLatin1(dpd);
            r.assignedTo = agent;
        };
    };
    f.addAccount(QStringLiteral("c1 dpd30"), 400, account(1, "30"));
    f.addAccount(QStringLiteral("c2 dpd30"), 300, account(2, "30", QStringLiteral("agent-7")));
    f.addAccount(QStringLiteral("c1 dpd60"), 200, account(1, "60"));
    f.addAccount(QStringLiteral("Pat O'Brien"), 100, account(3, "90"));
    f.addAccount(QStringLiteral("deleted"), 900, [](CollectionAccountsCompanion& r) {
        r.clientId = std::optional<qint64>(1);
        r.dpdBucket = QStringLiteral("30");
        r.deletedAt = std::optional<QDateTime>(kStale);
    });

    const auto result = await(f.bulk.distributeByFilter(query, f.actorWith(role, clients), {kAliceAndBob.front()}));
    // A single target, so its share counts every account dealt; an empty result stands for zero.
    QCOMPARE(result.empty() ? qint64(0) : result.front().count, qint64(dealt.size()));

    QStringList assigned;
    // Every account not given to Alice must keep its seeded stamp, the deleted one included.
    for (const CollectionAccount& row : f.accounts()) {
        if (row.assignedTo == std::optional<QString>(QStringLiteral("u-alice")))
            assigned << row.customerName;
        else
            QCOMPARE(row.updatedAt, kStale);  // untouched
    }
    // Compared as sets, so the order of the rows does not matter.
    QCOMPARE(QSet<QString>(assigned.begin(), assigned.end()), QSet<QString>(dealt.begin(), dealt.end()));
    // Exactly one activity per account dealt.
    QCOMPARE(f.rowCount("collection_activities"), qint64(dealt.size()));
}

void TestCollectionsBulk::distributionWithNothingToDeal()
{
    Fixture f;
    f.addAccount(QStringLiteral("one"), 100);

    test::SqlStatementLog log(f.temp.db());
    // With no targets, the result is empty.
    QVERIFY(await(f.bulk.distributeByFilter(AccountsQuery{}, kActor, {})).empty());
    QCOMPARE(log.count(u"collection_accounts"), 0);  // an empty target list reads nothing

    // No seeded account has the lost status, so the filter matches nothing.
    const AccountsQuery noMatch = AccountsQuery{}.copyWith({.status = QStringLiteral("lost")});
    QVERIFY(await(f.bulk.distributeByFilter(noMatch, kActor, kAliceAndBob)).empty());
    // Nothing dealt means no audit line, no activity and no assignee.
    QCOMPARE(f.rowCount("audit_logs"), qint64(0));
    QCOMPARE(f.rowCount("collection_activities"), qint64(0));
    QCOMPARE(f.accounts().front().assignedTo, std::nullopt);
}

void TestCollectionsBulk::distributionRefusesATargetWhoMayNotHoldAccounts_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("deleted");
    // stored false: no user row exists for the ghost uuid at all.
    QTest::newRow("a uuid no user has") << false << true << false;
    QTest::newRow("a deactivated user") << true << false << false;
    QTest::newRow("a deleted user") << true << true << true;
}

// Accounts dealt to someone who cannot sign in here would drop out of every user's scope.
void TestCollectionsBulk::distributionRefusesATargetWhoMayNotHoldAccounts()
{
    QFETCH(bool, stored);
    QFETCH(bool, active);
    QFETCH(bool, deleted);
    Fixture f;
    f.addAccount(QStringLiteral("one"), 100);
    const DistributionTarget ghost{QStringLiteral("Ghost"), QStringLiteral("u-ghost")};
    // The ghost is stored with only the fields this case varies.
    if (stored) {
        test::storeUser(f.temp.db(), {.username = QStringLiteral("ghost"),
                                      .isActive = active,
                                      .deletedAt = deleted ? std::optional(kStale) : std::nullopt,
                                      .uuid = ghost.uuid});
    }
    const auto before = f.accounts();

    // The whole job is refused although Alice is a valid target, so nothing is dealt to her
    // either.
    QCOMPARE(failureOf(f.bulk.distributeByFilter(AccountsQuery{}, kActor, {kAliceAndBob.front(), ghost})),
             QStringLiteral("Distributing accounts was refused: the chosen user does not exist or is no longer "
                            "active."));
    // Every account is unchanged, and neither an activity nor an audit line exists.
    QCOMPARE(f.accounts(), before);
    QCOMPARE(f.rowCount("collection_activities"), qint64(0));
    QCOMPARE(f.audit(), QStringList{});
}

void TestCollectionsBulk::distributionTargetListedTwiceCountsOnce()
{
    Fixture f;
    for (int i = 1; i <= 3; ++i)
        f.addAccount(QStringLiteral("a%1").arg(i), i);
    // Alice is listed twice among three targets for three accounts.
    const std::vector<DistributionTarget> targets{kAliceAndBob[0], kAliceAndBob[0], kAliceAndBob[1]};

    const auto result = await(f.bulk.distributeByFilter(AccountsQuery{}, kActor, targets));
    // The result names Alice once, with 2, and Bob with 1.
    QCOMPARE(resultText(result), QStringLiteral("u-alice/Alice=2 u-bob/Bob=1"));
}

void TestCollectionsBulk::distributionUpdatesInChunks()
{
    Fixture f;
    // Two chunks of 400 and a last one of a single account.
    const int total = 2 * CollectionsBulk::kDistributionChunk + 1;
    // The accounts are inserted directly in a single transaction; they have no phone and keep the
    // shared row's defaults.
    f.temp.run([total](SqlConnection& c) {
        Transaction transaction(c);
        for (int i = 1; i <= total; ++i) {
            auto row = test::accountRow(QStringLiteral("n%1").arg(i));
            row.outstandingCents = i;
            c.insert(row);
        }
        transaction.commit();
    });

    test::SqlStatementLog log(f.temp.db());
    const auto result = await(f.bulk.distributeByFilter(AccountsQuery{}, kActor, {kAliceAndBob.front()}));
    QCOMPARE(resultText(result), QStringLiteral("u-alice/Alice=%1").arg(total));
    // Only statements that begin with UPDATE are counted, so activity inserts and reads do not add
    // to the three.
    const QStringList statements = log.statements();
    QCOMPARE(std::count_if(statements.cbegin(), statements.cend(),
                           [](const QString& statement) { return statement.startsWith(u"UPDATE"); }),
             3);
    // Every account is dealt, in every chunk.
    for (const CollectionAccount& account : f.accounts())
        QCOMPARE(account.assignedTo, std::optional<QString>(QStringLiteral("u-alice")));
    QCOMPARE(f.rowCount("collection_activities"), qint64(total));
}

void TestCollectionsBulk::distributionRollsBackOnFailure()
{
    Fixture f;
    for (int i = 1; i <= 3; ++i)
        f.addAccount(QStringLiteral("a%1").arg(i), i);
    const auto before = f.accounts();
    // The audit insert for distribution fails, so the job fails after assigning.
    f.refuseAudit(QStringLiteral("assign_distribute"));

    QVERIFY(failureOf(f.bulk.distributeByFilter(AccountsQuery{}, kActor, kAliceAndBob)).contains(u"audit refused"));
    // The failure leaves every account as it was and no activity row behind.
    QCOMPARE(f.accounts(), before);
    QCOMPARE(f.rowCount("collection_activities"), qint64(0));
}

void TestCollectionsBulk::distributionKeepsDayFiguresIndexesAndTriggers_data()
{
    QTest::addColumn<QString>("dpd");  // the filter; blank deals every account
    QTest::addColumn<qint64>("dealt");

    // Dealing the whole portfolio makes the assignee indexes anew; one account of eight keeps them
    // in step.
    QTest::newRow("every account") << QString() << qint64(8);
    // The dpd 90 filter matches only a8.
    QTest::newRow("one account of eight") << QStringLiteral("90") << qint64(1);
}

void TestCollectionsBulk::distributionKeepsDayFiguresIndexesAndTriggers()
{
    QFETCH(QString, dpd);
    QFETCH(qint64, dealt);

    Fixture f;
    QStringList uuids;
    for (int i = 1; i <= 8; ++i) {
        // Balances run 100 to 800; only a8 gets dpd 90.
        const qint64 id = f.addAccount(QStringLiteral("a%1").arg(i), i * 100, [i](CollectionAccountsCompanion& r) {
            r.dpdBucket = i == 8 ? QStringLiteral("90") : QStringLiteral("30");
        });
        uuids << f.account(id).uuid;
    }
    // Earlier history: the actor's own call today, whose day the "assign" activities join, and
    // another agent's on an older day.
    f.temp.run([&uuids](SqlConnection& c) {
        // Stored under the actor's uuid, so the assign activities the job writes later share its
        // day figures with it.
        auto own = test::activityRow(uuids[0], QStringLiteral("call"));
        own.agentUuid = kActor.uuid;
        c.insert(own);
        auto older = test::activityRow(uuids[1], QStringLiteral("sms"));
        older.agentUuid = std::optional<QString>(QStringLiteral("u-other"));
        // Another agent's activity on an older day makes a second, separate day row.
        older.occurredAt = kStale;
        c.insert(older);
    });
    const QStringList objects = f.indexesAndTriggers();
    // Renders each day figure row as a '|'-joined line. IFNULL is needed because concatenating a
    // NULL in SQLite makes the whole line NULL.
    const auto days = [&f] {
        return f.temp.run([](SqlConnection& c) {
            QStringList rows;
            for (const ResultRow& row : c.select(QStringLiteral(
                     "SELECT day || '|' || agent_key || '|' || IFNULL(first_id, '-') || '|' || activities || '|' ||"
                     " attempts || '|' || connected || '|' || unconnected || '|' || rpc || '|' || tpc || '|' || ptp"
                     " || '|' || ptp_kept || '|' || ptp_broken AS line"
                     " FROM collection_activity_days ORDER BY day, agent_key")))
                rows << row.text(u"line").value_or(QString());
            return rows;
        });
    };

    // A blank dpd means no filter, so all eight accounts are dealt.
    const AccountsQuery query = dpd.isEmpty() ? AccountsQuery{} : AccountsQuery{}.copyWith({.dpd = dpd});
    const auto result = await(f.bulk.distributeByFilter(query, kActor, kAliceAndBob));
    qint64 given = 0;
    for (const DistributionShare& share : result)
        given += share.count;
    QCOMPARE(given, dealt);
    // The condition keeps the two seeded activities, a call and an sms, out of the count.
    QCOMPARE(f.rowCount("collection_activities", "type = 'assign'"), dealt);
    // The index and trigger statements match the snapshot exactly, whether every account was dealt
    // or only one.
    QCOMPARE(f.indexesAndTriggers(), objects);

    // The figures written along the way are those a recount of every activity gives.
    const QStringList written = days();
    // Two day rows remain, so the assign activities joined the actor's existing day instead of
    // adding one.
    QCOMPARE(written.size(), 2);
    // rebuild recounts the figures from every activity; matching what was written along the way
    // shows the incremental figures were right.
    f.temp.run([](SqlConnection& c) { ActivityDayFigures::rebuild(c); });
    QCOMPARE(written, days());
}

// ---- clearing

namespace {

// 12 live and 3 soft-deleted accounts, each with a piece of every kind of history, beside a client,
// its assignment and a template that must survive.
void addPortfolio(Fixture& f)
{
    // Everything in a single transaction; the client, its assignment to u-alice and the template
    // must all outlive the clearing.
    f.temp.run([](SqlConnection& c) {
        Transaction transaction(c);
        const qint64 client = c.insert(ClientsCompanion::insert(QStringLiteral("client-uuid"), QStringLiteral("Bank")));
        c.insert(
            ClientAssignmentsCompanion::insert(QStringLiteral("assignment-uuid"), client, QStringLiteral("u-alice")));
        c.insert(MessageTemplatesCompanion::insert(QStringLiteral("template-uuid"), QStringLiteral("T"),
                                                   QStringLiteral("b")));
        // Accounts 12 to 14 are soft-deleted at kStale; each of the 15 gets one call, one payment,
        // one arrangement, one field visit and one skip-trace log.
        for (int i = 0; i < 15; ++i) {
            auto row = test::accountRow(QStringLiteral("a%1").arg(i));
            row.clientId = std::optional<qint64>(client);
            if (i >= 12)
                row.deletedAt = std::optional<QDateTime>(kStale);
            c.insert(row);
            const QString account = row.uuid.value();
            c.insert(test::activityRow(account, QStringLiteral("call")));
            c.insert(CollectionPaymentsCompanion::insert(QStringLiteral("p%1").arg(i), account, kStale));
            c.insert(PaymentArrangementsCompanion::insert(QStringLiteral("r%1").arg(i), account));
            c.insert(FieldVisitsCompanion::insert(QStringLiteral("v%1").arg(i), account));
            c.insert(SkiptraceLogsCompanion::insert(QStringLiteral("s%1").arg(i), account));
        }
        transaction.commit();
    });
}

// The tables whose rows travel to the other PCs, each removed row with them.
const char* const kSynchronisedHistory[] = {"collection_accounts", "collection_activities", "collection_payments",
                                            "payment_arrangements", "field_visits"};

}  // namespace

void TestCollectionsBulk::clearRemovesEveryAccountWithItsHistory()
{
    Fixture f;
    addPortfolio(f);
    f.temp.run([](SqlConnection& c) {
        // Every account gets a token and every synchronised row is marked synced, so the clearing
        // must visibly drop tokens and restamp rows.
        c.execute(QStringLiteral("UPDATE collection_accounts SET token = 'tok-' || id"));
        for (const char* table : kSynchronisedHistory)
            c.execute(QStringLiteral("UPDATE %1 SET sync_status = 'synced'").arg(QLatin1String(table)));
    });

    // The 12 live accounts are removed; the 3 removed before keep their own deletion.
    QCOMPARE(await(f.bulk.clearAllAccounts(kActor)), qint64(12));
    // Stamps are compared as whole seconds since the epoch, the form the conditions below use.
    const QString now = QString::number(kNow.toSecsSinceEpoch());
    // Stamped at the clock's time or past the row's own stamp, whichever is later.
    const QString markedNow =
        QStringLiteral("deleted_at = %1 AND updated_at >= %1 AND sync_status = 'pending'").arg(now);
    // No synchronised row is deleted outright: all 15 stay, each with a deletion stamp, so the
    // deletion can travel.
    for (const char* table : kSynchronisedHistory) {
        QCOMPARE(f.rowCount(table), qint64(15));
        QCOMPARE(f.rowCount(table, "deleted_at IS NULL"), qint64(0));
    }
    // Only the 12 live accounts are stamped now.
    QCOMPARE(f.rowCount("collection_accounts", qPrintable(markedNow)), qint64(12));
    // The three accounts deleted earlier keep their old stamp and their synced status; they are
    // not rewritten.
    QCOMPARE(
        f.rowCount(
            "collection_accounts",
            qPrintable(QStringLiteral("deleted_at = %1 AND sync_status = 'synced'").arg(kStale.toSecsSinceEpoch()))),
        qint64(3));
    // The history of all 15 accounts is stamped now, including that of the accounts deleted
    // earlier.
    for (const char* table : {"collection_activities", "collection_payments", "payment_arrangements", "field_visits"})
        QCOMPARE(f.rowCount(table, qPrintable(markedNow)), qint64(15));
    // A removed account no longer answers to its dialer token; skip-trace logs never travel and go.
    QCOMPARE(f.rowCount("collection_accounts", qPrintable(QStringLiteral("token IS NOT NULL AND deleted_at = ") + now)),
             qint64(0));
    // Skip-trace logs and the day figures are emptied outright rather than marked.
    QCOMPARE(f.rowCount("skiptrace_logs"), qint64(0));
    QCOMPARE(f.rowCount("collection_activity_days"), qint64(0));
    // The client, its assignment and the template keep their single row each.
    QCOMPARE(f.rowCount("clients"), qint64(1));
    QCOMPARE(f.rowCount("client_assignments"), qint64(1));
    QCOMPARE(f.rowCount("message_templates"), qint64(1));
    QCOMPARE(f.audit(), QStringList{auditLine(QStringLiteral("clear"), QStringLiteral("collection_account"),
                                              QStringLiteral("Cleared all 12 collection account(s)."))});

    // A second clear finds no live account: it returns 0 and still writes its own audit line.
    QCOMPARE(await(f.bulk.clearAllAccounts(kActor)), qint64(0));
    QCOMPARE(f.audit().last().section(QLatin1Char('|'), 5), QStringLiteral("Cleared all 0 collection account(s)."));
    // The same 12 rows still match, and the 3 older ones are not drawn in.
    QCOMPARE(f.rowCount("collection_accounts", qPrintable(markedNow)), qint64(12));
}

void TestCollectionsBulk::clearLeavesIndexesAndTriggersAsTheyWere()
{
    Fixture f;
    addPortfolio(f);
    // The names carry pipes on both sides so they match whole name fields of the "type|name|sql"
    // lines.
    const QStringList before = f.indexesAndTriggers();
    // The indexes the marking writes and the triggers it stops are among them.
    for (const char* name : {"|idx_collection_accounts_worklist|", "|idx_collection_accounts_status|",
                             "|idx_collection_activities_range|", "|idx_field_visits_scheduled|",
                             "|collection_activity_days_update_old|", "|collection_accounts_search_insert|"})
        QVERIFY2(before.join(QLatin1Char('\n')).contains(QLatin1String(name)), name);

    // All 12 live accounts are cleared.
    QCOMPARE(await(f.bulk.clearAllAccounts(kActor)), qint64(12));
    QCOMPARE(f.indexesAndTriggers(), before);
    QCOMPARE(f.rowCount("collection_activity_days"), qint64(0));
    // The search index is emptied along with the accounts.
    QCOMPARE(f.rowCount("collection_accounts_search"), qint64(0));

    // What is added afterwards is counted in its day and found by the search, through the triggers.
    f.temp.run([](SqlConnection& c) {
        // An account added after the clearing, with one call.
        auto account = test::accountRow(QStringLiteral("Newcomer Nadia"));
        c.insert(account);
        c.insert(test::activityRow(account.uuid.value(), QStringLiteral("call")));
        // Brings the search index up to date so that the MATCH below can find the new name.
        AccountSearchIndex::catchUp(c);
    });
    // The day figures are written by the triggers, which must be active again: one row with one
    // activity and one attempt.
    QCOMPARE(f.rowCount("collection_activity_days", "activities = 1 AND attempts = 1"), qint64(1));
    QCOMPARE(f.rowCount("collection_activity_days"), qint64(1));
    // An FTS match on the quoted lower-case word "newcomer".
    QCOMPARE(f.rowCount("collection_accounts_search", "collection_accounts_search MATCH '\"newcomer\"'"), qint64(1));
}

void TestCollectionsBulk::clearRollsBackOnFailure_data()
{
    QTest::addColumn<QString>("refusal");  // a statement that makes the clearing fail part-way
    QTest::addColumn<QString>("message");

    // With an empty refusal, only the audit insert fails. The other two rows each add a trigger
    // that aborts any change to deleted_at in that table, so the clearing fails while marking it.
    QTest::newRow("audit entry") << QString() << QStringLiteral("audit refused");
    // Each after the tables before it are marked and their indexes made again.
    for (const char* table : {"collection_activities", "collection_accounts"})
        QTest::newRow(table) << QStringLiteral("CREATE TRIGGER refuse_marking BEFORE UPDATE OF deleted_at ON %1"
                                               " BEGIN SELECT RAISE(ABORT, 'marking refused'); END")
                                    .arg(QLatin1String(table))
                             << QStringLiteral("marking refused");
}

void TestCollectionsBulk::clearRollsBackOnFailure()
{
    QFETCH(QString, refusal);
    QFETCH(QString, message);

    Fixture f;
    addPortfolio(f);
    // The portfolio's activities must already have written day figures, so a rollback that lost
    // them would show.
    const qint64 days = f.rowCount("collection_activity_days");
    QVERIFY(days > 0);
    // The audit is refused in every row, so the job fails even when no trigger fires first.
    f.refuseAudit(QStringLiteral("clear"));
    // Adds the refusing trigger, if this row has one.
    if (!refusal.isEmpty())
        f.temp.run([refusal](SqlConnection& c) { c.execute(refusal); });
    // Every schema object, the refusing trigger included, so any index or trigger dropped during
    // the clearing must come back.
    const qint64 schemaObjects = f.rowCount("sqlite_master");
    const QStringList indexesAndTriggers = f.indexesAndTriggers();

    QVERIFY(failureOf(f.bulk.clearAllAccounts(kActor)).contains(message));
    // All 12 live accounts remain live after the failure.
    QCOMPARE(f.rowCount("collection_accounts", "deleted_at IS NULL"), qint64(12));
    // "1 = 1" counts every row, deleted or not; skip-trace logs, which the clearing deletes
    // outright, must all be back.
    for (const char* table :
         {"collection_activities", "collection_payments", "payment_arrangements", "field_visits", "skiptrace_logs"})
        QCOMPARE(f.rowCount(table, "1 = 1"), qint64(15));
    // No history row keeps a deletion stamp.
    for (const char* table : {"collection_activities", "collection_payments", "payment_arrangements", "field_visits"})
        QCOMPARE(f.rowCount(table, "deleted_at IS NULL"), qint64(15));
    // The paused triggers and indexes are back, and the day figures untouched.
    QCOMPARE(f.rowCount("sqlite_master"), schemaObjects);
    QCOMPARE(f.indexesAndTriggers(), indexesAndTriggers);
    QCOMPARE(f.rowCount("collection_activity_days"), days);
}

void TestCollectionsBulk::storedAccountCountIsWhatClearingRemoves()
{
    Fixture f;
    // An empty database holds no accounts.
    QCOMPARE(await(f.bulk.storedAccountCount()), qint64(0));
    addPortfolio(f);

    const qint64 stored = await(f.bulk.storedAccountCount());
    // Only live accounts are counted.
    QCOMPARE(stored, qint64(12));  // the 3 soft-deleted accounts are gone already
    // The count equals what clearing removes.
    QCOMPARE(await(f.bulk.clearAllAccounts(kActor)), stored);
    QCOMPARE(await(f.bulk.storedAccountCount()), qint64(0));
}

// ---- who may run the dialer bridge and distribution

void TestCollectionsBulk::refusesAnActorWhoMayNotAssign_data()
{
    QTest::addColumn<QString>("storedRole");  // empty: no user row for the actor
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("signedOut");          // the actor has no uuid at all
    QTest::addColumn<QString>("customSections");  // an active custom role's permissions, or empty
    QTest::addColumn<bool>("dialer");             // may use the dialer bridge

    // signedOut true gives an Actor with no uuid; the empty role and the empty custom sections
    // keep the test from dereferencing it.
    QTest::newRow("nobody signed in") << QString() << false << true << QString() << false;
    QTest::newRow("no stored user") << QString() << false << false << QString() << false;
    QTest::newRow("agent") << QStringLiteral("agent") << false << false << QString() << true;
    // A role text that is not an exact known name still reaches the dialer bridge, as the expected
    // true shows, but not distribution.
    QTest::newRow("unknown role text") << QStringLiteral("Supervisor") << false << false << QString() << true;
    QTest::newRow("deleted admin") << QStringLiteral("admin") << true << false << QString() << false;
    // The custom role lists only "media"; the role's sections decide CRM access, so the bridge is
    // refused.
    QTest::newRow("supervisor, custom role without CRM")
        << QStringLiteral("supervisor") << false << false << QStringLiteral(R"(["media"])") << false;
    // Listing "accounts" counts as CRM access, so the bridge is allowed; distribution is refused
    // in every row of this table.
    QTest::newRow("agent, custom role with CRM")
        << QStringLiteral("agent") << false << false << QStringLiteral(R"(["accounts"])") << true;
}

// Distribution needs a role that may assign where it reaches CRM; the dialer bridge whoever reaches
// CRM. A refused operation hands out no token, reassigns nobody and writes no audit entry.
void TestCollectionsBulk::refusesAnActorWhoMayNotAssign()
{
    QFETCH(QString, storedRole);
    QFETCH(bool, deleted);
    QFETCH(bool, signedOut);
    QFETCH(QString, customSections);
    QFETCH(bool, dialer);

    Fixture f;
    // The uuid and name here are those compared in every refusal; Actor{} leaves them unset.
    const Actor actor = signedOut ? Actor{} : Actor{QStringLiteral("u-refused"), QStringLiteral("Rex")};
    // An empty role means no user row at all for the actor.
    if (!storedRole.isEmpty())
        f.addUser(*actor.uuid, *actor.name, storedRole, deleted);
    if (!customSections.isEmpty()) {
        // The role is stored with its permission text, then the actor's user row is pointed at it
        // through roleUuid.
        f.temp.run([&actor, &customSections](SqlConnection& c) {
            auto role = RolesCompanion::insert(QStringLiteral("role-custom"), QStringLiteral("Custom"));
            role.permissions = customSections;
            c.insert(role);
            c.update(UsersCompanion{.roleUuid = std::optional<QString>(QStringLiteral("role-custom"))},
                     QStringLiteral("uuid = ?"), {*actor.uuid});
        });
    }
    // Juan is callable but has no token; Ana holds "tok", the token the import below uses.
    f.addAccount(QStringLiteral("Juan"), 1000, mobile(QStringLiteral("0917")));
    f.addAccount(QStringLiteral("Ana"), 500, [](CollectionAccountsCompanion& r) {
        r.mobile = std::optional<QString>(QStringLiteral("0918"));
        r.token = std::optional<QString>(QStringLiteral("tok"));
    });
    const auto before = f.accounts();

    // A user whose own account is gone (or was never here) is told that, not what the right needs.
    const bool gone = !signedOut && (storedRole.isEmpty() || deleted);
    const auto refusal = [gone](const char* operation, const QString& needs) {
        return QString::fromLatin1(operation) + (gone ? QStringLiteral(" was refused: your account no longer exists.")
                                                      : QStringLiteral(" needs ") + needs);
    };
    // In every row, distribution is refused with one of the two messages.
    QCOMPARE(failureOf(f.bulk.distributeByFilter(AccountsQuery{}, actor, kAliceAndBob)),
             refusal("Distributing accounts", QStringLiteral("a user who may assign accounts (an administrator, "
                                                             "supervisor or manager) with access to CRM.")));
    // The error type lets a caller tell a refusal from a database failure.
    QVERIFY_THROWS_EXCEPTION(PermissionDeniedError,
                             await(f.bulk.distributeByFilter(AccountsQuery{}, actor, kAliceAndBob)));
    // With the bridge refused, export and import fail with their own messages, and no audit line
    // is written.
    if (!dialer) {
        QCOMPARE(failureOf(f.bulk.exportCallingList(actor)),
                 refusal("Exporting the calling list", QStringLiteral("access to CRM.")));
        QCOMPARE(failureOf(f.bulk.importDialerResults(QStringLiteral("token\ntok"), actor)),
                 refusal("Importing dialer results", QStringLiteral("access to CRM.")));
        QCOMPARE(f.audit(), QStringList{});
    } else {
        // Let through, and kept to the agent's own accounts: none here.
        QCOMPARE(await(f.bulk.exportCallingList(actor)).count, qint64(0));
        // Let through, but "tok" lies outside this actor's scope, so the one row counts as
        // skipped.
        QCOMPARE(await(f.bulk.importDialerResults(QStringLiteral("token\ntok"), actor)), (DialerImportResult{0, 1}));
    }

    // Juan still has no token, even when the export was let through.
    QCOMPARE(f.accounts(), before);  // no token handed out, nobody reassigned
    QCOMPARE(f.rowCount("collection_activities"), qint64(0));
}

// Runs the suite without a GUI application, since no test here creates a widget.
QTEST_GUILESS_MAIN(TestCollectionsBulk)
#include "tst_collections_bulk.moc"
