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

// The invisible characters that reorder the text around them: bidirectional embeddings, overrides
// and isolates, and the direction marks.
bool isDirectionControl(QChar c);

// A text from outside (a masterlist cell, a stored value about to be printed or dialled) as it is
// meant to read, trimmed: control characters (NUL, line breaks, tabs…) and the direction controls
// are taken out, a line break or tab becoming a blank. Kept as it came, "Addr" + right-to-left
// override + "ssel" prints as "Addrless" in a letter, and a phone number with an override reaches
// the dialer as another number than the one shown. A text with nothing to take out
// and nothing to trim is returned as it is, without a copy.
QString plainText(const QString& text);

}  // namespace virav
