#include "core/collections/text_trim.h"

namespace virav {
namespace {

bool isTrimmable(QChar c)
{
    return c.isSpace() || c.unicode() == 0xFEFF;
}

// The controls that embed, override or isolate a direction, and the direction marks.
bool isDirectionControl(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

}  // namespace

QStringView trimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin]))
        ++begin;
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

QString plainName(QStringView text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (isDirectionControl(c))
            continue;
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph) {
            if (c.isSpace())
                kept += QLatin1Char(' ');
            continue;
        }
        kept += c;
    }
    return trimText(kept);
}

}  // namespace virav
