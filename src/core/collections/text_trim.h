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

// A name as it is meant to read, trimmed: control characters (NUL, line breaks, tabs…) and the
// invisible characters that reorder the text around them (bidirectional embeddings, overrides,
// isolates and marks) are taken out, a line break or tab becoming a blank. Imported as it came, a
// name with a right-to-left override prints "evil" as "live" in a letter.
QString plainName(QStringView text);

}  // namespace virav
