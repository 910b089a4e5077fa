// The last active super admin of a PC against pages of pulled users, written by the local store as
// a synchronisation writes them: a change the office made is never undone or sent again, and the
// PC keeps its last super admin on itself alone until another exists here.

#include "data/repositories/auth_repository.h"
#include "data/repositories/local_sync_store.h"
#include "support/await_future.h"
#include "support/temp_database.h"
#include "support/ui_await.h"
#include "support/user_rows.h"
#include "tables/users_table.h"

#include <QTest>

using namespace virav;
using test::await;

namespace {

// Rows stored here carry kMade and pulled rows carry kLater, a hundred seconds on, so each pulled
// row is newer than its stored copy.
constexpr qint64 kMade = 1'700'000'000;
constexpr qint64 kLater = kMade + 100;

// A user as a test writes it: by default an active super admin, not removed, stamped kLater. Rows
// set just the username and role, or named fields only.
struct Person {
    QString username;
    QString role = QStringLiteral("super_admin");
    bool active = true;
    bool removed = false;
    qint64 at = kLater;  // updated_at, the stamp of every column
};

// Made alike on every PC: only the username tells people apart.
QString uuidOf(const QString& username)
{
    // The username's Latin-1 bytes as hex, padded with '0' or cut to twelve characters, end the
    // uuid: "boss" gives 626f7373 followed by 0000. A stored row and a pulled row of one username
    // therefore share a uuid.
    const QByteArray hex = QByteArray(username.toLatin1().toHex()).leftJustified(12, '0').left(12);
    return QStringLiteral("0000000a-0000-4000-8000-") + QString::fromLatin1(hex);
}

RowMap userRow(const Person& person)
{
    // created_at comes from the name's length: boss and heir get kMade + 4, chief gets kMade + 5.
    // deleted_at carries the row's own stamp only when the person is removed.
    return RowMap{
        {"uuid", uuidOf(person.username).toStdString()},
        {"name", person.username.toStdString()},
        {"username", person.username.toStdString()},
        {"password_hash", "*"},
        {"role", person.role.toStdString()},
        {"is_active", person.active ? 1 : 0},
        {"created_at", kMade + person.username.size()},  // the shorter name was made first
        {"updated_at", person.at},
        {"deleted_at", person.removed ? RowMap(person.at) : RowMap()},
    };
}

// All people go into one users table of one page, in the order given; this is how
// aPageIsJudgedWhole tries both orders of the same two changes.
PulledPage usersPage(const std::vector<Person>& people)
{
    PulledTable table{QStringLiteral("users"), {}};
    for (const Person& person : people)
        table.rows.push_back(userRow(person));
    return PulledPage{{std::move(table)}};
}

using People = std::vector<Person>;

}  // namespace

class TestKeptSuperAdmin : public QObject {
    Q_OBJECT

private slots:
    void init();
    void aPageIsJudgedWhole_data();
    void aPageIsJudgedWhole();
    void aKeptOneGivesWayToALaterPage_data();
    void aKeptOneGivesWayToALaterPage();
    void aKeptOneGivesWayToOneMadeHere();
    void aKeptOneWaitsToGoOutWithTheOfficesValues();

private:
    // Stores the people as synchronised rows made at kMade.
    void store(const People& people);
    User user(const QString& username);
    QStringList activeSuperAdmins();
    QStringList kept(const ApplyOutcome& outcome);
    QStringList pendingCollected();

    std::unique_ptr<test::TempDatabase> temp_;
    std::unique_ptr<LocalSyncStore> store_;
};

// Runs before each test function and before each of its data rows, so every case starts from a new
// database with a store bound to it.
void TestKeptSuperAdmin::init()
{
    temp_ = std::make_unique<test::TempDatabase>();
    store_ = std::make_unique<LocalSyncStore>(temp_->db());
}

void TestKeptSuperAdmin::store(const People& people)
{
    PulledPage made;
    // Each person is copied, restamped at kMade and sent in a table of its own, through the same
    // applyPulled path that the later pages take.
    for (Person person : people) {
        person.at = kMade;
        made.tables.push_back({QStringLiteral("users"), {userRow(person)}});
    }
    await(store_->applyPulled(std::move(made), std::nullopt));
}

User TestKeptSuperAdmin::user(const QString& username)
{
    // Dereferences the optional row, so the username must already be stored.
    return *temp_->run([username](SqlConnection& c) {
        return c.selectRow<User>(QStringLiteral("SELECT * FROM users WHERE username = ?"), {username});
    });
}

QStringList TestKeptSuperAdmin::activeSuperAdmins()
{
    return temp_->run([](SqlConnection& c) {
        QStringList names;
        for (const ResultRow& row : c.select(QStringLiteral("SELECT username FROM users WHERE role = 'super_admin' AND "
                                                            "is_active = 1 AND deleted_at IS NULL ORDER BY username")))
            names << *row.text(u"username");
        return names;
    });
}

// The usernames the outcome reports as kept super admins, in notice order; notices of other kinds
// are left out.
QStringList TestKeptSuperAdmin::kept(const ApplyOutcome& outcome)
{
    QStringList names;
    for (const UserNotice& notice : outcome.userNotices) {
        if (notice.kind == UserNotice::Kind::SuperAdminKept)
            names << notice.username;
    }
    return names;
}

QStringList TestKeptSuperAdmin::pendingCollected()
{
    QStringList names;
    // Collects from the start with default limits and reads the username out of each row's JSON,
    // so an empty list means nothing would be sent.
    for (const PendingTable& table : await(store_->collectPending(PushPosition(), PushLimits())).tables) {
        for (const PendingRow& row : table.rows)
            names << QString::fromStdString(RowMap::parse(row.json).value("username", std::string()));
    }
    return names;
}

void TestKeptSuperAdmin::aPageIsJudgedWhole_data()
{
    QTest::addColumn<People>("here");    // super admins and others of this PC
    QTest::addColumn<People>("pulled");  // the page, in this order
    // superAdmins lists the active super admins here after the page; keptHere lists who the
    // outcome reports as kept.
    QTest::addColumn<QStringList>("superAdmins");
    QTest::addColumn<QStringList>("keptHere");
    const Person boss{QStringLiteral("boss")};
    // agent is heir before promotion: a pulled row with heir as a super admin changes the stored
    // agent row, since both share a username and so a uuid.
    const Person agent{QStringLiteral("heir"), QStringLiteral("agent")};
    const Person heir{QStringLiteral("heir")};
    const Person bossGone{.username = QStringLiteral("boss"), .active = false};
    // The only super admin, deactivated by the office, stays active here and is reported as kept.
    QTest::newRow("the only one deactivated")
        << People{boss} << People{bossGone} << QStringList{"boss"} << QStringList{"boss"};
    QTest::newRow("the only one demoted") << People{boss} << People{{QStringLiteral("boss"), QStringLiteral("agent")}}
                                          << QStringList{"boss"} << QStringList{"boss"};
    QTest::newRow("the only one removed")
        << People{boss} << People{{.username = QStringLiteral("boss"), .active = false, .removed = true}}
        << QStringList{"boss"} << QStringList{"boss"};
    // Both orders of the same two changes end alike: with heir promoted in the same page, the
    // deactivation of boss applies and nobody is kept.
    QTest::newRow("deactivated, then a successor promoted")
        << People{boss, agent} << People{bossGone, heir} << QStringList{"heir"} << QStringList();
    QTest::newRow("a successor promoted, then deactivated")
        << People{boss, agent} << People{heir, bossGone} << QStringList{"heir"} << QStringList();
    // heir is already a super admin here, so the deactivation of boss applies at once.
    QTest::newRow("another one here") << People{boss, heir} << People{bossGone} << QStringList{"heir"} << QStringList();
    // Of the two demoted in one page, boss at kMade + 4 was made before chief at kMade + 5, so
    // boss stays a super admin here.
    QTest::newRow("both demoted: the one made first stays")
        << People{boss, {QStringLiteral("chief")}}
        << People{{QStringLiteral("chief"), QStringLiteral("admin")}, {QStringLiteral("boss"), QStringLiteral("admin")}}
        << QStringList{"boss"} << QStringList{"boss"};
    // The removed boss is not the one kept; chief stays instead, although chief was made later.
    QTest::newRow("removed and demoted: the live one stays")
        << People{boss, {QStringLiteral("chief")}}
        << People{{.username = QStringLiteral("boss"), .active = false, .removed = true},
                  {QStringLiteral("chief"), QStringLiteral("admin")}}
        << QStringList{"chief"} << QStringList{"chief"};
}

void TestKeptSuperAdmin::aPageIsJudgedWhole()
{
    QFETCH(People, here);
    QFETCH(People, pulled);
    QFETCH(QStringList, superAdmins);
    QFETCH(QStringList, keptHere);
    store(here);
    const ApplyOutcome outcome = await(store_->applyPulled(usersPage(pulled), std::nullopt));
    QCOMPARE(activeSuperAdmins(), superAdmins);
    QCOMPARE(kept(outcome), keptHere);
    // Written as the office has it, whatever is shown here: not stamped again, nothing to send.
    for (const Person& person : pulled) {
        const User stored = user(person.username);
        QCOMPARE(stored.updatedAt.toSecsSinceEpoch(), kLater);
        QCOMPARE(stored.syncStatus, QStringLiteral("synced"));
        // A kept user's role, activity and removal differ here from the page, so for them only the
        // stamp and the sync status are compared.
        if (keptHere.contains(person.username))
            continue;
        QCOMPARE(stored.role, person.role);
        QCOMPARE(stored.isActive, person.active);
        QCOMPARE(stored.deletedAt.has_value(), person.removed);
    }
}

void TestKeptSuperAdmin::aKeptOneGivesWayToALaterPage_data()
{
    QTest::addColumn<People>("later");
    QTest::addColumn<QStringList>("superAdmins");
    QTest::addColumn<bool>("bossActive");
    QTest::addColumn<QStringList>("keptHere");
    // Fifty seconds past kLater, so the rows of the later page are newer than those the first page
    // wrote.
    const qint64 after = kLater + 50;
    QTest::newRow("a successor promoted")
        << People{{.username = QStringLiteral("heir"), .at = after}} << QStringList{"heir"} << false << QStringList();
    QTest::newRow("the kept one made active again")
        << People{{.username = QStringLiteral("boss"), .at = after}} << QStringList{"boss"} << true << QStringList();
    // Stamped kLater like the first page, the same deactivation arrives again: boss stays kept and
    // is reported once more.
    QTest::newRow("the change sent again") << People{{.username = QStringLiteral("boss"), .active = false}}
                                           << QStringList{"boss"} << true << QStringList{"boss"};
    // A page with no users rows still reports boss as kept.
    QTest::newRow("a page without users") << People{} << QStringList{"boss"} << true << QStringList{"boss"};
}

// boss is kept after a page that deactivated them; the next page may bring another super admin.
void TestKeptSuperAdmin::aKeptOneGivesWayToALaterPage()
{
    QFETCH(People, later);
    QFETCH(QStringList, superAdmins);
    QFETCH(bool, bossActive);
    QFETCH(QStringList, keptHere);
    // boss is the only super admin and heir an agent; the first page deactivates boss, who is then
    // kept.
    store({{QStringLiteral("boss")}, {QStringLiteral("heir"), QStringLiteral("agent")}});
    const ApplyOutcome first =
        await(store_->applyPulled(usersPage({{.username = QStringLiteral("boss"), .active = false}}), std::nullopt));
    QCOMPARE(kept(first), QStringList{"boss"});

    const ApplyOutcome next = await(store_->applyPulled(usersPage(later), std::nullopt));
    QCOMPARE(activeSuperAdmins(), superAdmins);
    // Once heir is promoted, the stored deactivation of boss takes effect; otherwise boss stays
    // active.
    QCOMPARE(user(QStringLiteral("boss")).isActive, bossActive);
    QCOMPARE(kept(next), keptHere);
    QCOMPARE(user(QStringLiteral("boss")).syncStatus, QStringLiteral("synced"));
}

// Another super admin made on this PC: the office's change applies here at once.
void TestKeptSuperAdmin::aKeptOneGivesWayToOneMadeHere()
{
    store({{QStringLiteral("boss")}, {QStringLiteral("heir"), QStringLiteral("agent")}});
    // The office demotes boss to agent, yet boss stays the only active super admin here.
    await(store_->applyPulled(usersPage({{QStringLiteral("boss"), QStringLiteral("agent")}}), std::nullopt));
    QCOMPARE(activeSuperAdmins(), QStringList{"boss"});
    const User boss = user(QStringLiteral("boss"));
    const User heir = user(QStringLiteral("heir"));
    // Promoting heir on this PC, acting as boss, gives a second super admin here, so the held
    // demotion is applied.
    test::awaitOnUiThread(
        AuthRepository(temp_->db()).updateUser(heir, {heir.name, AppRole::SuperAdmin, true}, test::actorOf(boss)));
    QCOMPARE(activeSuperAdmins(), QStringList{"heir"});
    const User demoted = user(QStringLiteral("boss"));
    QCOMPARE(demoted.role, QStringLiteral("agent"));
    // The demotion lands with the office's own stamp and stays synced; only heir, changed here, is
    // pending.
    QCOMPARE(demoted.updatedAt, boss.updatedAt);
    QCOMPARE(demoted.syncStatus, QStringLiteral("synced"));
    QCOMPARE(pendingCollected(), QStringList{"heir"});
}

// An edit of the kept one here (a new name) waits while they are kept: sent then, the kept values
// would bring them back on every PC. It goes out with the office's values once another super admin
// exists here.
void TestKeptSuperAdmin::aKeptOneWaitsToGoOutWithTheOfficesValues()
{
    store({{QStringLiteral("boss")}, {QStringLiteral("heir"), QStringLiteral("agent")}});
    await(store_->applyPulled(usersPage({{.username = QStringLiteral("boss"), .active = false}}), std::nullopt));
    const User boss = user(QStringLiteral("boss"));
    const AuthRepository auth(temp_->db());
    test::awaitOnUiThread(
        auth.updateUser(boss, {QStringLiteral("Bo Santos"), AppRole::SuperAdmin, true}, test::actorOf(boss)));
    QCOMPARE(user(QStringLiteral("boss")).syncStatus, QStringLiteral("pending"));
    QCOMPARE(user(QStringLiteral("boss")).isActive, true);
    // Although the row is pending, it is not collected, so its active super admin values do not
    // leave the PC.
    QCOMPARE(pendingCollected(), QStringList());

    const User heir = user(QStringLiteral("heir"));
    // heir, promoted here by boss, is the other super admin that releases the held row.
    test::awaitOnUiThread(
        auth.updateUser(heir, {heir.name, AppRole::SuperAdmin, true}, test::actorOf(user(QStringLiteral("boss")))));
    QCOMPARE(pendingCollected(), (QStringList{"boss", "heir"}));
    // Both rows go out now: boss carries the name changed here together with the office's
    // deactivation.
    const User sent = user(QStringLiteral("boss"));
    QCOMPARE(sent.name, QStringLiteral("Bo Santos"));
    QCOMPARE(sent.isActive, false);
}

QTEST_GUILESS_MAIN(TestKeptSuperAdmin)
#include "tst_kept_super_admin.moc"
