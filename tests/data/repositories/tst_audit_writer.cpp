/*
 * Checks that audit entries record the acting uuid together with the name the users table holds
 * for it, not the name the caller passes in. The Fixture builds a temporary database holding a
 * stored administrator and an agent, with auth and media repositories over it. Each test writes
 * entries, either directly or through a repository operation, then reads back the user columns of
 * the newest entry. The data-driven case calls the writer inside a database job. The second case
 * renames the agent between two folder creations to show the new name is used at once.
 */
#include "data/repositories/audit_writer.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/media_repository.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/temp_database.h"
#include "support/user_rows.h"

#include <QTemporaryDir>
#include <QTest>

using namespace virav;
using virav::test::await;

namespace {

// One uuid shared by the agent's stored row and the Actor values below, so "agent-a" in the
// expected strings names a stored user.
const QString kAgentUuid = QStringLiteral("agent-a");

struct Fixture {
    test::TempDatabase temp;
    QTemporaryDir dir;
    const Actor admin{QStringLiteral("admin-uuid"), QStringLiteral("Ada Admin")};
    // Storing the administrator lets entries made as admin resolve "admin-uuid" to "Ada Admin";
    // the returned row itself is not read again.
    const User storedAdmin = test::storeActor(temp.db(), admin);
    const User agent = test::storeUser(temp.db(), {.username = QStringLiteral("agent.a"),
                                                   .role = AppRole::Agent,
                                                   .name = QStringLiteral("Agent A"),
                                                   .uuid = kAgentUuid});
    AuthRepository auth{temp.db(), [] { return std::optional<QString>(); }};
    MediaRepository media{temp.db(), dir.filePath(QStringLiteral("media"))};

    // "user_uuid|user_name" of the last entry.
    QString lastWho()
    {
        // Splits the newest trail line on "|"; fields 3 and 4 are the user uuid and user name,
        // with "-" where the column is NULL. value() gives an empty string for a missing field
        // instead of failing.
        const QStringList fields = test::auditTrail(temp.db()).last().split(QLatin1Char('|'));
        return fields.value(3) + QLatin1Char('|') + fields.value(4);
    }
};

}  // namespace

Q_DECLARE_METATYPE(Actor)

class TestAuditWriter : public QObject {
    Q_OBJECT

private slots:
    void entryNamesTheStoredUser_data();
    void entryNamesTheStoredUser();
    void aRenamedUserIsAuditedUnderTheNewNameAtOnce();
};

void TestAuditWriter::entryNamesTheStoredUser_data()
{
    QTest::addColumn<Actor>("actor");
    QTest::addColumn<QString>("who");  // user_uuid|user_name as written, "-" for NULL

    QTest::newRow("the name the row holds") << Actor{kAgentUuid, QStringLiteral("Agent A")} << "agent-a|Agent A";
    // The passed name is ignored once the uuid matches a row: the row's name is written instead.
    QTest::newRow("another user's name, given with A's uuid")
        << Actor{kAgentUuid, QStringLiteral("System Administrator")} << "agent-a|Agent A";
    QTest::newRow("no name given") << Actor{kAgentUuid, std::nullopt} << "agent-a|Agent A";
    // An unknown uuid is still written, but with no row to read, the name column stays NULL.
    QTest::newRow("a uuid no row has: no name")
        << Actor{QStringLiteral("nobody-here"), QStringLiteral("Ada Admin")} << "nobody-here|-";
    // Without a uuid, neither column is filled, so a bare name never reaches the trail.
    QTest::newRow("no uuid: nobody, whatever the name") << Actor{std::nullopt, QStringLiteral("Ada Admin")} << "-|-";
    QTest::newRow("nobody") << Actor{} << "-|-";
}

// The writer itself, as every audited operation calls it inside its own job.
void TestAuditWriter::entryNamesTheStoredUser()
{
    QFETCH(Actor, actor);
    QFETCH(QString, who);
    // A fresh database per row, so the newest entry is always the one this row wrote.
    Fixture f;
    f.temp.run([&actor](SqlConnection& c) {
        AuditWriter::write(c, {QStringLiteral("note"), QStringLiteral("system"), std::nullopt, std::nullopt, actor});
    });
    QCOMPARE(f.lastWho(), who);
}

// Through a real operation: the agent's session still holds the old name, the trail the new one.
void TestAuditWriter::aRenamedUserIsAuditedUnderTheNewNameAtOnce()
{
    Fixture f;
    const Actor session = test::actorOf(f.agent);
    await(f.media.createFolder(QStringLiteral("Before"), std::nullopt, session));
    QCOMPARE(f.lastWho(), QStringLiteral("agent-a|Agent A"));

    // The rename is made as the administrator, so its own entry names the admin, not the agent.
    await(f.auth.updateUser(f.agent, {.name = QStringLiteral("Agent Alvarez"), .role = AppRole::Agent}, f.admin));
    QCOMPARE(f.lastWho(), QStringLiteral("admin-uuid|Ada Admin"));
    // session still carries "Agent A"; the name comes from the stored row at write time.
    await(f.media.createFolder(QStringLiteral("After"), std::nullopt, session));
    QCOMPARE(f.lastWho(), QStringLiteral("agent-a|Agent Alvarez"));
    // A caller that names someone else under the agent's uuid changes nothing.
    await(f.media.createFolder(QStringLiteral("Posing"), std::nullopt,
                               {kAgentUuid, QStringLiteral("System Administrator")}));
    QCOMPARE(f.lastWho(), QStringLiteral("agent-a|Agent Alvarez"));
}

QTEST_GUILESS_MAIN(TestAuditWriter)
#include "tst_audit_writer.moc"
