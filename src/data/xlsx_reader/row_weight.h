#pragma once

#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/read_limits.h"

#include <QStringList>

namespace virav {

// What a row of cell texts holds in memory, near enough to bound it: every cell position is a
// QString of 24 bytes, however empty, and every character of its text takes two more.
class RowWeight {
public:
    RowWeight() = delete;

    static constexpr qint64 kCellBytes = 24;

    static constexpr qint64 ofCell(qint64 characters) { return kCellBytes + 2 * characters; }

    // The error for a row past the limits' row bytes; `where` names what holds it.
    static GridReadError tooHeavy(const QString& where, qint64 maxRowBytes)
    {
        return GridReadError(QStringLiteral("A row of %1 holds more than %2 of cells, more than can be read safely.")
                                 .arg(where, ReadLimits::sizeText(maxRowBytes)));
    }

    static qint64 of(const QStringList& row)
    {
        qint64 weight = kCellBytes * qMax<qint64>(row.size(), 1);
        for (const QString& cell : row)
            weight += 2 * qint64(cell.size());
        return weight;
    }
};

}  // namespace virav
