#include "data/xlsx_reader/shared_strings.h"

#include "data/xlsx_reader/utf8_text.h"

namespace virav {

void SharedStrings::append(QByteArrayView utf8)
{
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
