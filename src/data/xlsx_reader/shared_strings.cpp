#include "data/xlsx_reader/shared_strings.h"

#include "data/xlsx_reader/utf8_text.h"

#include <algorithm>

namespace virav {

void SharedStrings::append(QByteArrayView utf8)
{
    // Grown by reserve, which reallocates in place (a large block's pages are moved, not copied),
    // where a plain append copies the whole buffer into a new one each time it fills.
    if (text_.capacity() - text_.size() < utf8.size())
        text_.reserve(std::max(2 * text_.capacity(), text_.size() + utf8.size()));
    text_.append(utf8);
    ends_.push_back(quint32(text_.size()));
}

QString SharedStrings::at(qint64 index) const
{
    return exactFromUtf8(utf8At(index));
}

QByteArrayView SharedStrings::utf8At(qint64 index) const
{
    if (index < 0 || index >= size())
        return {};
    const quint32 begin = index == 0 ? 0 : ends_[size_t(index - 1)];
    return QByteArrayView(text_.constData() + begin, qsizetype(ends_[size_t(index)] - begin));
}

}  // namespace virav
