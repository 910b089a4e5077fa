#include "core/collections/text_trim.h"

namespace virav {
namespace {

bool isTrimmable(QChar c)
{
    return c.isSpace() || c.unicode() == 0xFEFF;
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

}  // namespace virav
