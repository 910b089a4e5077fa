/*
 * Checks that providers built from stored settings hand out new services once the saved
 * configuration changes. Fixture saves messaging settings through MessagingSettingsStore as a
 * stored administrator, with passwords held in a memory secure store, and writes compliance rows
 * straight to their table. Tests listen to keep a provider alive, invalidate
 * messagingConfigProvider after a save, and compare shared pointers to tell a kept service from a
 * rebuilt one. Requests seen by the gateway object show which settings each service used.
 */
#include "core/state/state.h"
#include "data/repositories/compliance_settings_store.h"
#include "data/repositories/messaging_settings_store.h"
#include "features/collections/state/settings_providers.h"
#include "features/common/app_database_provider.h"
#include "features/common/messaging_providers.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/memory_secure_store.h"
#include "support/provider_await.h"
#include "support/stored_compliance.h"
#include "support/t200_stand_in.h"
#include "support/temp_database.h"
#include "support/ui_await.h"
#include "support/yeastar_stand_in.h"
#include "tables/app_settings_table.h"

#include <QTest>

#include <stdexcept>

using namespace virav;
using namespace virav::state;

namespace {

const QString kSecretMd5 = QStringLiteral("5eb65d433a752f20d1da4eb86c784c8a");  // md5("secret")

struct Fixture {
    test::TempDatabase temp;
    test::MemorySecureStore secrets;
    ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()), secureStoreProvider.overrideWithValue(&secrets)}};

    // Saves as the gateway settings dialog does, as a stored administrator: the passwords go to the
    // secure store.
    void saveMessaging(const MessagingConfig& config)
    {
        const Actor admin{QStringLiteral("admin-uuid"), QStringLiteral("Admin")};
        // Adds the administrator's user row only when its uuid is missing, so repeated saves do
        // not insert it twice.
        temp.run([&admin](SqlConnection& c) {
            if (!c.selectFirst(QStringLiteral("SELECT id FROM users WHERE uuid = ?"), {*admin.uuid}))
                c.insert(test::userRow(*admin.uuid, *admin.name, QStringLiteral("admin")));
        });
        // Runs the store's save and waits for its future on the UI thread.
        test::awaitOnUiThread(MessagingSettingsStore(temp.db(), secrets).setMessagingConfig(config, admin));
    }

    void saveCompliance(const ComplianceConfig& config) { test::storeComplianceRow(temp.db(), config); }
};

SendResult send(MessagingService& service)
{
    // Sends one text to a fixed number and returns the result once the send finishes.
    return test::awaitOnUiThread(service.sendSms(QStringLiteral("09171234567"), QStringLiteral("hi")));
}

}  // namespace

class TestSettingsProviders : public QObject {
    Q_OBJECT

private slots:
    void newConfigurationRestartsTheT200Ports();
    void newConfigurationDropsTheYeastarLogin();
    void complianceConfigIsReadAfreshByTheNextWatcher();
};

void TestSettingsProviders::newConfigurationRestartsTheT200Ports()
{
    Fixture f;
    test::T200StandIn gateway;
    MessagingConfig config;
    config.smsUrl = gateway.baseUrl();
    config.smsUser = QStringLiteral("admin");
    config.smsPass = QStringLiteral("pw");
    // Three ports: the first send reports port 1, the next port 2.
    config.smsPort = QStringLiteral("1,2,3");
    f.saveMessaging(config);
    // Keeps the provider watched, so later reads get the same service back.
    const Subscription watching = f.container.listen(messagingServiceProvider, [](const auto&) {});

    const std::shared_ptr<MessagingService> first = test::settled(f.container, messagingServiceProvider);
    QCOMPARE(send(*first).detail, QStringLiteral("Sent via T200 (port 1)"));
    QCOMPARE(send(*first).detail, QStringLiteral("Sent via T200 (port 2)"));
    // Kept: every reader shares the service and its place among the ports.
    QCOMPARE(test::settled(f.container, messagingServiceProvider), first);

    config.smsUser = QStringLiteral("ops");
    f.saveMessaging(config);
    // The save alone does not refresh the provider. Invalidating its configuration makes the next
    // read build a new service.
    f.container.invalidate(messagingConfigProvider);
    const std::shared_ptr<MessagingService> second = test::settled(f.container, messagingServiceProvider);

    QVERIFY(second != first);
    QCOMPARE(second->config().smsUser, QStringLiteral("ops"));
    // The new service starts again at port 1.
    QCOMPARE(send(*second).detail, QStringLiteral("Sent via T200 (port 1)"));
    QStringList users;
    for (const auto& request : gateway.requests())
        users << test::T200StandIn::parameters(request).at(0).second;
    QCOMPARE(users, (QStringList{"account=admin", "account=admin", "account=ops"}));
}

void TestSettingsProviders::newConfigurationDropsTheYeastarLogin()
{
    Fixture f;
    test::YeastarStandIn gateway(QStringLiteral("api"), kSecretMd5);
    MessagingConfig config;
    config.gatewayType = QStringLiteral("yeastar");
    config.smsUrl = gateway.baseUrl();
    config.smsUser = QStringLiteral("api");
    // Kept in the secure store only: the login below works only if the provider reads it there.
    config.smsPass = QStringLiteral("secret");
    f.saveMessaging(config);
    // The password is stored under the store's SMS password entry.
    QCOMPARE(f.secrets.entry(MessagingSettingsStore::kSmsPasswordEntry),
             std::optional<QString>(QStringLiteral("secret")));
    const Subscription watching = f.container.listen(messagingServiceProvider, [](const auto&) {});

    const std::shared_ptr<MessagingService> first = test::settled(f.container, messagingServiceProvider);
    QCOMPARE(send(*first).state, SendState::Sent);
    QCOMPARE(send(*first).state, SendState::Sent);
    // Two sends needed one login, so the service keeps its session between sends.
    QCOMPARE(gateway.loginCount(), 1);

    // A configuration equal to the last one keeps its service, so the save must change something.
    config.throttleMs = 5000;
    f.saveMessaging(config);
    f.container.invalidate(messagingConfigProvider);
    const std::shared_ptr<MessagingService> second = test::settled(f.container, messagingServiceProvider);
    QVERIFY(second != first);
    QCOMPARE(send(*second).state, SendState::Sent);
    // The rebuilt service logs in afresh.
    QCOMPARE(gateway.loginCount(), 2);
    QCOMPARE(gateway.requests().last().target,
             QByteArrayLiteral("/api/v1.1.0/sms/send?token=") + gateway.latestToken().toUtf8());
}

void TestSettingsProviders::complianceConfigIsReadAfreshByTheNextWatcher()
{
    Fixture f;
    f.saveCompliance(ComplianceConfig::defaults().copyWith({.dailyFreqCap = 5}));
    {
        // Watching happens inside this scope, so the provider can be released when it ends.
        const Subscription watching = f.container.listen(complianceConfigProvider, [](const auto&) {});
        QCOMPARE(test::settled(f.container, complianceConfigProvider).dailyFreqCap, 5);
        // While a screen watches it, a change in the table alone does not reach it.
        f.saveCompliance(ComplianceConfig::defaults().copyWith({.dailyFreqCap = 7}));
        test::settle();
        QCOMPARE(test::settled(f.container, complianceConfigProvider).dailyFreqCap, 5);
    }
    // Waits up to 1000 ms for the container to drop the unwatched provider, so the next read
    // builds it anew and sees 7.
    QVERIFY(QTest::qWaitFor([&] { return !f.container.exists(complianceConfigProvider); }, 1000));
    QCOMPARE(test::settled(f.container, complianceConfigProvider).dailyFreqCap, 7);
}

// No widgets are built, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestSettingsProviders)
#include "tst_settings_providers.moc"
