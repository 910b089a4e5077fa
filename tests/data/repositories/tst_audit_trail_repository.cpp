#include "core/access/audit_action_look.h"
#include "data/repositories/audit_trail_repository.h"
#include "support/await_future.h"
#include "support/temp_database.h"

#include <QTest>

using namespace virav;
using audit_look::AuditIcon;
using audit_look::AuditLook;
using audit_look::AuditTint;
using virav::test::await;

Q_DECLARE_METATYPE(virav::audit_look::AuditLook)

class TestAuditTrailRepository : public QObject {
    Q_OBJECT

private slots:
    void latestEntriesNewestFirst();
    void looks_data();
    void looks();
};

void TestAuditTrailRepository::latestEntriesNewestFirst()
{
    test::TempDatabase temp;
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    temp.run([&start](SqlConnection& c) {
        // Written out of time order; two share a second.
        const int minutes[] = {5, 40, 2, 40, 17};
        for (int i = 0; i < 5; ++i) {
            auto row = AuditLogsCompanion::insert(QStringLiteral("entry-%1").arg(i), QStringLiteral("login"));
            row.createdAt = start.addSecs(minutes[i] * 60);
            row.details = std::optional<QString>(QString::number(i));
            c.insert(row);
        }
    });
    AuditTrailRepository trail(temp.db());
    QStringList order;
    for (const AuditLog& entry : await(trail.latest(3)))
        order << *entry.details;
    QCOMPARE(order, (QStringList{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("4")}));
    QCOMPARE(await(trail.latest()).size(), size_t(5));
}

void TestAuditTrailRepository::looks_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<AuditLook>("look");
    QTest::newRow("login") << "login" << AuditLook{AuditIcon::SignIn, AuditTint::Success};
    QTest::newRow("logout") << "logout" << AuditLook{AuditIcon::SignOut, AuditTint::Muted};
    QTest::newRow("login_failed") << "login_failed" << AuditLook{AuditIcon::ShieldCross, AuditTint::Danger};
    QTest::newRow("password_change") << "password_change" << AuditLook{AuditIcon::Password, AuditTint::Gold};
    QTest::newRow("create") << "create" << AuditLook{AuditIcon::PlusCircle, AuditTint::Success};
    QTest::newRow("seed") << "seed" << AuditLook{AuditIcon::PlusCircle, AuditTint::Success};
    QTest::newRow("delete") << "delete" << AuditLook{AuditIcon::Bin, AuditTint::Danger};
    QTest::newRow("import") << "import" << AuditLook{AuditIcon::FileUpload, AuditTint::Muted};
    QTest::newRow("update") << "update" << AuditLook{AuditIcon::EmptyCircle, AuditTint::Muted};
    QTest::newRow("force_delete") << "force_delete" << AuditLook{AuditIcon::EmptyCircle, AuditTint::Muted};
    QTest::newRow("letter case counts") << "Login" << AuditLook{AuditIcon::EmptyCircle, AuditTint::Muted};
}

void TestAuditTrailRepository::looks()
{
    QFETCH(QString, action);
    QFETCH(AuditLook, look);
    QVERIFY(audit_look::forAction(action) == look);
}

QTEST_GUILESS_MAIN(TestAuditTrailRepository)
#include "tst_audit_trail_repository.moc"
