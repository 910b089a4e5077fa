#pragma once

#include <QString>

#include <optional>

namespace virav {

// The SMS gateway and SMTP settings. Each field carries the name of its key in the stored JSON
// text. The two passwords are part of the value but not of its JSON form: they live in the secure
// store (see MessagingSettingsStore).
struct MessagingConfig {
    QString gatewayType = QStringLiteral("t200");  // "t200"; anything else speaks the Yeastar protocol
    QString smsUrl;                                // scheme, host and port, put in front of every request path
    QString smsUser;
    QString smsPass;
    QString smsTrunk = QStringLiteral("GSM");        // Yeastar: the trunk that sends
    QString smsPort = QStringLiteral("1");           // T200: the GSM ports to go round, comma-separated
    QString smsReportPort = QStringLiteral("8260");  // Yeastar: the port sent with the login
    int throttleMs = 10000;                          // pause between two messages of a blast
    QString smtpHost;
    int smtpPort = 587;
    QString smtpUser;
    QString smtpPass;
    QString smtpFrom;

    bool isT200() const;
    bool smsConfigured() const;
    bool smtpConfigured() const;

    // Reads the stored text. None, an empty text, a text that is not a JSON object, and an object
    // with any value of the wrong kind all give the defaults; a missing or null key takes its own
    // default. "smsPort" and "smsReportPort" take any JSON value in its text form. A password
    // found in the text (written by an older version) is read too.
    static MessagingConfig fromJson(const std::optional<QString>& text);

    // The compact JSON object of every key but the two passwords, in declaration order.
    QString toJson() const;

    bool operator==(const MessagingConfig&) const = default;
};

}  // namespace virav
