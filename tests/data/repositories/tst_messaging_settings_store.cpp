#include "core/security/security_errors.h"
#include "data/repositories/messaging_settings_store.h"
#include "support/audit_log_reader.h"
#include "support/memory_secure_store.h"
#include "support/temp_database.h"
#include "support/ui_await.h"
#include "support/user_rows.h"
#include "tables/app_settings_table.h"

#include <QTest>

using namespace virav;
using test::MemorySecureStore;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QDateTime kNow(QDate(2026, 3, 1), QTime(10, 0, 0));
const QString kSmsEntry = MessagingSettingsStore::kSmsPasswordEntry;
const QString kSmtpEntry = MessagingSettingsStore::kSmtpPasswordEntry;
const QString kAuditLine =
    QStringLiteral("messaging_config|system|-|actor-uuid|Actor|Updated SMS/Email gateway settings.");
// The first save of filledConfig() over nothing stored.
const QString kFirstSaveLine = kAuditLine + QStringLiteral(" SMS gateway address set to \"http://10.0.0.5\". SMTP "
                                                           "server set to \"smtp.example.ph:587\".");

MessagingConfig filledConfig()
{
    MessagingConfig config;
    config.gatewayType = QStringLiteral("yeastar");
    config.smsUrl = QStringLiteral("http://10.0.0.5");
    config.smsUser = QStringLiteral("api");
    config.smsPass = QStringLiteral("sms-secret");
    config.smsPort = QStringLiteral("1,2");
    config.throttleMs = 3000;
    config.smtpHost = QStringLiteral("smtp.example.ph");
    config.smtpPass = QStringLiteral("smtp-secret");
    return config;
}

struct Fixture {
    test::TempDatabase temp;
    MemorySecureStore secrets;
    MessagingSettingsStore store{temp.db(), secrets, [] { return kNow; }};
    const Actor actor{QStringLiteral("actor-uuid"), QStringLiteral("Actor")};
    // The operations check who acts: the actor is a stored super administrator.
    const User storedActor = test::storeActor(temp.db(), actor);

    std::vector<AppSetting> settingsRows()
    {
        return temp.run([](SqlConnection& c) {
            return c.selectRows<AppSetting>(
                QStringLiteral("SELECT * FROM app_settings WHERE key = 'messaging_config'"));
        });
    }

    void storeText(const std::optional<QString>& text)
    {
        temp.run([text](SqlConnection& c) {
            c.insertOrUpdate(AppSettingsCompanion{.key = MessagingSettingsStore::kSettingsKey, .value = text});
        });
    }

    MessagingConfig read() { return test::awaitOnUiThread(store.messagingConfig()); }
};

}  // namespace

class TestMessagingSettingsStore : public QObject {
    Q_OBJECT

private slots:
    void nothingStoredGivesTheDefaults();
    void saveKeepsThePasswordsOutOfTheRow();
    void saveUpdatesTheOneRow();
    void saveTellsANewAddressWithTheOldOne_data();
    void saveTellsANewAddressWithTheOldOne();
    void clearTextPasswordsMoveAtTheFirstSave();
    void passwordSource_data();
    void passwordSource();
    void unreadableRowGivesDefaultsWithStoredPasswords_data();
    void unreadableRowGivesDefaultsWithStoredPasswords();
    void failingSecureStoreWriteLeavesTheRowAlone();
    void failingSecureStoreReadFailsTheRead();
};

void TestMessagingSettingsStore::nothingStoredGivesTheDefaults()
{
    Fixture f;
    QCOMPARE(f.read(), MessagingConfig());
}

void TestMessagingSettingsStore::saveKeepsThePasswordsOutOfTheRow()
{
    Fixture f;
    const MessagingConfig config = filledConfig();
    test::awaitOnUiThread(f.store.setMessagingConfig(config, f.actor));

    const auto rows = f.settingsRows();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows.front().value, std::optional(config.toJson()));
    QVERIFY(!rows.front().value->contains(QLatin1String("secret")));
    QCOMPARE(rows.front().updatedAt, kNow);
    QCOMPARE(f.secrets.entry(kSmsEntry), std::optional<QString>(QStringLiteral("sms-secret")));
    QCOMPARE(f.secrets.entry(kSmtpEntry), std::optional<QString>(QStringLiteral("smtp-secret")));
    QCOMPARE(test::auditTrail(f.temp.db()), QStringList{kFirstSaveLine});
    QCOMPARE(f.read(), config);
}

void TestMessagingSettingsStore::saveUpdatesTheOneRow()
{
    Fixture f;
    test::awaitOnUiThread(f.store.setMessagingConfig(filledConfig(), f.actor));
    MessagingConfig changed = filledConfig();
    changed.smsUrl = QStringLiteral("https://10.0.0.6");
    changed.smsPass.clear();
    test::awaitOnUiThread(f.store.setMessagingConfig(changed, f.actor));

    QCOMPARE(f.settingsRows().size(), size_t(1));
    QCOMPARE(f.read(), changed);
    QCOMPARE(f.secrets.entry(kSmsEntry), std::optional<QString>(QString()));
    QCOMPARE(
        test::auditTrail(f.temp.db()),
        (QStringList{kFirstSaveLine, kAuditLine + QStringLiteral(" SMS gateway address changed from "
                                                                 "\"http://10.0.0.5\" to \"https://10.0.0.6\".")}));
}

void TestMessagingSettingsStore::saveTellsANewAddressWithTheOldOne_data()
{
    QTest::addColumn<MessagingConfig>("saved");
    QTest::addColumn<QString>("told");  // what the entry adds to kAuditLine

    const MessagingConfig before = filledConfig();
    QTest::newRow("the same settings again") << before << QString();
    MessagingConfig passwords = before;
    passwords.smsPass = QStringLiteral("other-sms");
    passwords.smtpPass = QStringLiteral("other-smtp");
    QTest::newRow("new passwords alone") << passwords << QString();
    MessagingConfig sameAddress = before;
    sameAddress.smsUrl = QStringLiteral("HTTP://10.0.0.5:80");
    sameAddress.smtpHost = QStringLiteral("SMTP.example.ph");
    QTest::newRow("the same places written otherwise") << sameAddress << QString();
    MessagingConfig moved = before;
    moved.smsUrl = QStringLiteral("http://10.0.0.66:8080/relay");
    QTest::newRow("another gateway address")
        << moved << " SMS gateway address changed from \"http://10.0.0.5\" to \"http://10.0.0.66:8080/relay\".";
    MessagingConfig offline = before;
    offline.smsUrl.clear();
    QTest::newRow("the gateway address removed") << offline << " SMS gateway address \"http://10.0.0.5\" removed.";
    MessagingConfig userInAddress = before;
    userInAddress.smsUrl = QStringLiteral("http://admin:sms-secret@10.0.0.9");
    QTest::newRow("a password in the address is not told")
        << userInAddress << " SMS gateway address changed from \"http://10.0.0.5\" to \"http://10.0.0.9\".";
    MessagingConfig smtpPort = before;
    smtpPort.smtpPort = 465;
    QTest::newRow("another SMTP port")
        << smtpPort << " SMTP server changed from \"smtp.example.ph:587\" to \"smtp.example.ph:465\".";
    MessagingConfig both = before;
    both.smsUrl = QStringLiteral("https://gw.elsewhere.example");
    both.smtpHost = QStringLiteral("mail.elsewhere.example");
    QTest::newRow("both places")
        << both
        << " SMS gateway address changed from \"http://10.0.0.5\" to \"https://gw.elsewhere.example\". SMTP server "
           "changed from \"smtp.example.ph:587\" to \"mail.elsewhere.example:587\".";
}

// A password sent somewhere new can be traced: the entry names the old place and the new one, and
// never a password.
void TestMessagingSettingsStore::saveTellsANewAddressWithTheOldOne()
{
    QFETCH(MessagingConfig, saved);
    QFETCH(QString, told);
    Fixture f;
    test::awaitOnUiThread(f.store.setMessagingConfig(filledConfig(), f.actor));
    test::awaitOnUiThread(f.store.setMessagingConfig(saved, f.actor));
    const QString entry = test::auditTrail(f.temp.db()).last();
    QCOMPARE(entry, kAuditLine + told);
    QVERIFY(!entry.contains(QLatin1String("secret")));
}

void TestMessagingSettingsStore::clearTextPasswordsMoveAtTheFirstSave()
{
    Fixture f;
    f.storeText(QString::fromUtf8(R"({"smsUrl":"http://gw","smsPass":"old&sms","smtpPass":"old-smtp"})"));

    const MessagingConfig loaded = f.read();
    QCOMPARE(loaded.smsPass, QStringLiteral("old&sms"));
    QCOMPARE(loaded.smtpPass, QStringLiteral("old-smtp"));

    test::awaitOnUiThread(f.store.setMessagingConfig(loaded, f.actor));

    const QString stored = *f.settingsRows().front().value;
    QVERIFY2(!stored.contains(QLatin1String("Pass")) && !stored.contains(QLatin1String("old")), qPrintable(stored));
    QCOMPARE(f.secrets.entry(kSmsEntry), std::optional<QString>(QStringLiteral("old&sms")));
    QCOMPARE(f.secrets.entry(kSmtpEntry), std::optional<QString>(QStringLiteral("old-smtp")));
    QCOMPARE(f.read(), loaded);
}

void TestMessagingSettingsStore::passwordSource_data()
{
    QTest::addColumn<std::optional<QString>>("entry");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no entry: the clear-text value") << std::optional<QString>() << "clear";
    QTest::newRow("an entry wins") << std::optional<QString>(QStringLiteral("kept")) << "kept";
    QTest::newRow("an empty entry wins too") << std::optional<QString>(QString()) << "";
}

void TestMessagingSettingsStore::passwordSource()
{
    QFETCH(std::optional<QString>, entry);
    QFETCH(QString, expected);
    Fixture f;
    f.storeText(QString::fromUtf8(R"({"smsPass":"clear","smtpPass":"clear"})"));
    if (entry) {
        f.secrets.setEntry(kSmsEntry, *entry);
        f.secrets.setEntry(kSmtpEntry, *entry);
    }
    const MessagingConfig loaded = f.read();
    QCOMPARE(loaded.smsPass, expected);
    QCOMPARE(loaded.smtpPass, expected);
}

void TestMessagingSettingsStore::unreadableRowGivesDefaultsWithStoredPasswords_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    QTest::newRow("NULL value") << std::optional<QString>();
    QTest::newRow("empty text") << std::optional<QString>(QString());
    QTest::newRow("value of the wrong kind")
        << std::optional<QString>(QString::fromUtf8(R"({"smsUrl":"http://gw","smtpPort":"587"})"));
    QTest::newRow("not JSON") << std::optional<QString>(QStringLiteral("{smsUrl"));
}

void TestMessagingSettingsStore::unreadableRowGivesDefaultsWithStoredPasswords()
{
    QFETCH(std::optional<QString>, text);
    Fixture f;
    f.storeText(text);
    f.secrets.setEntry(kSmsEntry, QStringLiteral("s"));
    f.secrets.setEntry(kSmtpEntry, QStringLiteral("m"));

    MessagingConfig expected;
    expected.smsPass = QStringLiteral("s");
    expected.smtpPass = QStringLiteral("m");
    QCOMPARE(f.read(), expected);
}

void TestMessagingSettingsStore::failingSecureStoreWriteLeavesTheRowAlone()
{
    Fixture f;
    const QString before = QString::fromUtf8(R"({"smsUrl":"http://old"})");
    f.storeText(before);
    f.secrets.setFailing(MemorySecureStore::Operation::Write);

    QVERIFY_THROWS_EXCEPTION(SecureStoreError,
                             test::awaitOnUiThread(f.store.setMessagingConfig(filledConfig(), f.actor)));

    QCOMPARE(f.settingsRows().front().value, std::optional(before));
    QVERIFY(test::auditTrail(f.temp.db()).isEmpty());
}

void TestMessagingSettingsStore::failingSecureStoreReadFailsTheRead()
{
    Fixture f;
    f.secrets.setFailing(MemorySecureStore::Operation::Read);
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, f.read());
}

QTEST_GUILESS_MAIN(TestMessagingSettingsStore)
#include "tst_messaging_settings_store.moc"
