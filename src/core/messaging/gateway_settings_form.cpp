#include "core/messaging/gateway_settings_form.h"

#include "core/collections/text_trim.h"
#include "core/messaging/messaging_service.h"

#include <QCoreApplication>

namespace virav {
namespace {

std::optional<int> gatewayFormNumber(const QString& text)
{
    bool ok = false;
    const int value = trimText(text).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString gatewayFormTextOr(const QString& text, const QString& fallback)
{
    const QString trimmed = trimText(text);
    return trimmed.isEmpty() ? fallback : trimmed;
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
    gatewayType = type.value_or(kT200);
    throttle = proposedThrottle(gatewayType);
}

std::optional<QString> GatewaySettingsForm::problem() const
{
    // A pause of nothing would let a blast outrun the gateway.
    if (const auto value = gatewayFormNumber(throttle); value && *value <= 0)
        return QCoreApplication::translate("GatewaySettingsForm",
                                           "The throttle must be a whole number of milliseconds above 0.");
    return std::nullopt;
}

MessagingConfig GatewaySettingsForm::build(const MessagingConfig& stored) const
{
    MessagingConfig config;
    config.gatewayType = gatewayType;
    QString url = trimText(baseUrl);
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    config.smsUrl = url;
    config.smsUser = trimText(user);
    config.smsPass = password.value_or(stored.smsPass);
    config.smsTrunk = gatewayFormTextOr(trunk, QStringLiteral("GSM"));
    config.smsPort = gatewayFormTextOr(port, QStringLiteral("1"));
    config.smsReportPort = trimText(reportPort);
    config.throttleMs = gatewayFormNumber(throttle).value_or(10000);
    config.smtpHost = trimText(smtpHost);
    config.smtpPort = gatewayFormNumber(smtpPort).value_or(587);
    config.smtpUser = trimText(smtpUser);
    config.smtpPass = smtpPassword.value_or(stored.smtpPass);
    config.smtpFrom = trimText(smtpFrom);
    return config;
}

QFuture<GatewayTestResult> GatewaySettingsForm::test(const MessagingConfig& stored, platform::Clock clock,
                                                     HttpTimeouts timeouts) const
{
    // The service's futures outlive it, so this client may go when the call returns.
    MessagingService service(build(stored), clock ? std::move(clock) : platform::systemClock(), timeouts);
    return service.testSms(trimText(testNumber));
}

}  // namespace virav
