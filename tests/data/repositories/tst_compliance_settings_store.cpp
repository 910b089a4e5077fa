/*
 * Exercises ComplianceSettingsStore against a temporary database: reading the compliance config
 * with a fallback to defaults, saving it with permission checks, value checks and an audit entry,
 * counting today's contact attempts for an account, and judging whether a contact may go ahead.
 * Each test builds its own Fixture, so the database is fresh and is seeded with users in several
 * roles and states. The store's clock is pinned to kNow, which makes stored timestamps and "today"
 * deterministic. The data-driven cases pair each `_data` function with the slot of the same name,
 * which reads the row's columns through QFETCH.
 */
#include "data/repositories/actor_permissions.h"
#include "data/repositories/compliance_settings_store.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/temp_database.h"
#include "tables/app_settings_table.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"

#include <QTest>
#include <QUuid>

using namespace virav;

// These registrations let QTest::addColumn and QFETCH carry these types, and the optional string,
// through the test data tables.
Q_DECLARE_METATYPE(ComplianceConfig)
Q_DECLARE_METATYPE(Actor)
Q_DECLARE_METATYPE(CollectionAccount)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Late evening: outside the default call window, so consent and the override decide.
const QDateTime kNow(QDate(2026, 3, 2), QTime(23, 0, 0));
// Start of kNow's day, the earliest instant that still counts as today in the attempt-counting
// test.
const QDateTime kMidnight(QDate(2026, 3, 2), QTime(0, 0, 0));
const QString kAccount = QStringLiteral("acc-1");

// Its uuid and name match the admin user row the Fixture inserts.
const Actor kAdmin{QStringLiteral("actor-uuid"), QStringLiteral("Actor")};
// Matches the user row the Fixture inserts with role super_admin.
const Actor kSuperAdmin{QStringLiteral("super-uuid"), QStringLiteral("Sam Super")};

// The store is declared after temp because members are built in declaration order, so temp.db()
// exists when the store is constructed.
struct Fixture {
    test::TempDatabase temp;
    ComplianceSettingsStore store{temp.db(), [] { return kNow; }};

    Fixture()
    {
        // Seeds one user per case the permission tests need. The supervisor, manager and agent
        // users use the role name as their uuid, so a data row can build an Actor from the role
        // string alone.
        test::insertRow(temp,
                        test::userRow(QStringLiteral("actor-uuid"), QStringLiteral("Actor"), QStringLiteral("admin")));
        test::insertRow(temp, test::userRow(QStringLiteral("super-uuid"), QStringLiteral("Sam Super"),
                                            QStringLiteral("super_admin")));
        for (const char* role : {"supervisor", "manager", "agent"})
            test::insertRow(
                temp, test::userRow(QString::fromLatin1(role), QStringLiteral("A user"), QString::fromLatin1(role)));
        // Same role as the signing admin but soft-deleted, so its refusal message differs from the
        // one for a missing right.
        auto gone = test::userRow(QStringLiteral("deleted-admin"), QStringLiteral("Gone"), QStringLiteral("admin"));
        gone.deletedAt = std::optional<QDateTime>(kNow);
        test::insertRow(temp, gone);
        // Active flag cleared, which produces its own "deactivated" refusal.
        auto inactive =
            test::userRow(QStringLiteral("inactive-admin"), QStringLiteral("Idle"), QStringLiteral("admin"));
        inactive.isActive = false;
        test::insertRow(temp, inactive);
    }

    // Inserts one collection activity with a fresh uuid. The lambda captures by value because it
    // runs inside temp.run after the arguments have been read.
    void logActivity(const QString& account, const QString& type, const QDateTime& occurredAt,
                     const std::optional<QDateTime>& deletedAt = std::nullopt)
    {
        temp.run([=](SqlConnection& c) {
            c.insert(CollectionActivitiesCompanion{.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                   .accountUuid = account,
                                                   .type = type,
                                                   .occurredAt = occurredAt,
                                                   .deletedAt = deletedAt});
        });
    }

    // Reads the raw settings rows directly, so a test can assert there is exactly one row and
    // compare its stored JSON text byte for byte.
    std::vector<AppSetting> settingsRows()
    {
        return temp.run([](SqlConnection& c) {
            return c.selectRows<AppSetting>(
                QStringLiteral("SELECT * FROM app_settings WHERE key = 'compliance_config'"));
        });
    }
};

// Minimal account with agingDays 0, so in checkContact only the consent flags and the flags set
// per row can lift the call-window refusal.
CollectionAccount account(bool consentCall, bool consentSms)
{
    CollectionAccount row;
    row.uuid = kAccount;
    row.agingDays = 0;
    row.consentCall = consentCall;
    row.consentSms = consentSms;
    return row;
}

}  // namespace

class TestComplianceSettingsStore : public QObject {
    Q_OBJECT

private slots:
    void nothingStoredGivesTheDefaults();
    void saveStoresTheRowAndAudits_data();
    void saveStoresTheRowAndAudits();
    void secondSaveReplacesTheRow();
    void refusedSaveWritesNothing_data();
    void refusedSaveWritesNothing();
    void attemptsTodayCountsOnlyTodaysLiveContacts();
    void checkContact_data();
    void checkContact();
};

void TestComplianceSettingsStore::nothingStoredGivesTheDefaults()
{
    Fixture f;
    // With no settings row, reading must produce exactly ComplianceConfig::defaults().
    QCOMPARE(test::await(f.store.complianceConfig()), ComplianceConfig::defaults());
}

void TestComplianceSettingsStore::saveStoresTheRowAndAudits_data()
{
    QTest::addColumn<ComplianceConfig>("config");
    QTest::addColumn<Actor>("actor");
    QTest::addColumn<QString>("storedText");
    QTest::addColumn<QString>("auditLine");

    // The stored text keeps a fixed key order. The audit line carries the setting key, the actor's
    // uuid and name, and the message.
    QTest::newRow("kill switch off")
        << ComplianceConfig{8, 20, 2, false, 30} << Actor{QStringLiteral("actor-uuid"), QStringLiteral("Actor")}
        << QStringLiteral("{\"callWindowStartHour\":8,\"callWindowEndHour\":20,\"dailyFreqCap\":2,"
                          "\"killSwitch\":false,\"pastDueOverrideDays\":30}")
        << QStringLiteral("compliance_config|system|-|actor-uuid|Actor|Updated compliance settings.");
    // With the kill switch on, the audit message gains the "(KILL SWITCH ON)" suffix.
    QTest::newRow("kill switch on, by the super administrator")
        << ComplianceConfig{6, 22, 3, true, 15} << kSuperAdmin
        << QStringLiteral("{\"callWindowStartHour\":6,\"callWindowEndHour\":22,\"dailyFreqCap\":3,"
                          "\"killSwitch\":true,\"pastDueOverrideDays\":15}")
        << QStringLiteral(
               "compliance_config|system|-|super-uuid|Sam Super|Updated compliance settings (KILL SWITCH ON).");
}

void TestComplianceSettingsStore::saveStoresTheRowAndAudits()
{
    QFETCH(ComplianceConfig, config);
    QFETCH(Actor, actor);
    QFETCH(QString, storedText);
    QFETCH(QString, auditLine);
    Fixture f;

    test::await(f.store.setComplianceConfig(config, actor));

    const auto rows = f.settingsRows();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows.front().value, std::optional(storedText));
    // updatedAt comes from the store's injected clock, so it equals kNow.
    QCOMPARE(rows.front().updatedAt, kNow);
    QCOMPARE(test::auditTrail(f.temp.db()), QStringList{auditLine});
    // Reading back after the save must give the same config, which proves the stored JSON
    // round-trips.
    QCOMPARE(test::await(f.store.complianceConfig()), config);
}

void TestComplianceSettingsStore::secondSaveReplacesTheRow()
{
    Fixture f;
    // A second save by a different actor overwrites the single row. The audit trail still grows by
    // one entry per save, reaching 2.
    test::await(f.store.setComplianceConfig({1, 2, 3, true, 4}, kAdmin));
    const ComplianceConfig second{9, 17, 1, false, 60};
    test::await(f.store.setComplianceConfig(second, kSuperAdmin));

    QCOMPARE(f.settingsRows().size(), size_t(1));
    QCOMPARE(test::await(f.store.complianceConfig()), second);
    QCOMPARE(test::auditTrail(f.temp.db()).size(), 2);
}

void TestComplianceSettingsStore::refusedSaveWritesNothing_data()
{
    QTest::addColumn<ComplianceConfig>("config");
    QTest::addColumn<Actor>("actor");
    // Picks which exception the slot must catch: PermissionDeniedError when true,
    // std::invalid_argument when false.
    QTest::addColumn<bool>("permission");  // refused for who saves, else for the values
    QTest::addColumn<QString>("message");

    const ComplianceConfig valid{8, 20, 2, true, 30};
    const QString denied =
        QStringLiteral("Changing the compliance settings needs the super administrator or an administrator with "
                       "access to CRM.");
    QTest::newRow("nobody signed in") << valid << Actor{} << true << denied;
    for (const char* role : {"supervisor", "manager", "agent"})
        QTest::newRow(role) << valid << Actor{QString::fromLatin1(role), QStringLiteral("A user")} << true << denied;
    // An account that may no longer act is told so rather than what the right needs.
    const QString gone = QStringLiteral("Changing the compliance settings was refused: your account no longer exists.");
    QTest::newRow("deleted administrator") << valid << Actor{QStringLiteral("deleted-admin"), {}} << true << gone;
    QTest::newRow("inactive administrator")
        << valid << Actor{QStringLiteral("inactive-admin"), {}} << true
        << QStringLiteral("Changing the compliance settings was refused: your account has been deactivated.");
    // A display name of "Admin" does not help: an actor with no user row gets the same "no longer
    // exists" message as a deleted one.
    QTest::newRow("unknown user") << valid << Actor{QStringLiteral("stranger"), QStringLiteral("Admin")} << true
                                  << gone;

    QTest::newRow("negative cap") << ComplianceConfig{8, 20, -1, false, 30} << kAdmin << false
                                  << QStringLiteral("The daily contact cap cannot be negative.");
    QTest::newRow("negative override") << ComplianceConfig{8, 20, 3, false, -1} << kAdmin << false
                                       << QStringLiteral("The past-due override cannot be negative.");
    // Equal start and end hours are refused, so the window must be strictly increasing.
    QTest::newRow("end equals start") << ComplianceConfig{9, 9, 3, false, 15} << kAdmin << false
                                      << QStringLiteral("The call window must end after it starts.");
    QTest::newRow("end before start") << ComplianceConfig{22, 6, 3, false, 15} << kSuperAdmin << false
                                      << QStringLiteral("The call window must end after it starts.");
    // An end hour of 24 is refused when saving, even though it comes after the start hour.
    QTest::newRow("hour past 23") << ComplianceConfig{6, 24, 3, false, 15} << kAdmin << false
                                  << QStringLiteral("The call window hours must be from 0 to 23.");
}

void TestComplianceSettingsStore::refusedSaveWritesNothing()
{
    QFETCH(ComplianceConfig, config);
    QFETCH(Actor, actor);
    QFETCH(bool, permission);
    QFETCH(QString, message);
    Fixture f;
    // A valid config is saved first, so each refused save can be shown to leave it, and its single
    // audit entry, unchanged.
    const ComplianceConfig before{7, 19, 4, false, 20};
    test::await(f.store.setComplianceConfig(before, kAdmin));

    // If no exception is thrown, QFAIL ends the test. An exception of any other type escapes both
    // catches and fails the test.
    try {
        test::await(f.store.setComplianceConfig(config, actor));
        QFAIL("the save went through");
    } catch (const PermissionDeniedError& error) {
        QVERIFY(permission);
        QCOMPARE(QString::fromStdString(error.what()), message);
    } catch (const std::invalid_argument& error) {
        QVERIFY(!permission);
        QCOMPARE(QString::fromStdString(error.what()), message);
    }
    // Neither the settings row nor the audit trail may change on refusal: only the one entry from
    // the earlier save remains.
    QCOMPARE(test::await(f.store.complianceConfig()), before);
    QCOMPARE(test::auditTrail(f.temp.db()).size(), 1);
}

void TestComplianceSettingsStore::attemptsTodayCountsOnlyTodaysLiveContacts()
{
    Fixture f;
    // The call at midnight, the sms and the field visit at 23:00 count, giving 3. Together they
    // show the start of the day is inclusive and that sms and field count as contacts.
    f.logActivity(kAccount, QStringLiteral("call"), kMidnight);
    f.logActivity(kAccount, QStringLiteral("sms"), kNow);
    f.logActivity(kAccount, QStringLiteral("field"), kNow);
    // None of these counts.
    f.logActivity(kAccount, QStringLiteral("call"), kMidnight.addSecs(-1));
    // Soft-deleted at kNow, so it is excluded although it happened today.
    f.logActivity(kAccount, QStringLiteral("call"), kNow, kNow);
    f.logActivity(kAccount, QStringLiteral("note"), kNow);
    f.logActivity(kAccount, QStringLiteral("email"), kNow);
    f.logActivity(kAccount, QStringLiteral("payment"), kNow);
    f.logActivity(QStringLiteral("acc-2"), QStringLiteral("call"), kNow);

    QCOMPARE(test::await(f.store.attemptsToday(kAccount)), qint64(3));
    // An account with no activities gives 0.
    QCOMPARE(test::await(f.store.attemptsToday(QStringLiteral("acc-none"))), qint64(0));
}

void TestComplianceSettingsStore::checkContact_data()
{
    QTest::addColumn<std::optional<QString>>("storedText");
    QTest::addColumn<CollectionAccount>("account");
    QTest::addColumn<bool>("sms");
    QTest::addColumn<int>("attemptsToday");
    QTest::addColumn<std::optional<QString>>("reason");

    const std::optional<QString> none;
    // With nothing stored, the reason text shows the window and past-due override the store falls
    // back on.
    const std::optional<QString> outside(
        QStringLiteral("Outside call window (6 AM\u201310 PM). Not >15d past due and no consent."));
    // Sixteen days past due is one more than the 15 in the message, so the contact is allowed
    // without consent.
    CollectionAccount overdue = account(false, false);
    overdue.agingDays = 16;
    CollectionAccount flagged = account(true, true);
    // Both consents are set, yet the do-not-contact flag still refuses the contact.
    flagged.doNotContact = true;

    QTest::newRow("sms uses sms consent") << none << account(false, true) << true << 0 << none;
    QTest::newRow("call ignores sms consent") << none << account(false, true) << false << 0 << outside;
    QTest::newRow("call uses call consent") << none << account(true, false) << false << 0 << none;
    QTest::newRow("sms ignores call consent") << none << account(true, false) << true << 0 << outside;
    QTest::newRow("days past due passed on") << none << overdue << false << 0 << none;
    QTest::newRow("do-not-contact passed on")
        << none << flagged << false << 0 << std::optional(QStringLiteral("Account is flagged Do-Not-Contact."));
    // Only the cap is stored. Two calls logged today meet the cap of 2, so even a consenting
    // account is refused.
    QTest::newRow("stored cap and today's count")
        << std::optional(QStringLiteral("{\"dailyFreqCap\":2}")) << account(true, true) << true << 2
        << std::optional(QStringLiteral("Daily contact cap reached (2 per day)."));
    // A stored end hour of 24 puts 23:00 inside the window (23 < 24), so an account without
    // consent is allowed. This shows the stored window, not the default, is applied.
    QTest::newRow("stored window") << std::optional(QStringLiteral("{\"callWindowEndHour\":24}"))
                                   << account(false, false) << false << 0 << none;
}

void TestComplianceSettingsStore::checkContact()
{
    QFETCH(std::optional<QString>, storedText);
    QFETCH(CollectionAccount, account);
    QFETCH(bool, sms);
    QFETCH(int, attemptsToday);
    QFETCH(std::optional<QString>, reason);
    Fixture f;
    if (storedText) {
        // Written straight into app_settings under the store's key, bypassing
        // setComplianceConfig's value checks, so texts that a save would reject can be tested.
        f.temp.run([storedText](SqlConnection& c) {
            c.insertOrUpdate(AppSettingsCompanion{.key = ComplianceSettingsStore::kSettingsKey, .value = storedText});
        });
    }
    // Each call is logged at 22:59, still today, so it counts toward the cap.
    for (int i = 0; i < attemptsToday; ++i)
        f.logActivity(account.uuid, QStringLiteral("call"), kNow.addSecs(-60));

    const ComplianceResult result = test::await(f.store.checkContact(account, sms));

    QCOMPARE(result.reason, reason);
    // A result is allowed exactly when it carries no reason.
    QCOMPARE(result.allowed, !reason.has_value());
}

QTEST_GUILESS_MAIN(TestComplianceSettingsStore)
#include "tst_compliance_settings_store.moc"
