#pragma once

#include <QString>

namespace virav {

// Bounds that keep a hostile or broken file from exhausting memory or time; past any of them the
// read fails with a GridReadError. The defaults leave several times the room of the largest
// masterlists handled (100,000 rows of 45 columns: about 200 MiB of sheet XML, 60 MiB of shared
// strings, 4.5 million cells) while keeping what any file within them makes a read hold, the rows
// a caller keeps aside, well under 600 MiB.
struct ReadLimits {
    // Inflated bytes of one archive entry. Checked against the size the archive declares and again
    // while inflating, because a crafted archive can understate it.
    qint64 maxPartBytes = qint64(512) << 20;
    // Inflated bytes of all the entries that one workbook read inflates: every candidate sheet is
    // inflated once to count its rows, then the chosen one again to parse it.
    qint64 maxInflatedBytes = qint64(2) << 30;
    // Size of a CSV file; readText holds one whole, and no masterlist comes near this.
    qint64 maxCsvFileBytes = qint64(256) << 20;
    // Cell positions of one grid, the gaps filled with "" included and an empty row counted as one,
    // and entries of the shared-string list (each costs a few bytes however empty it is).
    qint64 maxCells = 12'000'000;
    // Memory of one row and of a whole grid as RowWeight counts it: a cell position costs about as
    // much as twelve characters of text, so a row that reaches far to the right is as heavy as one
    // full of text.
    qint64 maxRowBytes = qint64(16) << 20;
    qint64 maxGridBytes = qint64(320) << 20;
    // UTF-8 text of the whole shared-string list, which a workbook read holds to its end.
    qint64 maxSharedStringBytes = qint64(160) << 20;

    // A limit in bytes as messages show it: "16 MiB", or the exact count when it is no whole MiB.
    static QString sizeText(qint64 bytes)
    {
        constexpr qint64 mebibyte = qint64(1) << 20;
        if (bytes % mebibyte == 0)
            return QStringLiteral("%1 MiB").arg(bytes / mebibyte);
        return QStringLiteral("%1 bytes").arg(bytes);
    }
};

}  // namespace virav
