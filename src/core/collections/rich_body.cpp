#include "core/collections/rich_body.h"

#include "core/collections/text_trim.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace virav {

std::optional<QJsonArray> RichBody::parseOps(const QString& body)
{
    const QString trimmed = trimText(body);
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

QString RichBody::plainText(const QString& body)
{
    const auto ops = parseOps(body);
    if (!ops)
        return body;
    QString text;
    for (const QJsonValue& op : *ops) {
        const QJsonValue insert = op.toObject().value(QStringLiteral("insert"));
        if (insert.isString())
            text += insert.toString();
    }
    return trimText(text);
}

}  // namespace virav
