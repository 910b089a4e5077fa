#pragma once

#include <QStringList>

namespace virav {

// What a row of cell texts holds in memory, near enough to bound it: every cell position is a
// QString of 24 bytes, however empty, and every character of its text takes two more.
class RowWeight {
public:
    RowWeight() = delete;

    static constexpr qint64 kCellBytes = 24;

    static constexpr qint64 ofCell(qint64 characters) { return kCellBytes + 2 * characters; }

    static qint64 of(const QStringList& row)
    {
        qint64 weight = kCellBytes * qMax<qint64>(row.size(), 1);
        for (const QString& cell : row)
            weight += 2 * qint64(cell.size());
        return weight;
    }
};

}  // namespace virav
