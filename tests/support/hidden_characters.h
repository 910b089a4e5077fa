#pragma once

#include "tables/collection_accounts_table.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace virav::test {

// A text that hides one kind of character that must never be printed or dialled (controls, line
// breaks, direction overrides…) between digits, so that it fits any text field, and what is left
// of it once cleaned.
struct HiddenCharacterText {
    const char* kind;
    QString text;
    QString plain;
};

// One text per kind of hidden character.
const std::vector<HiddenCharacterText>& hiddenCharacterTexts();

// True when text holds a control character (line breaks and tabs included), a line or paragraph
// separator, or a direction control.
bool holdsHiddenCharacters(QStringView text);

// The text that a partial account row holds for the column whose field name is fieldName; none
// when the column is absent, NULL or not a text.
std::optional<QString> columnText(const CollectionAccountsCompanion& account, const QString& fieldName);

}  // namespace virav::test
