/*
 * Trims and cleans texts that come from outside. isTrimmable decides what both ends lose: Unicode
 * white space and U+FEFF. trimmedView finds those bounds without copying, and trimText, givenText
 * and isBlankText build on it. plainText first scans with isHidden and, finding nothing hidden,
 * returns the text itself or a trimmed copy. Otherwise it rebuilds the text, dropping direction
 * controls and turning white-space controls into blanks, then trims.
 */
#include "core/collections/text_trim.h"

#include <algorithm>

namespace virav {
namespace {

bool isTrimmable(QChar c)
{
    // The byte-order mark is added by hand because it is a format character, which isSpace does
    // not count.
    return c.isSpace() || c.unicode() == 0xFEFF;
}

// Control characters and the line and paragraph separators.
bool isLineOrControl(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

bool isHidden(QChar c)
{
    // Printable ASCII, what nearly every cell holds, is decided without the category table.
    if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
        return false;
    // Outside printable ASCII, a character is hidden only when it is a direction control or a
    // control or line or paragraph separator; accented letters and other scripts pass.
    return isDirectionControl(c) || isLineOrControl(c);
}

}  // namespace

bool isDirectionControl(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

QStringView trimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin]))
        ++begin;
    // This loop stops at begin, so an all-blank text gives an empty view rather than running past
    // the front.
    while (end > begin && isTrimmable(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString trimText(QStringView text)
{
    return trimmedView(text).toString();
}

std::optional<QString> givenText(QStringView text)
{
    QString trimmed = trimText(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool isBlankText(QStringView text)
{
    for (const QChar c : text) {
        if (!isTrimmable(c))
            return false;
    }
    return true;
}

QString plainText(const QString& text)
{
    // With nothing hidden, the same QString is handed back when trimming would change nothing;
    // otherwise only its ends are cut.
    if (std::none_of(text.cbegin(), text.cend(), isHidden))
        return trimmedView(text).size() == text.size() ? text : trimText(text);
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (isDirectionControl(c))
            continue;
        if (isLineOrControl(c)) {
            // A tab, line break or line separator becomes one blank so the words on either side
            // stay apart; NUL and other non-space controls simply vanish. Example: "a\tb" becomes
            // "a b".
            if (c.isSpace())
                kept += QLatin1Char(' ');
            continue;
        }
        kept += c;
    }
    // Trimmed after the rebuild, because a trailing line break has just become a trailing blank.
    return trimText(kept);
}

}  // namespace virav
