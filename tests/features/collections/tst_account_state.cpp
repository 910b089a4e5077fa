/*
 * Tests the collections account providers against a temporary database, through a provider
 * container whose database and session are overridden per test. Each test builds a Fixture,
 * inserts rows, signs a user in through the test session and subscribes to providers to keep them
 * alive and record their states. It then awaits settled values and compares them. Several tests
 * attach a SQL statement log only after the first loads have drained, so counts of logged
 * fragments show which providers read again after a write, a keystroke or a filter change.
 * Watching must come before settling, and draining before logging, or the first loads would enter
 * the log.
 */
#include "core/state/state.h"
#include "features/collections/state/account_detail_providers.h"
#include "features/collections/state/account_list_providers.h"
#include "features/collections/state/account_scope_providers.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/common/app_database_provider.h"
#include "features/common/roles_providers.h"
#include "features/common/session_provider.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/provider_await.h"
#include "support/sql_statement_log.h"
#include "support/temp_database.h"
#include "support/ui/test_session.h"
#include "support/ui_await.h"
#include "support/user_rows.h"
#include "tables/client_field_configs_table.h"
#include "tables/collection_accounts_table.h"
#include "tables/roles_table.h"
#include "tables/users_table.h"

#include <QSemaphore>
#include <QTest>

#include <functional>

using namespace virav;
using namespace virav::state;

using QuerySetter = std::function<void(AccountsQueryController&)>;
using QueryCheck = std::function<bool(const AccountsQuery&)>;
// Registers the two std::function aliases with Qt's meta-type system so a QTest data column can
// carry a setter and its check for each row.
Q_DECLARE_METATYPE(QuerySetter)
Q_DECLARE_METATYPE(QueryCheck)

namespace {

using test::TestSession;

// Every state an async provider went through while the test listened.
template <class T>
struct History {
    // Filled in arrival order by the listener that watch installs, loading states included; tests
    // filter them to see which values a provider published.
    std::vector<AsyncValue<T>> states;
};

// One temporary database and one provider container per test. Declaration order makes temp exist
// before the container takes a pointer to its database and outlive it; subscriptions are destroyed
// first, ending the listens before the container goes.
struct Fixture {
    test::TempDatabase temp;
    // The database provider yields the temp database and the session provider a fresh TestSession,
    // so every provider read in the test sees this database and a session the test can sign in and
    // out.
    ProviderContainer container{{appDatabaseProvider.overrideWithValue(&temp.db()),
                                 sessionProvider.overrideWith([] { return std::make_unique<TestSession>(); })}};
    std::vector<Subscription> subscriptions;

    // The cast holds only because the session override above makes the session notifier a
    // TestSession.
    TestSession& session() { return static_cast<TestSession&>(container.notifier(sessionProvider)); }
    // The live query controller; its setters change the value accountsQueryProvider yields.
    AccountsQueryController& query() { return container.notifier(accountsQueryProvider); }

    // Keeps the provider alive, as a watching screen would, and records its states.
    template <class T>
    std::shared_ptr<History<T>> watch(const ProviderOf<AsyncValue<T>>& provider)
    {
        // Shared with the listener lambda, so the history stays reachable to the test for as long
        // as the subscription lives.
        auto history = std::make_shared<History<T>>();
        // Storing the subscription keeps the listen active until the fixture is destroyed.
        subscriptions.push_back(
            container.listen(provider, [history](const AsyncValue<T>& next) { history->states.push_back(next); }));
        return history;
    }

    // Lets queued completions arrive, so that a provider that should not reload would have done so.
    void settleAll() { test::drainDatabase(temp.db()); }

    // Inserts one account from test::accountRow with the given client and assignee (either may be
    // absent), lets the caller set further columns through more, and returns what test::insertRow
    // yields.
    qint64 addAccount(const QString& name, std::optional<qint64> client, std::optional<QString> assignee,
                      const std::function<void(CollectionAccountsCompanion&)>& more = {})
    {
        auto row = test::accountRow(name);
        row.clientId = client;
        row.assignedTo = assignee;
        // more defaults to an empty function, so the call is skipped when no adjustment is given.
        if (more)
            more(row);
        return test::insertRow(temp, row);
    }
};

QStringList names(const std::vector<CollectionAccount>& accounts)
{
    return test::customerNames(accounts);
}

}  // namespace

// Each private slot is a test; a slot with the _data suffix supplies rows to the slot of the same
// name, which runs once per row.
class TestAccountState : public QObject {
    Q_OBJECT

private slots:
    void nobodySignedIn();
    void capabilitiesByRole_data();
    void capabilitiesByRole();
    void assigningFollowsTheCustomRole_data();
    void assigningFollowsTheCustomRole();
    void scopeFollowsTheSignedInUser();
    void everySetterButSetPageGoesToTheFirstPage_data();
    void everySetterButSetPageGoesToTheFirstPage();
    void setPageTakesANegativePageAsTheFirst();
    void aWriteRecomputesThePageAndEverySummaryOnce();
    void aKeystrokeScansForThePageAndTheCardsOnly();
    void aBlankAfterTheSearchTextCountsNothingAgain();
    void aKeystrokeGivesUpTheReadsOfTheOneBefore();
    void aKeystrokeReadsItsPageBeforeItsCards_data();
    void aKeystrokeReadsItsPageBeforeItsCards();
    void queryChangeRecomputesTheMatchCount();
    void campaignsFollowTheQueryClientOnly();
    void accountFamiliesKeepTheirValueUntilInvalidated();
    void aFieldConfigChangeRecomputesEveryLoadedClientsVisibleFields();
};

void TestAccountState::nobodySignedIn()
{
    Fixture f;
    f.addAccount(QStringLiteral("Ana"), 1, std::nullopt);
    // With no session signed in, the page is empty though an account exists, the match count is
    // zero, the client scope is an empty set rather than absent, and both capabilities are false.
    f.watch(accountsProvider);
    QCOMPARE(test::settled(f.container, accountsProvider), std::vector<CollectionAccount>{});
    QCOMPARE(test::settled(f.container, accountsMatchCountProvider), qint64(0));
    QCOMPARE(test::settled(f.container, accessibleClientScopeProvider),
             std::optional<std::set<qint64>>(std::set<qint64>{}));
    QVERIFY(!f.container.read(canManageDataProvider));
    QVERIFY(!f.container.read(canAssignProvider));
}

void TestAccountState::capabilitiesByRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("canManageData");
    QTest::addColumn<bool>("canAssign");
    // Only super_admin may manage data; admin and manager may assign; agent and a role name
    // outside this list get neither.
    QTest::newRow("super admin") << "super_admin" << true << true;
    QTest::newRow("admin") << "admin" << false << true;
    QTest::newRow("manager") << "manager" << false << true;
    QTest::newRow("agent") << "agent" << false << false;
    QTest::newRow("unknown role") << "owner" << false << false;
}

void TestAccountState::capabilitiesByRole()
{
    QFETCH(QString, role);
    QFETCH(bool, canManageData);
    QFETCH(bool, canAssign);
    Fixture f;
    // A new fixture per row means no sign-in from another row carries over.
    f.session().signIn(QStringLiteral("u1"), role);
    QCOMPARE(f.container.read(canManageDataProvider), canManageData);
    QCOMPARE(f.container.read(canAssignProvider), canAssign);
}

void TestAccountState::assigningFollowsTheCustomRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("permissions");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("canAssign");
    // Rows cover an active custom role that grants or withholds the accounts section, an inactive
    // custom role that leaves the supervisor's own answer, an agent who cannot assign even with
    // accounts, and a super admin who assigns whatever the sections.
    QTest::newRow("supervisor, Media Library only") << "supervisor"
                                                    << R"(["media"])" << true << false;
    QTest::newRow("supervisor, CRM") << "supervisor"
                                     << R"(["accounts"])" << true << true;
    QTest::newRow("supervisor, role inactive") << "supervisor"
                                               << R"(["media"])" << false << true;
    QTest::newRow("agent, CRM") << "agent"
                                << R"(["accounts"])" << true << false;
    QTest::newRow("super admin, Media Library only") << "super_admin"
                                                     << R"(["media"])" << true << true;
}

// The screens offer assigning as the engine allows it: the custom role's sections in place of the
// built-in role's, once the role has been read.
void TestAccountState::assigningFollowsTheCustomRole()
{
    QFETCH(QString, role);
    QFETCH(QString, permissions);
    QFETCH(bool, active);
    QFETCH(bool, canAssign);
    Fixture f;
    // The custom role row is written before sign-in, so the sections lookup made for the user's
    // roleUuid can find it.
    f.temp.run([&permissions, active](SqlConnection& c) {
        auto row = RolesCompanion::insert(QStringLiteral("role-custom"), QStringLiteral("Custom"));
        row.permissions = permissions;
        row.isActive = active;
        c.insert(row);
    });
    User user;
    user.uuid = QStringLiteral("u1");
    user.name = QStringLiteral("u1");
    user.role = role;
    user.roleUuid = QStringLiteral("role-custom");
    f.session().signInAs(user);
    // Polls because the custom sections arrive asynchronously: present for an active role, absent
    // for an inactive one; canAssign is checked only after that.
    QTRY_COMPARE(f.container.read(customSectionsProvider).has_value(), active);
    QCOMPARE(f.container.read(canAssignProvider), canAssign);
}

void TestAccountState::scopeFollowsTheSignedInUser()
{
    Fixture f;
    // Four accounts across two clients and two assignees; agent-1 holds one account in each
    // client.
    f.addAccount(QStringLiteral("Mine"), 1, QStringLiteral("agent-1"));
    f.addAccount(QStringLiteral("Colleague's"), 1, QStringLiteral("agent-2"));
    f.addAccount(QStringLiteral("Other client"), 2, QStringLiteral("agent-1"));
    f.addAccount(QStringLiteral("Elsewhere"), 2, QStringLiteral("agent-2"));
    const Actor root{QStringLiteral("root"), QStringLiteral("Root")};
    test::storeActor(f.temp.db(), root);
    // The root actor assigns client 1 to agent-1, so client assignment and account assignment
    // differ for the account named Colleague's.
    test::await(ClientsRepository(f.temp.db()).assignUser(1, QStringLiteral("agent-1"), root));
    // Both providers are watched before any sign-in, so each user switch below recomputes live
    // providers and page records every state published.
    const auto page = f.watch(accountsProvider);
    f.watch(accessibleClientScopeProvider);

    // An agent works the accounts assigned to them, whatever the client assignments, and picks
    // from those accounts' clients.
    f.session().signIn(QStringLiteral("agent-1"), QStringLiteral("agent"));
    // The agent gets only its two assigned accounts, not Colleague's in its assigned client 1, and
    // its scope is the clients of those accounts.
    QCOMPARE(names(test::settled(f.container, accountsProvider)), QStringList({"Other client", "Mine"}));
    QCOMPARE(test::settled(f.container, accessibleClientScopeProvider),
             std::optional<std::set<qint64>>(std::set<qint64>{1, 2}));

    // Any other role sees the accounts of its clients and its own accounts, whatever their client.
    f.session().signIn(QStringLiteral("agent-1"), QStringLiteral("admin"));
    // As admin, Colleague's joins through client 1 and Other client stays as its own account;
    // Elsewhere, in client 2 and assigned to agent-2, does not appear.
    QCOMPARE(names(test::settled(f.container, accountsProvider)), QStringList({"Other client", "Colleague's", "Mine"}));
    QCOMPARE(test::settled(f.container, accessibleClientScopeProvider),
             std::optional<std::set<qint64>>(std::set<qint64>{1, 2}));

    f.session().signIn(QStringLiteral("boss"), QStringLiteral("super_admin"));
    QCOMPARE(test::settled(f.container, accountsProvider).size(), size_t(4));
    // A super admin sees all four accounts and gets an absent scope rather than a set of clients.
    QCOMPARE(test::settled(f.container, accessibleClientScopeProvider), std::nullopt);

    f.session().signOut();
    QCOMPARE(test::settled(f.container, accountsProvider), std::vector<CollectionAccount>{});
    // Each page was computed once per user, never with the previous user's scope.
    std::vector<qsizetype> pageSizes;
    // Loading states are skipped; the values 2, 3, 4 and 0 belong to agent, admin, super admin and
    // signed-out in turn, so any page published with a stale scope would add an entry.
    for (const auto& state : page->states) {
        if (!state.isLoading())
            pageSizes.push_back(qsizetype(state.value().size()));
    }
    QCOMPARE(pageSizes, (std::vector<qsizetype>{2, 3, 4, 0}));
}

void TestAccountState::everySetterButSetPageGoesToTheFirstPage_data()
{
    QTest::addColumn<QuerySetter>("setter");
    QTest::addColumn<QueryCheck>("applied");

    // Adds one row: the setter applied to the controller, and the predicate that must hold on the
    // resulting query.
    auto row = [](const char* name, QuerySetter setter, QueryCheck applied) {
        QTest::newRow(name) << setter << applied;
    };
    // The cleared and switched-off rows pair with the assigned, campaign and dueOnly values the
    // test body sets first, so each row changes a value.
    row(
        "search", [](auto& c) { c.setSearch(QStringLiteral(" ana ")); },
        [](const auto& q) { return q.search == " ana "; });
    row(
        "dpd", [](auto& c) { c.setDpd(QStringLiteral("90")); }, [](const auto& q) { return q.dpd == "90"; });
    row(
        "dpd cleared", [](auto& c) { c.setDpd(std::nullopt); }, [](const auto& q) { return !q.dpd; });
    row(
        "status", [](auto& c) { c.setStatus(QStringLiteral("ptp")); }, [](const auto& q) { return q.status == "ptp"; });
    row(
        "assigned cleared", [](auto& c) { c.setAssigned(std::nullopt); }, [](const auto& q) { return !q.assignedTo; });
    row(
        "client", [](auto& c) { c.setClient(7); }, [](const auto& q) { return q.clientId == 7; });
    row(
        "campaign cleared", [](auto& c) { c.setCampaign(std::nullopt); }, [](const auto& q) { return !q.campaign; });
    row(
        "team", [](auto& c) { c.setTeam(QStringLiteral("legal")); }, [](const auto& q) { return q.team == "legal"; });
    row(
        "batch", [](auto& c) { c.setBatch(QStringLiteral("fresh")); },
        [](const auto& q) { return q.batch == "fresh"; });
    row(
        "no address", [](auto& c) { c.setNoAddress(true); }, [](const auto& q) { return q.noAddress; });
    row(
        "due only off", [](auto& c) { c.setDueOnly(false); }, [](const auto& q) { return !q.dueOnly; });
    row(
        "callable only", [](auto& c) { c.setCallableOnly(true); }, [](const auto& q) { return q.callableOnly; });
    row(
        "sort rule", [](auto& c) { c.setSortRule(QStringLiteral("dpd_desc")); },
        [](const auto& q) { return q.sortRule == "dpd_desc"; });
}

void TestAccountState::everySetterButSetPageGoesToTheFirstPage()
{
    QFETCH(QuerySetter, setter);
    QFETCH(QueryCheck, applied);
    Fixture f;
    // These values make the clearing rows real changes, and page 3 makes a reset to 0 visible.
    f.query().setAssigned(QStringLiteral("u1"));
    f.query().setCampaign(QStringLiteral("C1"));
    f.query().setDueOnly(true);
    f.query().setPage(3);
    // setPage itself keeps the page it is given, before the setter under test runs.
    QCOMPARE(f.container.read(accountsQueryProvider).page, 3);
    setter(f.query());
    const AccountsQuery& query = f.container.read(accountsQueryProvider);
    QVERIFY(applied(query));
    QCOMPARE(query.page, 0);
}

void TestAccountState::setPageTakesANegativePageAsTheFirst()
{
    Fixture f;
    f.query().setStatus(QStringLiteral("new"));
    f.query().setPage(2);
    const AccountsQuery onPage2 = f.container.read(accountsQueryProvider);
    // copyWith on a default query with only status and page given checks that every other field is
    // still at its default.
    QCOMPARE(onPage2, AccountsQuery().copyWith({.status = QStringLiteral("new"), .page = 2}));
    // A negative page becomes 0, and status and all other fields stay as they were.
    f.query().setPage(-1);
    QCOMPARE(f.container.read(accountsQueryProvider), onPage2.copyWith({.page = 0}));
}

void TestAccountState::aWriteRecomputesThePageAndEverySummaryOnce()
{
    Fixture f;
    // Connects the container to the database's change notices, so committed writes invalidate
    // dependent providers; the last test relies on the container hearing of no writes without
    // this.
    refreshOnDatabaseChanges(f.container, f.temp.db());
    // Midnight today, used as the new account's follow-up so that it counts as due.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    f.addAccount(QStringLiteral("Ana"), 1, std::nullopt, [](auto& row) { row.campaign = QStringLiteral("C1"); });
    f.session().signIn(QStringLiteral("boss"), QStringLiteral("super_admin"));
    f.watch(accountsProvider);
    f.watch(accountsMatchCountProvider);
    f.watch(dueCountProvider);
    f.watch(dpdSummaryProvider);
    f.watch(campaignsProvider);
    f.watch(teamCountsProvider);
    f.watch(segregationTodayProvider);
    f.watch(clientAccountCountsProvider);
    // Starting values: one match, nothing due, and the first dpd card holding Ana.
    QCOMPARE(test::settled(f.container, accountsMatchCountProvider), qint64(1));
    QCOMPARE(test::settled(f.container, dueCountProvider), qint64(0));
    QCOMPARE(test::settled(f.container, dpdSummaryProvider).front().count, qint64(1));
    // Drains the first loads so they stay out of the log created next.
    f.settleAll();
    const test::SqlStatementLog log(f.temp.db());

    // One job writes an account and today's call: the page and every summary follow it once.
    f.temp.run([&](SqlConnection& c) {
        // Both inserts commit in one transaction; the counts below expect each provider to read
        // once for this one commit.
        Transaction transaction(c);
        auto account = test::accountRow(QStringLiteral("Ben"));
        account.clientId = 2;
        account.campaign = QStringLiteral("C2");
        account.nextFollowUp = today;
        account.endorsedTeam = QStringLiteral("legal");
        c.insert(account);
        auto call = test::activityRow(QStringLiteral("any"), QStringLiteral("call"));
        call.occurredAt = QDateTime::currentDateTime();
        c.insert(call);
        transaction.commit();
    });

    // Polls until the page holds both accounts after the change notice.
    QTRY_COMPARE(f.container.read(accountsProvider).value().size(), size_t(2));
    QCOMPARE(test::settled(f.container, dueCountProvider), qint64(1));
    QCOMPARE(test::settled(f.container, dpdSummaryProvider).front().count, qint64(2));
    QCOMPARE(test::settled(f.container, campaignsProvider), QStringList({"C1", "C2"}));
    QCOMPARE(test::settled(f.container, teamCountsProvider).value(u"legal"), qint64(1));
    QCOMPARE(test::settled(f.container, segregationTodayProvider).contacts, qint64(1));
    // Client 1 holds Ana and client 2 holds Ben.
    QCOMPARE(test::settled(f.container, clientAccountCountsProvider), (std::map<qint64, qint64>{{1, 1}, {2, 1}}));
    QCOMPARE(test::settled(f.container, accountsMatchCountProvider), qint64(2));
    f.settleAll();
    // Each fragment marks one provider's statement; a count of 1 means that provider read once for
    // the transaction.
    QCOMPARE(log.count(u"FROM collection_accounts WHERE id IN"), 1);
    QCOMPARE(log.count(u"GROUP BY dpd_bucket"), 1);
    QCOMPARE(log.count(u"WITH RECURSIVE next(campaign)"), 1);
    QCOMPARE(log.count(u"next_follow_up <= ?"), 1);
    QCOMPARE(log.count(u"GROUP BY endorsed_team"), 1);
    QCOMPARE(log.count(u"FROM collection_activities"), 1);
    QCOMPARE(log.count(u"GROUP BY client_id"), 1);
    // The count comes from the cards' scan, never from a query of its own.
    QCOMPARE(log.count(u"SELECT COUNT(*) AS n FROM collection_accounts WHERE ("), 0);
}

void TestAccountState::aKeystrokeScansForThePageAndTheCardsOnly()
{
    Fixture f;
    // Two accounts in different dpd buckets, so a card filter can drop one of them.
    f.addAccount(QStringLiteral("Ana"), 1, std::nullopt, [](auto& row) { row.dpdBucket = QStringLiteral("30"); });
    f.addAccount(QStringLiteral("Ben"), 1, std::nullopt, [](auto& row) { row.dpdBucket = QStringLiteral("60"); });
    f.session().signIn(QStringLiteral("boss"), QStringLiteral("super_admin"));
    f.watch(dueCountProvider);
    f.watch(teamCountsProvider);
    f.watch(accountsProvider);
    f.watch(accountsMatchCountProvider);
    f.watch(dpdSummaryProvider);
    f.watch(campaignsProvider);
    f.watch(segregationTodayProvider);
    f.watch(clientAccountCountsProvider);
    QCOMPARE(test::settled(f.container, accountsMatchCountProvider), qint64(2));
    f.settleAll();
    const test::SqlStatementLog log(f.temp.db());

    // The search "an" matches Ana only.
    f.query().setSearch(QStringLiteral("an"));
    QCOMPARE(test::settled(f.container, accountsMatchCountProvider), qint64(1));
    QCOMPARE(names(test::settled(f.container, accountsProvider)), QStringList({"Ana"}));
    // A card click narrows the count without scanning again.
    f.query().setDpd(QStringLiteral("60"));
    // Zero: Ana is in bucket 30 and Ben does not match the search.
    QCOMPARE(test::settled(f.container, accountsMatchCountProvider), qint64(0));
    f.settleAll();

    // One cards scan, for the keystroke only, and two page reads, one for each query change.
    QCOMPARE(log.count(u"GROUP BY dpd_bucket"), 1);
    QCOMPARE(log.count(u"FROM collection_accounts WHERE id IN"), 2);
    // The summaries that do not depend on the search kept their values without running.
    QCOMPARE(log.count(u"next_follow_up <= ?"), 0);
    QCOMPARE(log.count(u"GROUP BY endorsed_team"), 0);
    QCOMPARE(log.count(u"WITH RECURSIVE next(campaign)"), 0);
    QCOMPARE(log.count(u"FROM collection_activities"), 0);
    QCOMPARE(log.count(u"GROUP BY client_id"), 0);
}

void TestAccountState::aBlankAfterTheSearchTextCountsNothingAgain()
{
    Fixture f;
    f.addAccount(QStringLiteral("Ana"), 1, std::nullopt);
    f.addAccount(QStringLiteral("Ben"), 1, std::nullopt);
    f.session().signIn(QStringLiteral("boss"), QStringLiteral("super_admin"));
    f.watch(accountsProvider);
    f.watch(accountsMatchCountProvider);
    // The search is set and settled before logging starts, so only the next keystroke is measured.
    f.query().setSearch(QStringLiteral("an"));
    QCOMPARE(test::settled(f.container, accountsMatchCountProvider), qint64(1));
    f.settleAll();
    const test::SqlStatementLog log(f.temp.db());

    // A trailing blank leaves page and count unchanged, and the log below shows no new cards scan
    // for it.
    f.query().setSearch(QStringLiteral("an "));
    QCOMPARE(names(test::settled(f.container, accountsProvider)), QStringList({"Ana"}));
    f.settleAll();
    QCOMPARE(test::settled(f.container, accountsMatchCountProvider), qint64(1));
    QCOMPARE(log.count(u"GROUP BY dpd_bucket"), 0);
}

void TestAccountState::aKeystrokeGivesUpTheReadsOfTheOneBefore()
{
    Fixture f;
    f.addAccount(QStringLiteral("Ana"), 1, std::nullopt, [](auto& row) { row.dpdBucket = QStringLiteral("30"); });
    f.addAccount(QStringLiteral("Ben"), 1, std::nullopt, [](auto& row) { row.dpdBucket = QStringLiteral("60"); });
    f.session().signIn(QStringLiteral("boss"), QStringLiteral("super_admin"));
    f.watch(accountsProvider);
    f.watch(accountsMatchCountProvider);
    QCOMPARE(test::settled(f.container, accountsMatchCountProvider), qint64(2));
    f.settleAll();
    const test::SqlStatementLog log(f.temp.db());

    // Two keystrokes while the worker is busy: the first one's reads are still queued when the
    // second replaces them.
    QSemaphore gate;
    // Holds the database worker on the semaphore, so the reads of both keystrokes queue up behind
    // this job.
    auto held = f.temp.db().run([&gate](SqlConnection&) { gate.acquire(); });
    f.query().setSearch(QStringLiteral("a"));
    f.query().setSearch(QStringLiteral("an"));
    // Releasing the worker lets the queue run; the single counts below show that only the reads
    // for "an" executed.
    gate.release();
    QCOMPARE(test::settled(f.container, accountsMatchCountProvider), qint64(1));
    QCOMPARE(names(test::settled(f.container, accountsProvider)), QStringList({"Ana"}));
    f.settleAll();
    // One cards scan and one page read: the queued reads for "a" never ran.
    QCOMPARE(log.count(u"GROUP BY dpd_bucket"), 1);
    QCOMPARE(log.count(u"FROM collection_accounts WHERE id IN"), 1);
}

void TestAccountState::aKeystrokeReadsItsPageBeforeItsCards_data()
{
    QTest::addColumn<bool>("countWatchedFirst");
    // The rows vary which provider is subscribed first, so the order page then cards cannot come
    // from subscription order.
    QTest::newRow("page watched first") << false;
    QTest::newRow("count watched first") << true;
}

void TestAccountState::aKeystrokeReadsItsPageBeforeItsCards()
{
    QFETCH(bool, countWatchedFirst);
    Fixture f;
    f.addAccount(QStringLiteral("Ana"), 1, std::nullopt);
    f.addAccount(QStringLiteral("Ben"), 1, std::nullopt);
    f.session().signIn(QStringLiteral("boss"), QStringLiteral("super_admin"));
    if (countWatchedFirst)
        f.watch(accountsMatchCountProvider);
    f.watch(accountsProvider);
    if (!countWatchedFirst)
        f.watch(accountsMatchCountProvider);
    QCOMPARE(test::settled(f.container, accountsMatchCountProvider), qint64(2));
    f.settleAll();
    const test::SqlStatementLog log(f.temp.db());

    // The cards scan every match; the page stops at a hundred, and is what the typist waits for.
    f.query().setSearch(QStringLiteral("an"));
    QCOMPARE(names(test::settled(f.container, accountsProvider)), QStringList({"Ana"}));
    QCOMPARE(test::settled(f.container, accountsMatchCountProvider), qint64(1));
    // indexOf gives the position of the first statement containing each fragment; the page read
    // must come before the cards scan in both rows.
    const qsizetype page = log.indexOf(u"FROM collection_accounts WHERE id IN");
    const qsizetype cards = log.indexOf(u"GROUP BY dpd_bucket");
    QVERIFY(page >= 0);
    // On failure the message prints every logged statement, showing the actual order.
    QVERIFY2(page < cards, qPrintable(log.statements().join(QLatin1Char('\n'))));
}

void TestAccountState::queryChangeRecomputesTheMatchCount()
{
    Fixture f;
    f.addAccount(QStringLiteral("Ana"), 1, std::nullopt, [](auto& row) { row.dpdBucket = QStringLiteral("30"); });
    f.addAccount(QStringLiteral("Ben"), 1, std::nullopt, [](auto& row) { row.dpdBucket = QStringLiteral("60"); });
    f.session().signIn(QStringLiteral("boss"), QStringLiteral("super_admin"));
    f.watch(accountsMatchCountProvider);
    f.watch(dpdSummaryProvider);
    QCOMPARE(test::settled(f.container, accountsMatchCountProvider), qint64(2));

    // Filtering by dpd 30 leaves one match, Ana.
    f.query().setDpd(QStringLiteral("30"));
    QCOMPARE(test::settled(f.container, accountsMatchCountProvider), qint64(1));
    // The cards keep every bucket under the other filters.
    const auto cards = test::settled(f.container, dpdSummaryProvider);
    // Cards 1 and 2 still count both accounts between them, so the dpd filter does not narrow the
    // summary.
    QCOMPARE(cards[1].count + cards[2].count, qint64(2));
}

void TestAccountState::campaignsFollowTheQueryClientOnly()
{
    Fixture f;
    // Account a has status paid, so a later status filter of new leaves it out of the page, but
    // its campaign is still listed.
    f.addAccount(QStringLiteral("a"), 1, std::nullopt, [](auto& row) {
        row.campaign = QStringLiteral("A1");
        row.status = QStringLiteral("paid");
    });
    f.addAccount(QStringLiteral("b"), 2, std::nullopt, [](auto& row) { row.campaign = QStringLiteral("B1"); });
    f.session().signIn(QStringLiteral("boss"), QStringLiteral("super_admin"));
    f.watch(campaignsProvider);
    QCOMPARE(test::settled(f.container, campaignsProvider), QStringList({"A1", "B1"}));

    f.query().setClient(1);
    QCOMPARE(test::settled(f.container, campaignsProvider), QStringList({"A1"}));
    // Other filters of the query do not narrow the campaigns.
    f.query().setStatus(QStringLiteral("new"));
    // A1 stays although its only account has status paid, not new.
    QCOMPARE(test::settled(f.container, campaignsProvider), QStringList({"A1"}));
    // Clearing the client brings back the campaigns of both clients.
    f.query().setClient(std::nullopt);
    QCOMPARE(test::settled(f.container, campaignsProvider), QStringList({"A1", "B1"}));
}

void TestAccountState::accountFamiliesKeepTheirValueUntilInvalidated()
{
    Fixture f;
    // Both families are keyed by the account's uuid and read here with nobody signed in.
    auto row = test::accountRow(QStringLiteral("Before"));
    test::insertRow(f.temp, row);
    const QString uuid = row.uuid.value();
    f.watch(singleAccountProvider(uuid));
    f.watch(accountActivitiesProvider(uuid));
    QCOMPARE(test::settled(f.container, singleAccountProvider(uuid))->customerName, QStringLiteral("Before"));
    QCOMPARE(test::settled(f.container, accountActivitiesProvider(uuid)).size(), size_t(0));

    // Renames the account directly and adds a note; this test sets up no refresh on database
    // changes, so only explicit invalidation reloads.
    f.temp.run([&uuid](SqlConnection& c) {
        c.update(CollectionAccountsCompanion{.customerName = QStringLiteral("After")}, QStringLiteral("uuid = ?"),
                 {uuid});
    });
    test::insertRow(f.temp, test::activityRow(uuid, QStringLiteral("note")));
    // Invalidating the account list does not reach the single-account family, which still reports
    // the old name after draining.
    f.container.invalidate(accountsProvider);
    f.settleAll();
    QCOMPARE(test::settled(f.container, singleAccountProvider(uuid))->customerName, QStringLiteral("Before"));

    // Invalidating each family member by uuid reloads it with the renamed account and its one
    // activity.
    f.container.invalidate(singleAccountProvider(uuid));
    f.container.invalidate(accountActivitiesProvider(uuid));
    QCOMPARE(test::settled(f.container, singleAccountProvider(uuid))->customerName, QStringLiteral("After"));
    QCOMPARE(test::settled(f.container, accountActivitiesProvider(uuid)).size(), size_t(1));
}

void TestAccountState::aFieldConfigChangeRecomputesEveryLoadedClientsVisibleFields()
{
    Fixture f;
    const ClientsRepository clients(f.temp.db());
    const Actor admin =
        test::actorOf(test::storeActor(f.temp.db(), {QStringLiteral("admin-1"), QStringLiteral("Ada")}));
    // Client 1 gets one visible field; client 2 has no configuration, and its provider yields an
    // absent value rather than an empty list.
    test::await(clients.saveFieldConfig(1, {{QStringLiteral("a"), QStringLiteral("A"), true, 0}}, admin));
    f.watch(clientVisibleFieldsProvider(1));
    f.watch(clientVisibleFieldsProvider(2));
    QCOMPARE(test::settled(f.container, clientVisibleFieldsProvider(1))->size(), size_t(1));
    QCOMPARE(test::settled(f.container, clientVisibleFieldsProvider(2)), std::nullopt);

    // Hides client 1's field and configures client 2; with no change notice, the loaded values
    // stay as they were.
    test::await(clients.saveFieldConfig(1, {{QStringLiteral("a"), QStringLiteral("A"), false, 0}}, admin));
    test::await(clients.saveFieldConfig(2, {{QStringLiteral("b"), QStringLiteral("B"), true, 0}}, admin));
    f.settleAll();
    QCOMPARE(test::settled(f.container, clientVisibleFieldsProvider(1))->size(), size_t(1));

    // Only the change notice of the configurations table refreshes: the fixture's container hears
    // of no writes by itself.
    f.container.tablesChanged({QString::fromLatin1(ClientFieldConfigsTable::kSqlName)});
    // After the notice, client 1 has no visible field and client 2 shows its one field: one table
    // name refreshed both loaded family members.
    QCOMPARE(test::settled(f.container, clientVisibleFieldsProvider(1))->size(), size_t(0));
    const std::vector<VisibleField> expected{{QStringLiteral("b"), QStringLiteral("B")}};
    QCOMPARE(test::settled(f.container, clientVisibleFieldsProvider(2)), std::optional(expected));
}

// Runs the tests without a GUI application; the moc include supplies the meta-object code for the
// Q_OBJECT class declared in this source.
QTEST_GUILESS_MAIN(TestAccountState)
#include "tst_account_state.moc"
