#include "data/repositories/messaging_settings_store.h"

#include "core/messaging/gateway_address.h"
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

// How the entry tells a place that changed: set (none before), removed (none after), or changed
// from the old to the new.
QString placeChange(const QString& what, const QString& before, const QString& after)
{
    if (before.isEmpty())
        return QStringLiteral(" %1 set to %2.").arg(what, AuditWriter::quoted(after));
    if (after.isEmpty())
        return QStringLiteral(" %1 %2 removed.").arg(what, AuditWriter::quoted(before));
    return QStringLiteral(" %1 changed from %2 to %3.")
        .arg(what, AuditWriter::quoted(before), AuditWriter::quoted(after));
}

QString smtpServerText(const MessagingConfig& config)
{
    const QString host = config.smtpHost.trimmed();
    return host.isEmpty() ? QString() : host + QLatin1Char(':') + QString::number(config.smtpPort);
}

// The entry's details: a new SMS gateway address or SMTP server is told with the old and the new
// place, so that a password sent somewhere new can be traced; never a password.
QString settingsChangeDetails(const MessagingConfig& before, const MessagingConfig& after)
{
    QString details = QStringLiteral("Updated SMS/Email gateway settings.");
    if (!gateway_address::sameSmsAddress(before.smsUrl, after.smsUrl))
        details += placeChange(QStringLiteral("SMS gateway address"), gateway_address::forAudit(before.smsUrl),
                               gateway_address::forAudit(after.smsUrl));
    if (!gateway_address::sameSmtpServer(before.smtpHost, before.smtpPort, after.smtpHost, after.smtpPort))
        details += placeChange(QStringLiteral("SMTP server"), smtpServerText(before), smtpServerText(after));
    return details;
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
    // changes neither. The settings are open to whoever reaches a blasting section, custom roles
    // included: the button that opens them is on the blasting page.
    const auto permitted = [actor](SqlConnection& c) {
        ActorPermissions::requireAnySection(c, actor, {Section::SmsBlast, Section::EmailBlast},
                                            kChangingGatewaySettings);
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
                      const MessagingConfig before = MessagingConfig::fromJson(storedText(c));
                      c.insertOrUpdate(AppSettingsCompanion{.key = kSettingsKey, .value = json, .updatedAt = now});
                      AuditWriter::write(c, {QStringLiteral("messaging_config"), QStringLiteral("system"), std::nullopt,
                                             settingsChangeDetails(before, MessagingConfig::fromJson(json)), actor});
                      transaction.commit();
                  });
              })
        .unwrap();
}

}  // namespace virav
