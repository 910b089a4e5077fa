#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace virav {

// Counts the row start tags of a worksheet's text without parsing it: "<row" and, for a part that
// gives the spreadsheet namespace a prefix, "<x:row" (a prefix of up to kMaxPrefix characters).
// Like any text count it also counts "<rowBreaks" and look-alikes inside comments. The text comes
// in pieces; a tag cut by a piece boundary counts once.
class RowTagCounter {
public:
    static constexpr qsizetype kMaxPrefix = 32;

    void feed(QByteArrayView piece);
    // The count, once the whole text was fed.
    qint64 finish();

private:
    enum class Match { Yes, No, NeedMore };

    static Match matchAt(QByteArrayView text, qsizetype at);
    // Counts the tags that begin in text before `end`; gives where an undecided one begins, or -1.
    qsizetype count(QByteArrayView text, qsizetype end);

    qint64 count_ = 0;
    // The end of the last piece from an undecided "<" on.
    QByteArray carry_;
};

}  // namespace virav
