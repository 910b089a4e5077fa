#pragma once

#include "core/messaging/messaging_config.h"
#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"

#include <QFuture>
#include <QString>

namespace virav {

class AppDatabase;
class SecureStore;

// Reads and writes the gateway and SMTP settings: the JSON text in the "messaging_config" row of
// app_settings, and the two passwords in the secure store, one entry each. Call it from the UI
// thread, which must serve its events until the future finishes: each step is handed over to it.
// Saving needs a stored, live, active user who reaches SMS or Email Blasting (by built-in role, or
// by a custom role in its place); a refused save changes neither the settings nor the passwords.
class MessagingSettingsStore {
public:
    static inline const QString kSettingsKey = QStringLiteral("messaging_config");
    static inline const QString kSmsPasswordEntry = QStringLiteral("virav_sms_pass");
    static inline const QString kSmtpPasswordEntry = QStringLiteral("virav_smtp_pass");

    MessagingSettingsStore(AppDatabase& database, SecureStore& secureStore,
                           platform::Clock clock = platform::systemClock());

    // The stored settings; defaults when there is no row or its text is unreadable. A password
    // comes from the secure store, or, while the store holds no entry for it, from a clear-text
    // value that an older version left in the JSON. A failing secure store fails the future.
    QFuture<MessagingConfig> messagingConfig() const;

    // Writes both passwords to the secure store, then, in one transaction, the JSON text (which
    // never holds a password, so an old clear-text one is gone after the first save) and the
    // audit entry, which tells a changed SMS gateway address or SMTP server with the old and the new
    // one (never a password). Any failure reaches the caller; a failing secure store leaves the row
    // as it was.
    QFuture<void> setMessagingConfig(const MessagingConfig& config, const Actor& actor) const;

private:
    AppDatabase& database_;
    SecureStore& secureStore_;
    platform::Clock clock_;
};

}  // namespace virav
