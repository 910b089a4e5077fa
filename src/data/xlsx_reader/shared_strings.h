#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace virav {

// The shared-string list of a workbook, kept compact: every text in one UTF-8 buffer with the end
// of each, four bytes per entry however short the text, where a list of QStrings would take
// twenty-four for an empty one and twice the bytes for the text.
class SharedStrings {
public:
    // The buffer holds at most this much; the reader refuses larger lists first.
    static constexpr qint64 kMaxBytes = qint64(1) << 31;

    void append(QByteArrayView utf8);
    qint64 size() const { return qint64(ends_.size()); }
    qint64 textBytes() const { return text_.size(); }
    // The text at index; "" for an index outside the list.
    QString at(qint64 index) const;
    // The same as UTF-8, pointing into the list; empty for an index outside it.
    QByteArrayView utf8At(qint64 index) const;

private:
    QByteArray text_;
    std::vector<quint32> ends_;
};

}  // namespace virav
