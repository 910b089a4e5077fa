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
// user types one, and an untouched password keeps the stored one, but only for the place it was
// saved with. A stored SMS password goes to no other gateway address (scheme, host, port, path),
// and a stored SMTP password stays with its server (host and port): whoever may open the settings
// could otherwise point them at a listener of their own and collect the password with a test.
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

    // What the form cannot take, field by field; none where a field is fine. Blank fields are
    // fine (they take their defaults), and so is a throttle that does not read as a number.
    struct Problems {
        // Not an http:// or https:// address of a host.
        std::optional<QString> baseUrl;
        // "t200": a SIM port of the list that is not a whole number from 1 to 65535.
        std::optional<QString> port;
        // Any other type: a report port that is not a whole number from 1 to 65535.
        std::optional<QString> reportPort;
        // A whole number of 0 or less.
        std::optional<QString> throttle;
        // Not a whole number from 1 to 65535.
        std::optional<QString> smtpPort;
        // The address changed while a stored password is left untouched.
        std::optional<QString> password;
        // The SMTP server changed while a stored SMTP password is left untouched.
        std::optional<QString> smtpPassword;

        bool any() const { return baseUrl || port || reportPort || throttle || smtpPort || password || smtpPassword; }
        bool operator==(const Problems&) const = default;
    };
    Problems problems(const MessagingConfig& stored) const;

    // Whether the address on screen is another than the stored one.
    bool smsAddressChanged(const MessagingConfig& stored) const;
    // Whether the SMTP server on screen is another than the stored one.
    bool smtpServerChanged(const MessagingConfig& stored) const;
    // Whether a stored password is left untouched for an address (server) it was not saved with: it
    // must be typed again. A blank address (host) needs none: it sends nothing, and the stored
    // password is not kept for it.
    bool needsSmsPassword(const MessagingConfig& stored) const;
    bool needsSmtpPassword(const MessagingConfig& stored) const;

    // The settings the form describes. URL trimmed without trailing slashes; trunk and port
    // default when blank; unreadable numbers take their defaults; passwords exactly as typed, or
    // the stored ones when untouched and the place is the stored one (none for another place).
    MessagingConfig build(const MessagingConfig& stored) const;

    // Tries the settings on screen, saved or not, with a gateway client of their own: nothing is
    // stored and no shared client is touched. With a changed address and the stored password left
    // untouched it sends nothing and says the password is needed. Never fails; an empty clock is
    // the system's.
    QFuture<GatewayTestResult> test(const MessagingConfig& stored, platform::Clock clock = platform::systemClock(),
                                    HttpTimeouts timeouts = {}) const;

    bool operator==(const GatewaySettingsForm&) const = default;
};

}  // namespace virav
