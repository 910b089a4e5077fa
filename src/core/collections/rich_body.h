#pragma once

#include <QJsonArray>
#include <QString>

#include <optional>

namespace virav {

// A template body in either stored form: the rich editor's document (the JSON text of a list of
// insert operations) or plain text. Only a trimmed text that starts with "[" and decodes to a JSON
// list is rich; anything else, broken JSON included, is plain.
class RichBody {
public:
    RichBody() = delete;

    // The operations of a rich body, or none for a plain one.
    static std::optional<QJsonArray> parseOps(const QString& body);

    // A rich body's texts joined in order and trimmed (embedded content adds nothing, line breaks
    // inside the texts stay); a plain body unchanged, blanks around it included.
    static QString plainText(const QString& body);
};

}  // namespace virav
