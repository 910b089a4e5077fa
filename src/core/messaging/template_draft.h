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

    // What a save cannot store, field by field: the words shown under the field, none where the
    // field is fine.
    struct Problems {
        std::optional<QString> name;
        std::optional<QString> body;

        bool any() const { return name || body; }
        bool operator==(const Problems&) const = default;
    };

    // A blank name, and a blank body (a letter that is only empty lines or formatting is blank).
    static Problems problems(const QString& kind, const QString& name, const QString& body, bool letterIsBlank);

    // The name trimmed, the category trimmed or none when blank; an SMS body trimmed, a letter's
    // encoded document as it is. A form with problems gives them instead.
    static std::variant<Stored, Problems> prepare(const QString& kind, const QString& name, const QString& body,
                                                  bool letterIsBlank, const QString& category);
};

}  // namespace virav
