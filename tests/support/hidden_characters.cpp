/*
 * Supplies the texts that hide characters, tells whether a string holds such characters, and reads
 * one text column out of a partial account row.
 */
#include "support/hidden_characters.h"

#include "core/collections/text_trim.h"

#include <algorithm>
#include <variant>

namespace virav::test {

const std::vector<HiddenCharacterText>& hiddenCharacterTexts()
{
    static const std::vector<HiddenCharacterText> texts{
        {"NUL", QStringLiteral("0917") + QChar(0) + QStringLiteral("1234"), QStringLiteral("09171234")},
        {"escape and bell",
         QStringLiteral("\x1B"
                        "0917\a1234"),
         QStringLiteral("09171234")},
        {"DEL and C1 controls",
         QStringLiteral("0917\x7F"
                        "1234\u0085"),
         QStringLiteral("09171234")},
        {"line breaks and tab", QStringLiteral("0917\r\n1234\t5"), QStringLiteral("0917  1234 5")},
        {"line and paragraph separators", QStringLiteral("0917\u20281234\u2029"), QStringLiteral("0917 1234")},
        {"right-to-left override", QStringLiteral("0917\u202E1234\u202C"), QStringLiteral("09171234")},
        {"left-to-right override", QStringLiteral("\u202D0917\u202C1234"), QStringLiteral("09171234")},
        {"embeddings", QStringLiteral("\u202B0917\u202A1234\u202C"), QStringLiteral("09171234")},
        {"isolates", QStringLiteral("\u20670917\u2069\u20661234\u2068"), QStringLiteral("09171234")},
        {"direction marks", QStringLiteral("\u200F0917\u200E1234\u061C"), QStringLiteral("09171234")},
    };
    return texts;
}

bool holdsHiddenCharacters(QStringView text)
{
    // Checks each UTF-16 unit on its own. A character outside the basic plane shows up as two
    // surrogates, which fall into none of these categories. Other_Control covers NUL, tab, CR, LF,
    // DEL and the C1 range.
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return isDirectionControl(c) || c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
               c.category() == QChar::Separator_Paragraph;
    });
}

std::optional<QString> columnText(const CollectionAccountsCompanion& account, const QString& fieldName)
{
    // Takes the first column with that field name that holds a value rather than an expression. If
    // that value is not a QString, the answer is none, even when a later column has the same name.
    for (const ColumnValue& column : account.toColumns()) {
        if (column.column->fieldName != fieldName || column.isExpression())
            continue;
        if (const auto* text = std::get_if<QString>(&std::get<SqlValue>(column.value)))
            return *text;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace virav::test
