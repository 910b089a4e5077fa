#pragma once

#include <QByteArrayView>
#include <QString>

namespace virav {

// UTF-8 bytes as the text they hold, character for character: QString::fromUtf8 drops a leading
// byte-order mark, which inside a cell or a number is a character like any other.
inline QString exactFromUtf8(QByteArrayView utf8)
{
    if (!utf8.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8);
    return QChar(QChar::ByteOrderMark) + QString::fromUtf8(utf8.sliced(3));
}

}  // namespace virav
