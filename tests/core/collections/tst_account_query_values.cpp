/*
 * Tests plain value logic for the account list. `AccountsQuery` defaults and `copyWith` replace,
 * keep or clear filters. `AccountScope` maps a signed-in user and that user's client ids to the
 * accounts and clients visible. `CollectionsCapabilities` decides who may manage data and who may
 * assign accounts. Users are built with a fixed uuid and a role string, and the client ids `{3,
 * 7}` stand for those assigned to the user. Table-driven rows cover absent users, every known
 * role, unknown or differently cased roles, and custom roles that narrow sections.
 */
#include "core/collections/account_scope.h"
#include "core/collections/accounts_query.h"
#include "core/collections/collections_capabilities.h"
#include "tables/clients_table.h"
#include "tables/users_table.h"

#include <QTest>

using namespace virav;

// Registers the optional user, the scope and the optional section set so QTest columns can hold
// them.
Q_DECLARE_METATYPE(std::optional<User>)
Q_DECLARE_METATYPE(AccountScope)
Q_DECLARE_METATYPE(std::optional<QSet<QString>>)

namespace {

// Every test user shares uuid "user-1", which the scope rows expect as the agent or own-account
// uuid. Only the role string changes from row to row.
std::optional<User> userWithRole(const QString& role)
{
    User user;
    user.uuid = QStringLiteral("user-1");
    user.name = QStringLiteral("User One");
    user.role = role;
    return user;
}

// The client ids passed as the user's assigned clients to `forUser` and `accessibleClients`. Rows
// that narrow by client expect exactly these ids back.
const std::set<qint64> kClients{3, 7};

}  // namespace

class TestAccountQueryValues : public QObject {
    Q_OBJECT

private slots:
    void defaults();
    void copyWithReplacesKeepsAndClears();
    void clearFlagWinsOverNewValue();
    void copyWithLeavesThePageAlone();
    void scopeOfUser_data();
    void scopeOfUser();
    void capabilities_data();
    void capabilities();
};

// A fresh query has no search, sorts by balance descending, starts on page 0 and has every
// optional filter and flag unset. Pages hold 100 rows.
void TestAccountQueryValues::defaults()
{
    const AccountsQuery query;
    QCOMPARE(query.search, QString());
    QCOMPARE(query.sortRule, QStringLiteral("balance_desc"));
    QCOMPARE(query.page, 0);
    QVERIFY(!query.dpd && !query.status && !query.assignedTo && !query.clientId && !query.campaign && !query.team &&
            !query.batch);
    QVERIFY(!query.noAddress && !query.dueOnly && !query.callableOnly);
    QCOMPARE(AccountsQuery::kPageSize, 100);
}

void TestAccountQueryValues::copyWithReplacesKeepsAndClears()
{
    // Sets every filter at once through designated initializers. Each field passed replaces the
    // current value, and fields left out keep theirs.
    const AccountsQuery base = AccountsQuery().copyWith({.search = QStringLiteral("ana"),
                                                         .dpd = QStringLiteral("30"),
                                                         .status = QStringLiteral("new"),
                                                         .assignedTo = QStringLiteral("u1"),
                                                         .clientId = 4,
                                                         .campaign = QStringLiteral("C1"),
                                                         .noAddress = true,
                                                         .team = QStringLiteral("legal"),
                                                         .dueOnly = true,
                                                         .callableOnly = true,
                                                         .batch = QStringLiteral("fresh"),
                                                         .sortRule = QStringLiteral("dpd_desc")});
    // The client id is stored as an optional, so 4 passed in reads back as a present 4.
    QCOMPARE(base.clientId, std::optional<qint64>(4));
    QVERIFY(base.noAddress && base.dueOnly && base.callableOnly);

    // Nothing passed: an equal copy.
    QCOMPARE(base.copyWith({}), base);

    // Passing `false` for `noAddress` replaces the stored `true`. An explicit false is not read as
    // "leave alone".
    const AccountsQuery changed = base.copyWith({.status = QStringLiteral("paid"), .noAddress = false});
    QCOMPARE(changed.status, std::optional<QString>(QStringLiteral("paid")));
    QVERIFY(!changed.noAddress);
    QCOMPARE(changed.dpd, base.dpd);
    QCOMPARE(changed.search, base.search);

    // Each clear flag empties its optional filter.
    const AccountsQuery cleared = base.copyWith({.clearDpd = true,
                                                 .clearStatus = true,
                                                 .clearAssigned = true,
                                                 .clearClient = true,
                                                 .clearCampaign = true,
                                                 .clearTeam = true,
                                                 .clearBatch = true});
    QVERIFY(!cleared.dpd && !cleared.status && !cleared.assignedTo && !cleared.clientId && !cleared.campaign &&
            !cleared.team && !cleared.batch);
    // Fields without a clear flag keep their values.
    QCOMPARE(cleared.search, base.search);
    QCOMPARE(cleared.sortRule, base.sortRule);
    QVERIFY(cleared.noAddress && cleared.dueOnly && cleared.callableOnly);
}

// When a new value and the clear flag for the same field are passed together, the field ends up
// empty, not set to the new value.
void TestAccountQueryValues::clearFlagWinsOverNewValue()
{
    const AccountsQuery query = AccountsQuery().copyWith({.dpd = QStringLiteral("30")});
    QCOMPARE(query.copyWith({.dpd = QStringLiteral("60"), .clearDpd = true}).dpd, std::nullopt);
    QCOMPARE(query.copyWith({.clientId = 9, .clearClient = true}).clientId, std::nullopt);
}

// A page set once stays set while later copies change or clear filters. Going back to page 0 is up
// to the caller.
void TestAccountQueryValues::copyWithLeavesThePageAlone()
{
    const AccountsQuery onPage3 = AccountsQuery().copyWith({.page = 3});
    QCOMPARE(onPage3.copyWith({.dpd = QStringLiteral("90")}).page, 3);
    QCOMPARE(onPage3.copyWith({.clearDpd = true}).page, 3);
}

// Each row gives a user, whether that user needs client assignments, the expected scope and the
// accessible client set. An absent client set means no narrowing by client.
void TestAccountQueryValues::scopeOfUser_data()
{
    QTest::addColumn<std::optional<User>>("user");
    QTest::addColumn<bool>("needsAssignments");
    QTest::addColumn<AccountScope>("scope");
    QTest::addColumn<std::optional<std::set<qint64>>>("accessible");

    using Clients = std::optional<std::set<qint64>>;
    // No user sees nothing: an empty client set with no agent. The accessible set is present but
    // empty, which is not the same as absent.
    QTest::newRow("nobody") << std::optional<User>() << false << AccountScope{std::set<qint64>{}, std::nullopt}
                            << Clients(std::set<qint64>{});
    // The super admin gets a default-constructed scope and no client list, so nothing narrows what
    // it sees.
    QTest::newRow("super admin") << userWithRole("super_admin") << false << AccountScope{} << Clients();
    // Every other role sees its clients' accounts and its own, whatever their client.
    const QString me = QStringLiteral("user-1");
    // The third scope field carries the user's own uuid, so accounts assigned to the user stay in
    // scope even outside the listed clients.
    QTest::newRow("admin") << userWithRole("admin") << true << AccountScope{kClients, std::nullopt, me}
                           << Clients(kClients);
    QTest::newRow("supervisor") << userWithRole("supervisor") << true << AccountScope{kClients, std::nullopt, me}
                                << Clients(kClients);
    QTest::newRow("manager") << userWithRole("manager") << true << AccountScope{kClients, std::nullopt, me}
                             << Clients(kClients);
    // An agent's scope is the accounts assigned to them, whatever their clients; the clients an
    // agent picks from are those passed in (of the agent's accounts).
    QTest::newRow("agent") << userWithRole("agent") << false << AccountScope{std::nullopt, QStringLiteral("user-1")}
                           << Clients(kClients);
    // Roles are matched case-sensitively. "Super_Admin" is not "super_admin" and falls back to the
    // agent scope.
    QTest::newRow("unknown role reads as agent")
        << userWithRole("Super_Admin") << false << AccountScope{std::nullopt, QStringLiteral("user-1")}
        << Clients(kClients);
}

void TestAccountQueryValues::scopeOfUser()
{
    QFETCH(std::optional<User>, user);
    QFETCH(bool, needsAssignments);
    QFETCH(AccountScope, scope);
    using Clients = std::optional<std::set<qint64>>;
    QFETCH(Clients, accessible);

    // Only roles scoped by client need client assignments. Agents, super admins and absent users
    // do not.
    QCOMPARE(AccountScope::needsClientAssignments(user), needsAssignments);
    // Own-accounts-only mode is expected exactly for the rows whose scope carries an agent uuid.
    QCOMPARE(AccountScope::worksOwnAccountsOnly(user), scope.agentUuid.has_value());
    // The scope and optional set are compared with `==` under `QVERIFY`, so a failure reports no
    // values, only the failed expression.
    QVERIFY(AccountScope::forUser(user, kClients) == scope);
    QVERIFY(AccountScope::accessibleClients(user, kClients) == accessible);
}

// Rows give a user, an optional set of custom-role section ids and the two expected capabilities.
// `canManageData` looks only at the user, while `canAssign` also takes the custom sections.
void TestAccountQueryValues::capabilities_data()
{
    QTest::addColumn<std::optional<User>>("user");
    QTest::addColumn<std::optional<QSet<QString>>>("custom");  // none: no active custom role
    QTest::addColumn<bool>("canManageData");
    QTest::addColumn<bool>("canAssign");

    const std::optional<QSet<QString>> none;
    const std::optional<QSet<QString>> mediaOnly(QSet<QString>{QStringLiteral("media")});
    // The section ids are written as literal strings here rather than through `app_section::id`.
    const std::optional<QSet<QString>> crm(QSet<QString>{QStringLiteral("accounts")});
    QTest::newRow("nobody") << std::optional<User>() << none << false << false;
    // Only the super admin may manage data; every other role in these rows is refused.
    QTest::newRow("super admin") << userWithRole("super_admin") << none << true << true;
    QTest::newRow("admin") << userWithRole("admin") << none << false << true;
    QTest::newRow("supervisor") << userWithRole("supervisor") << none << false << true;
    QTest::newRow("manager") << userWithRole("manager") << none << false << true;
    QTest::newRow("agent") << userWithRole("agent") << none << false << false;
    // An unlisted role string gets neither capability.
    QTest::newRow("unknown role") << userWithRole("collector") << none << false << false;
    // The custom role's sections in place of the built-in role's, as the sidebar shows them.
    QTest::newRow("supervisor, custom role with Media only")
        << userWithRole("supervisor") << mediaOnly << false << false;
    // Assigning needs the accounts section: the supervisor keeps it with that section, and loses
    // it with Media only.
    QTest::newRow("supervisor, custom role with CRM") << userWithRole("supervisor") << crm << false << true;
    // The section alone does not make an agent able to assign.
    QTest::newRow("agent, custom role with CRM") << userWithRole("agent") << crm << false << false;
    // The super admin's capabilities ignore the custom role.
    QTest::newRow("super admin, custom role with Media only")
        << userWithRole("super_admin") << mediaOnly << true << true;
}

void TestAccountQueryValues::capabilities()
{
    QFETCH(std::optional<User>, user);
    QFETCH(std::optional<QSet<QString>>, custom);
    QFETCH(bool, canManageData);
    QFETCH(bool, canAssign);
    QCOMPARE(CollectionsCapabilities::canManageData(user), canManageData);
    QCOMPARE(CollectionsCapabilities::canAssign(user, custom), canAssign);
}

QTEST_GUILESS_MAIN(TestAccountQueryValues)
#include "tst_account_query_values.moc"
