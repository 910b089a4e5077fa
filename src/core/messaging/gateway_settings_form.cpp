/*
 * Holds the gateway settings screen as text fields, checks them and turns them into a
 * MessagingConfig. fromConfig fills the form from the stored config, problems() reports the errors
 * field by field, build() writes back the trimmed values with their defaults, and test() sends a
 * test SMS with the built settings. Stored passwords follow the address: a password saved for a
 * gateway or SMTP server carries over only while the form still names that place, and is dropped
 * once the place changes.
 */
#include "core/messaging/gateway_settings_form.h"

#include "core/collections/text_trim.h"
#include "core/messaging/gateway_address.h"
#include "core/messaging/messaging_service.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace virav {
namespace {

std::optional<int> gatewayFormNumber(const QString& text)
{
    bool ok = false;
    const int value = trimText(text).toInt(&ok);
    // Blank or non-numeric text gives no value, which the callers replace with their defaults.
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString gatewayFormTextOr(const QString& text, const QString& fallback)
{
    const QString trimmed = trimText(text);
    return trimmed.isEmpty() ? fallback : trimmed;
}

QString gatewayFormText(const char* text)
{
    return QCoreApplication::translate("GatewaySettingsForm", text);
}

// The trimmed URL without the slashes at its end, as it is stored.
QString gatewayFormUrl(const QString& text)
{
    QString url = trimText(text);
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

// An address the gateway client can send to: http or https, a host, no user, query or fragment.
bool isGatewayAddress(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // Strict parsing refuses what a lenient read would repair, and a user part is refused, so no
    // credential sits in the stored address.
    return parsed.isValid() && (scheme == u"http" || scheme == u"https") && !parsed.host().isEmpty() &&
           parsed.userInfo().isEmpty() && !parsed.hasQuery() && !parsed.hasFragment();
}

bool isNetworkPort(QStringView text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const QString trimmed = trimText(text);
    // Only 1 to 5 digits pass the pattern before the number is read, so signs and inner blanks
    // fail. "0080" passes as 80, and "70000" fails the range.
    if (!digits.match(trimmed).hasMatch())
        return false;
    const int port = trimmed.toInt();
    return port >= 1 && port <= 65535;
}

}  // namespace

GatewaySettingsForm GatewaySettingsForm::fromConfig(const MessagingConfig& stored)
{
    GatewaySettingsForm form;
    form.gatewayType = stored.gatewayType;
    form.baseUrl = stored.smsUrl;
    form.user = stored.smsUser;
    form.trunk = stored.smsTrunk;
    form.port = stored.smsPort;
    form.reportPort = stored.smsReportPort;
    // Numbers become text here, and build() reads them back.
    form.throttle = QString::number(stored.throttleMs);
    form.smtpHost = stored.smtpHost;
    form.smtpPort = QString::number(stored.smtpPort);
    form.smtpUser = stored.smtpUser;
    form.smtpFrom = stored.smtpFrom;
    return form;
}

QString GatewaySettingsForm::proposedThrottle(const QString& gatewayType)
{
    return gatewayType == kT200 ? QStringLiteral("10000") : QStringLiteral("4000");
}

void GatewaySettingsForm::chooseGatewayType(const std::optional<QString>& type)
{
    // Choosing no type picks the T200. Every choice resets the throttle to the type's proposed
    // value: 10000 ms for a T200, else 4000.
    gatewayType = type.value_or(kT200);
    throttle = proposedThrottle(gatewayType);
}

GatewaySettingsForm::Problems GatewaySettingsForm::problems(const MessagingConfig& stored) const
{
    Problems found;
    // Anything else is sent to as typed, and the blasting screen would show it as a live gateway.
    if (const QString url = gatewayFormUrl(baseUrl); !url.isEmpty() && !isGatewayAddress(url))
        found.baseUrl = gatewayFormText("Enter the gateway's address starting with http:// or https://, such as "
                                        "http://192.168.1.10:80.");
    if (gatewayType == kT200) {
        const QStringList ports = port.split(QLatin1Char(','));
        // Blank pieces pass, so "1, ,3" is accepted but "1,x" is not.
        const bool allPorts = std::all_of(ports.begin(), ports.end(), [](const QString& piece) {
            return trimText(piece).isEmpty() || isNetworkPort(piece);
        });
        if (!allPorts)
            found.port = gatewayFormText("Each port is a whole number from 1 to 65535; separate several with commas.");
    } else if (!trimText(reportPort).isEmpty() && !isNetworkPort(reportPort)) {
        found.reportPort = gatewayFormText("The port is a whole number from 1 to 65535.");
    }
    // A pause of nothing would let a blast outrun the gateway.
    if (const auto value = gatewayFormNumber(throttle); value && *value <= 0)
        found.throttle = gatewayFormText("The throttle must be a whole number of milliseconds above 0.");
    // A blank SMTP port is allowed, and build() stores 587 for it.
    if (!trimText(smtpPort).isEmpty() && !isNetworkPort(smtpPort))
        found.smtpPort = gatewayFormText("The port is a whole number from 1 to 65535.");
    // The password checks compare against the stored config, since only a changed place calls for
    // retyping.
    if (needsSmsPassword(stored))
        found.password = gatewayFormText("The address changed: type the password again. The stored password is "
                                         "sent only to the address it was saved with.");
    if (needsSmtpPassword(stored))
        found.smtpPassword = gatewayFormText("The server changed: type the SMTP password again. The stored password "
                                             "is kept only for the server it was saved with.");
    return found;
}

bool GatewaySettingsForm::smsAddressChanged(const MessagingConfig& stored) const
{
    return !gateway_address::sameSmsAddress(gatewayFormUrl(baseUrl), stored.smsUrl);
}

bool GatewaySettingsForm::smtpServerChanged(const MessagingConfig& stored) const
{
    // A blank or unreadable port counts as 587, the value build() stores for it.
    return !gateway_address::sameSmtpServer(smtpHost, gatewayFormNumber(smtpPort).value_or(587), stored.smtpHost,
                                            stored.smtpPort);
}

// An unset password field means nothing was typed. Only then, with a stored password and a
// non-blank address that differs, must the password be retyped.
bool GatewaySettingsForm::needsSmsPassword(const MessagingConfig& stored) const
{
    // A blank address sends nothing: the settings go offline, and the stored password with them.
    return !password && !stored.smsPass.isEmpty() && !gatewayFormUrl(baseUrl).isEmpty() && smsAddressChanged(stored);
}

bool GatewaySettingsForm::needsSmtpPassword(const MessagingConfig& stored) const
{
    return !smtpPassword && !stored.smtpPass.isEmpty() && !trimText(smtpHost).isEmpty() && smtpServerChanged(stored);
}

MessagingConfig GatewaySettingsForm::build(const MessagingConfig& stored) const
{
    MessagingConfig config;
    config.gatewayType = gatewayType;
    config.smsUrl = gatewayFormUrl(baseUrl);
    config.smsUser = trimText(user);
    config.smsPass = password.value_or(smsAddressChanged(stored) ? QString() : stored.smsPass);
    config.smsTrunk = gatewayFormTextOr(trunk, QStringLiteral("GSM"));
    // Blank trunk and port fields fall back to "GSM" and "1".
    config.smsPort = gatewayFormTextOr(port, QStringLiteral("1"));
    config.smsReportPort = trimText(reportPort);
    // An unreadable throttle becomes 10000 ms; problems() flags only numbers at or below 0.
    config.throttleMs = gatewayFormNumber(throttle).value_or(10000);
    config.smtpHost = trimText(smtpHost);
    config.smtpPort = gatewayFormNumber(smtpPort).value_or(587);
    config.smtpUser = trimText(smtpUser);
    config.smtpPass = smtpPassword.value_or(smtpServerChanged(stored) ? QString() : stored.smtpPass);
    config.smtpFrom = trimText(smtpFrom);
    return config;
}

QFuture<GatewayTestResult> GatewaySettingsForm::test(const MessagingConfig& stored, platform::Clock clock,
                                                     HttpTimeouts timeouts) const
{
    // A password that must be retyped stops the test before any request is made; the problem text
    // comes back at once in a ready future, with the flag false.
    if (const std::optional<QString> needed = problems(stored).password)
        return QtFuture::makeReadyFuture(GatewayTestResult{*needed, false});
    // The service's futures outlive it, so this client may go when the call returns.
    MessagingService service(build(stored), clock ? std::move(clock) : platform::systemClock(), timeouts);
    // The number is trimmed, and the test uses the built config, not the stored one.
    return service.testSms(trimText(testNumber));
}

}  // namespace virav
