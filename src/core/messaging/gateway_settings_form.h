#pragma once

#include "core/messaging/messaging_config.h"
#include "core/messaging/send_result.h"
#include "core/network/http_timeouts.h"
#include "core/platform/clock.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace virav {

// The gateway settings as typed into the settings dialog, and the rules that turn them into a
// MessagingConfig. The stored passwords are never put into the form: a password is none until the
// user types one, and an untouched password keeps the stored one.
struct GatewaySettingsForm {
    static inline const QString kT200 = QStringLiteral("t200");
    static inline const QString kYeastar = QStringLiteral("yeastar");

    QString gatewayType = kT200;
    QString baseUrl;
    QString user;
    std::optional<QString> password;
    QString trunk = QStringLiteral("GSM");
    QString port = QStringLiteral("1");
    QString reportPort = QStringLiteral("8260");
    QString throttle = QStringLiteral("10000");
    QString testNumber;
    QString smtpHost;
    QString smtpPort = QStringLiteral("587");
    QString smtpUser;
    std::optional<QString> smtpPassword;
    QString smtpFrom;

    // The form showing stored settings; both passwords untouched, the test number empty.
    static GatewaySettingsForm fromConfig(const MessagingConfig& stored);

    // The throttle each gateway type proposes: 10000 ms for "t200", 4000 for any other type.
    static QString proposedThrottle(const QString& gatewayType);

    // Switches the type (none counts as "t200") and puts its proposed throttle into the field,
    // whatever was typed there; every other field keeps its text.
    void chooseGatewayType(const std::optional<QString>& type);

    // Why the form cannot be saved, or none: a throttle that reads as a whole number of 0 or less.
    std::optional<QString> problem() const;

    // The settings the form describes. URL trimmed without trailing slashes; trunk and port
    // default when blank; unreadable numbers take their defaults; passwords exactly as typed, or
    // the stored ones when untouched.
    MessagingConfig build(const MessagingConfig& stored) const;

    // Tries the settings on screen, saved or not, with a gateway client of their own: nothing is
    // stored and no shared client is touched. Never fails; an empty clock is the system's.
    QFuture<GatewayTestResult> test(const MessagingConfig& stored, platform::Clock clock = platform::systemClock(),
                                    HttpTimeouts timeouts = {}) const;

    bool operator==(const GatewaySettingsForm&) const = default;
};

}  // namespace virav
