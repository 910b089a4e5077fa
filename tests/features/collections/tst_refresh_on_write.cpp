/*
 * Checks that refreshOnDatabaseChanges rebuilds, after a committed write, only the providers whose
 * queries read the changed tables. Fixture builds a container over a temporary database with a
 * signed-in super administrator. watch keeps a listener on a provider and lets its first build
 * finish. Each test starts its SqlStatementLog after watching, so it counts only the statements
 * run by the write and the rebuilds that follow. Tests write through the repository, or through
 * raw SQL that fails, then call settleWrites and check provider values and statement counts.
 */
#include "core/state/state.h"
#include "data/repositories/collections_repository.h"
#include "features/collections/state/account_detail_providers.h"
#include "features/collections/state/account_list_providers.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/common/app_database_provider.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/provider_await.h"
#include "support/sql_statement_log.h"
#include "support/temp_database.h"
#include "support/ui/test_session.h"
#include "support/ui_await.h"

#include <QTest>

using namespace virav;
using namespace virav::state;

namespace {

// A container wired to its database as the application's is: committed writes refresh the state
// objects that read the tables they changed.
struct Fixture {
    test::TempDatabase temp;
    // Providers read the temporary database, and the session is a test::TestSession that the
    // constructor can sign in.
    ProviderContainer container{{appDatabaseProvider.overrideWithValue(&temp.db()),
                                 sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); })}};
    std::vector<Subscription> watching;

    Fixture()
    {
        // Wired before signing in, so the change reports of any later write reach the container.
        refreshOnDatabaseChanges(container, temp.db());
        // The cast holds because the session override above always builds a test::TestSession.
        static_cast<test::TestSession&>(container.notifier(sessionProvider))
            .signIn(QStringLiteral("boss"), QStringLiteral("super_admin"));
    }

    template <class T>
    void watch(const ProviderOf<AsyncValue<T>>& provider)
    {
        // The empty listener only keeps the provider watched, so a refresh rebuilds it. Its
        // subscription lives in watching for the whole test.
        watching.push_back(container.listen(provider, [](const AsyncValue<T>&) {}));
        // Waits for the first build, so it is done before any statement log starts.
        test::settled(container, provider);
    }

    const CollectionsRepository& repository() { return *container.read(collectionsRepositoryProvider); }

    CollectionAccount addAccount(const QString& name)
    {
        // Inserted straight into the table, then settled so the report of this insert is handled
        // before the test starts watching.
        const qint64 id = test::insertRow(temp, test::accountRow(name));
        test::settle();
        return *test::rowById<CollectionAccount>(temp, id);
    }

    // Lets the change report arrive and every rebuild it started finish.
    void settleWrites() { test::drainDatabase(temp.db()); }
};

// Uses the uuid of the user signed in by the fixture.
const Actor kActor{QStringLiteral("boss"), QStringLiteral("Boss")};

}  // namespace

class TestRefreshOnWrite : public QObject {
    Q_OBJECT

private slots:
    void aWriteRefreshesWhatReadsItsTablesOnly();
    void severalWritesInOneJobRefreshOnce();
    void aFailedWriteRefreshesNothing();
    void clearingEveryAccountRefreshesTheList();
    void aFamilyMemberFollowsItsTable();
};

void TestRefreshOnWrite::aWriteRefreshesWhatReadsItsTablesOnly()
{
    Fixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Ana"));
    f.watch(accountsProvider);
    f.watch(assignableAgentsProvider);
    f.watch(clientsProvider);
    // Started after the watches, so their first builds are not counted.
    const test::SqlStatementLog log(f.temp.db());

    // The setStatus future is awaited, then settleWrites lets the rebuilds it sets off finish
    // before the checks.
    test::await(f.repository().actions().setStatus(account, QStringLiteral("lost"), kActor));
    f.settleWrites();

    QCOMPARE(f.container.read(accountsProvider).value().front().status, QStringLiteral("lost"));
    // The write looks up who acts by uuid, for the right, for the scope and for the name the audit
    // trail gives them; no list of users is read again.
    QCOMPARE(log.count(u"FROM users WHERE uuid = ?"), 3);
    // All three reads of users are the uuid lookups, so assignableAgentsProvider was not rebuilt.
    QCOMPARE(log.count(u"FROM users"), 3);
    // No statement read clients, so clientsProvider was not rebuilt.
    QCOMPARE(log.count(u"FROM clients"), 0);
}

void TestRefreshOnWrite::severalWritesInOneJobRefreshOnce()
{
    Fixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Ana"));
    f.watch(accountsProvider);
    f.watch(segregationTodayProvider);
    const test::SqlStatementLog log(f.temp.db());

    // The account, a new activity and an audit line, in one transaction.
    ActivityInput call;
    call.type = QStringLiteral("call");
    call.direction = QStringLiteral("out");
    test::await(f.repository().actions().logActivity(account, kActor, call));
    f.settleWrites();

    QCOMPARE(f.container.read(accountsProvider).value().front().attempts, qint64(1));
    QCOMPARE(test::settled(f.container, segregationTodayProvider).contacts, qint64(1));
    // Three tables changed in one transaction, yet the account list was read again only once.
    QCOMPARE(log.count(u"FROM collection_accounts WHERE id IN"), 1);
    // The call counts the attempts on record; the day's figures are read again once.
    QCOMPARE(log.count(u"FROM collection_activities"), 2);
}

void TestRefreshOnWrite::aFailedWriteRefreshesNothing()
{
    Fixture f;
    f.addAccount(QStringLiteral("Ana"));
    f.watch(accountsProvider);
    const test::SqlStatementLog log(f.temp.db());

    // The second statement fails, so commit is never reached and the exception leaves the run.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, f.temp.run([](SqlConnection& c) {
        Transaction transaction(c);
        c.execute(QStringLiteral("UPDATE collection_accounts SET status = 'lost'"));
        c.execute(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
        transaction.commit();
    }));
    f.settleWrites();

    // With nothing committed, no rebuild of the account list ran.
    QCOMPARE(log.count(u"FROM collection_accounts WHERE id IN"), 0);
    // The status is still the one the account was inserted with.
    QCOMPARE(f.container.read(accountsProvider).value().front().status, QStringLiteral("new"));
}

void TestRefreshOnWrite::clearingEveryAccountRefreshesTheList()
{
    Fixture f;
    f.addAccount(QStringLiteral("Ana"));
    f.addAccount(QStringLiteral("Ben"));
    f.watch(accountsProvider);
    f.watch(accountsMatchCountProvider);
    QCOMPARE(f.container.read(accountsProvider).value().size(), size_t(2));

    // clearAllAccounts returns how many accounts it removed: both of the ones added.
    QCOMPARE(test::await(f.repository().bulk().clearAllAccounts(kActor)), qint64(2));
    f.settleWrites();

    QCOMPARE(f.container.read(accountsProvider).value().size(), size_t(0));
    // The match count, a second provider on the same table, drops to zero too.
    QCOMPARE(f.container.read(accountsMatchCountProvider).value(), qint64(0));
}

void TestRefreshOnWrite::aFamilyMemberFollowsItsTable()
{
    Fixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Ana"));
    // Providers called with a uuid are family members, each with its own state.
    f.watch(singleAccountProvider(account.uuid));
    f.watch(accountActivitiesProvider(account.uuid));

    test::await(f.repository().actions().setStatus(account, QStringLiteral("paid"), kActor));
    f.settleWrites();

    // The member for this uuid saw the new status after the write.
    QCOMPARE(f.container.read(singleAccountProvider(account.uuid)).value()->status, QStringLiteral("paid"));
    // The status change added no activity to this account's list.
    QCOMPARE(f.container.read(accountActivitiesProvider(account.uuid)).value().size(), size_t(0));
}

QTEST_MAIN(TestRefreshOnWrite)
#include "tst_refresh_on_write.moc"
