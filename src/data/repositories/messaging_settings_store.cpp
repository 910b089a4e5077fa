#include "data/repositories/messaging_settings_store.h"

#include "core/security/secure_store.h"
#include "core/state/hand_over.h"
#include "data/database/app_database.h"
#include "data/repositories/actor_permissions.h"
#include "tables/app_settings_table.h"

#include <optional>
#include <utility>

namespace virav {
namespace {

const QString kChangingGatewaySettings = QStringLiteral("Changing the gateway settings");

using Passwords = std::pair<std::optional<QString>, std::optional<QString>>;  // sms, smtp

std::optional<QString> storedText(SqlConnection& c)
{
    const auto row = c.selectRow<AppSetting>(QStringLiteral("SELECT * FROM app_settings WHERE key = ?"),
                                             {MessagingSettingsStore::kSettingsKey});
    return row ? row->value : std::nullopt;
}

MessagingConfig withPasswords(MessagingConfig config, const Passwords& passwords)
{
    if (passwords.first)
        config.smsPass = *passwords.first;
    if (passwords.second)
        config.smtpPass = *passwords.second;
    return config;
}

}  // namespace

MessagingSettingsStore::MessagingSettingsStore(AppDatabase& database, SecureStore& secureStore, platform::Clock clock)
    : database_(database),
      secureStore_(secureStore),
      clock_(std::move(clock))
{}

QFuture<MessagingConfig> MessagingSettingsStore::messagingConfig() const
{
    // The secure store and the database finish their futures on threads of their own: each step
    // is handed over to the application's thread. The steps hold the store and the database, not
    // `this`, which may go before them.
    SecureStore* const store = &secureStore_;
    AppDatabase* const database = &database_;
    QObject* const application = applicationReceiver();
    return handOver(store->read(kSmsPasswordEntry))
        .then(application,
              [store, application](const std::optional<QString>& sms) -> QFuture<Passwords> {
                  return handOver(store->read(kSmtpPasswordEntry))
                      .then(application, [sms](const std::optional<QString>& smtp) { return Passwords(sms, smtp); });
              })
        .unwrap()
        .then(application,
              [database](const Passwords& passwords) {
                  return database->run([passwords](SqlConnection& c) {
                      return withPasswords(MessagingConfig::fromJson(storedText(c)), passwords);
                  });
              })
        .unwrap();
}

QFuture<void> MessagingSettingsStore::setMessagingConfig(const MessagingConfig& config, const Actor& actor) const
{
    SecureStore* const store = &secureStore_;
    AppDatabase* const database = &database_;
    const QString json = config.toJson();
    const QDateTime now = clock_();
    // Checked before the passwords are written, and again with the settings row: a refused save
    // changes neither. The settings are open to whoever sends blasts: every role but agent.
    const auto permitted = [actor](SqlConnection& c) {
        ActorPermissions::requireTeamManager(c, actor, kChangingGatewaySettings);
    };
    QObject* const application = applicationReceiver();
    return handOver(database->run(permitted))
        .then(application, [store, smsPass = config.smsPass] { return store->write(kSmsPasswordEntry, smsPass); })
        .unwrap()
        .then(application, [store, smtpPass = config.smtpPass] { return store->write(kSmtpPasswordEntry, smtpPass); })
        .unwrap()
        .then(application,
              [database, json, now, actor, permitted] {
                  return database->run([json, now, actor, permitted](SqlConnection& c) {
                      permitted(c);
                      Transaction transaction(c);
                      c.insertOrUpdate(AppSettingsCompanion{.key = kSettingsKey, .value = json, .updatedAt = now});
                      AuditWriter::write(c, {QStringLiteral("messaging_config"), QStringLiteral("system"), std::nullopt,
                                             QStringLiteral("Updated SMS/Email gateway settings."), actor});
                      transaction.commit();
                  });
              })
        .unwrap();
}

}  // namespace virav
