/*
 * Gives JSON values the text form the gateway code reads; jsonMemberText looks up one key and
 * hands its value to jsonValueText.
 */
#include "core/messaging/json_text.h"

namespace virav {

QString jsonValueText(const nlohmann::json& value)
{
    // A string is read directly, without the quotes that dump would add.
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    return QString::fromStdString(value.dump());
}

std::optional<QString> jsonMemberText(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return jsonValueText(*found);
}

}  // namespace virav
