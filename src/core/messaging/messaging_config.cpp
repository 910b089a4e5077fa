#include "core/messaging/messaging_config.h"

#include "core/collections/text_trim.h"
#include "core/messaging/json_text.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace virav {
namespace {

using nlohmann::json;

// Each reader leaves the field alone for a missing or null key and returns false for a value of
// the wrong kind, which makes the whole text unreadable.
bool readText(const json& object, const char* key, QString& field)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return true;
    if (!found->is_string())
        return false;
    field = QString::fromStdString(found->get_ref<const std::string&>());
    return true;
}

// Port lists were sometimes stored as bare numbers; any value is taken in its text form.
bool readAnyAsText(const json& object, const char* key, QString& field)
{
    if (const auto text = jsonMemberText(object, key))
        field = *text;
    return true;
}

// A whole number that fits an int. 1.0, "587" and numbers past the int range are of the wrong kind.
bool readWholeNumber(const json& object, const char* key, int& field)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return true;
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return false;
        field = static_cast<int>(value);
        return true;
    }
    if (found->is_number_integer()) {
        const auto value = found->get<std::int64_t>();
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return false;
        field = static_cast<int>(value);
        return true;
    }
    return false;
}

}  // namespace

bool MessagingConfig::isT200() const
{
    return gatewayType == QLatin1String("t200");
}

bool MessagingConfig::smsConfigured() const
{
    return !isBlankText(smsUrl);
}

bool MessagingConfig::smtpConfigured() const
{
    return !isBlankText(smtpHost);
}

MessagingConfig MessagingConfig::fromJson(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    const json object = json::parse(text->toStdString(), nullptr, /*allow_exceptions=*/false);
    if (!object.is_object())  // a parse error gives a discarded value, which is no object either
        return {};
    MessagingConfig config;
    const bool readable =
        readText(object, "gatewayType", config.gatewayType) && readText(object, "smsUrl", config.smsUrl) &&
        readText(object, "smsUser", config.smsUser) && readText(object, "smsPass", config.smsPass) &&
        readText(object, "smsTrunk", config.smsTrunk) && readAnyAsText(object, "smsPort", config.smsPort) &&
        readAnyAsText(object, "smsReportPort", config.smsReportPort) &&
        readWholeNumber(object, "throttleMs", config.throttleMs) && readText(object, "smtpHost", config.smtpHost) &&
        readWholeNumber(object, "smtpPort", config.smtpPort) && readText(object, "smtpUser", config.smtpUser) &&
        readText(object, "smtpPass", config.smtpPass) && readText(object, "smtpFrom", config.smtpFrom);
    return readable ? config : MessagingConfig{};
}

QString MessagingConfig::toJson() const
{
    nlohmann::ordered_json object;
    object["gatewayType"] = gatewayType.toStdString();
    object["smsUrl"] = smsUrl.toStdString();
    object["smsUser"] = smsUser.toStdString();
    object["smsTrunk"] = smsTrunk.toStdString();
    object["smsPort"] = smsPort.toStdString();
    object["smsReportPort"] = smsReportPort.toStdString();
    object["throttleMs"] = throttleMs;
    object["smtpHost"] = smtpHost.toStdString();
    object["smtpPort"] = smtpPort;
    object["smtpUser"] = smtpUser.toStdString();
    object["smtpFrom"] = smtpFrom.toStdString();
    return QString::fromStdString(object.dump());
}

}  // namespace virav
