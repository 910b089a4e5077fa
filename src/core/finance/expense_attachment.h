#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace virav {

// One file attached to an expense: the base name the user picked, and the name of its copy in the
// attachment store (a new uuid followed by the picked file's extension, case kept).
struct ExpenseAttachment {
    QString name;
    QString storedName;

    bool operator==(const ExpenseAttachment&) const = default;
};

using ExpenseAttachments = std::vector<ExpenseAttachment>;

// The stored form of an expense's attachments: a compact JSON array of {"name","storedName"}
// objects, and none (SQL NULL) for an empty list, never "[]".
class ExpenseAttachmentsJson {
public:
    ExpenseAttachmentsJson() = delete;

    static std::optional<QString> encode(const ExpenseAttachments& attachments);
    // None or an empty text is an empty list. A text that is not an array of objects with string
    // "name" and "storedName" can only have come from another PC; it reads as an empty list rather
    // than failing every list that shows the expense.
    static ExpenseAttachments decode(const std::optional<QString>& text);

    // The copy's file name for a picked file: uuid + the file name's extension from its last dot,
    // as written; the bare uuid when the name has no dot.
    static QString storedNameFor(const QString& pickedPath, const QString& uuid);
};

}  // namespace virav
