/*
 * Converts an expense's attachment list to and from its stored JSON text, and names the store copy
 * of a newly picked file. decode reads back what encode writes; any bad element makes the whole
 * result empty, never a partial list.
 */
#include "core/finance/expense_attachment.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace virav {

std::optional<QString> ExpenseAttachmentsJson::encode(const ExpenseAttachments& attachments)
{
    if (attachments.empty())
        return std::nullopt;
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const ExpenseAttachment& attachment : attachments) {
        nlohmann::ordered_json object;
        object["name"] = attachment.name.toStdString();
        object["storedName"] = attachment.storedName.toStdString();
        array.push_back(std::move(object));
    }
    // An indent of -1 gives the compact one-line form, and the replace handler substitutes invalid
    // UTF-8 instead of throwing.
    return QString::fromStdString(array.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

ExpenseAttachments ExpenseAttachmentsJson::decode(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    // With exceptions off, bad text parses to a discarded value, which is_array then rejects.
    const auto json = nlohmann::json::parse(text->toStdString(), nullptr, false);
    if (!json.is_array())
        return {};
    ExpenseAttachments attachments;
    attachments.reserve(json.size());
    for (const auto& element : json) {
        if (!element.is_object())
            return {};
        const auto name = element.find("name");
        const auto storedName = element.find("storedName");
        if (name == element.end() || storedName == element.end() || !name->is_string() || !storedName->is_string())
            return {};
        attachments.push_back(
            {QString::fromStdString(name->get<std::string>()), QString::fromStdString(storedName->get<std::string>())});
    }
    return attachments;
}

QString ExpenseAttachmentsJson::storedNameFor(const QString& pickedPath, const QString& uuid)
{
    const QString fileName = QFileInfo(pickedPath).fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "report.final.PDF" gives uuid + ".PDF"; ".bashrc" gives uuid + ".bashrc", because a dot at
    // index 0 still counts here.
    return dot < 0 ? uuid : uuid + fileName.mid(dot);
}

}  // namespace virav
