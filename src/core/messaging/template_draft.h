#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace virav {

// A message template as its form holds it, and the rules that make it a stored template: the
// form's title, the placeholder chips and what saving stores.
class TemplateDraft {
public:
    TemplateDraft() = delete;

    // What a save stores.
    struct Stored {
        QString name;
        QString body;
        std::optional<QString> category;

        bool operator==(const Stored&) const = default;
    };

    // The chips in their order; the merge also knows "<Customer Name>", which has none.
    static const QStringList& placeholders();

    // "New SMS Template", "Edit Demand Letter Template".
    static QString title(const QString& kind, bool edit);

    // The name trimmed, the category trimmed or none when blank; an SMS body trimmed, a letter's
    // encoded document as it is. A blank name or body (a letter that is only empty lines or
    // formatting is blank) gives the message to show instead.
    static std::variant<Stored, QString> prepare(const QString& kind, const QString& name, const QString& body,
                                                 bool letterIsBlank, const QString& category);
};

}  // namespace virav
