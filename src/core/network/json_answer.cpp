#include "core/network/json_answer.h"

#include <QStringDecoder>

#include <nlohmann/json.hpp>

namespace virav {

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);  // the decoder only runs when its result is taken
    return !decoder.hasError();
}

template <class Json>
Json parseJsonAnswer(const QByteArray& body)
{
    if (body.isEmpty())
        return Json::object();
    // The parser refuses ill-formed UTF-8 wherever it stands (bytes above ASCII are only allowed
    // inside strings, and there they must be well-formed), so only a refused answer needs the
    // separate check that tells the two faults apart; a large answer is not decoded twice.
    Json value = Json::parse(body.constBegin(), body.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        throw JsonAnswerError(isUtf8(body) ? JsonAnswerError::Kind::NotJson : JsonAnswerError::Kind::NotUtf8);
    if (value.is_object())
        return value;
    Json wrapped = Json::object();
    wrapped["raw"] = std::move(value);
    return wrapped;
}

template nlohmann::json parseJsonAnswer<nlohmann::json>(const QByteArray&);
template nlohmann::ordered_json parseJsonAnswer<nlohmann::ordered_json>(const QByteArray&);

}  // namespace virav
