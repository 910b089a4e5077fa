#pragma once

#include <QString>

#include <optional>

namespace virav {

// Removes leading and trailing white space in the Unicode sense (the no-break space among it) and
// the byte-order mark U+FEFF, which spreadsheet exports leave at the start of a cell or header.
QString trimText(QStringView text);
// The same part of the text as trimText, without copying it.
QStringView trimmedView(QStringView text);

// The trimmed text, or none when nothing is left: how a form hands an optional text on.
std::optional<QString> givenText(QStringView text);

// True when nothing is left after trimText.
bool isBlankText(QStringView text);

}  // namespace virav
