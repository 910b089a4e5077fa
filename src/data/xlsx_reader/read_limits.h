#pragma once

#include <QtGlobal>

namespace virav {

// Bounds that keep a hostile or broken file from exhausting memory or time; past any of them the
// read fails with a GridReadError. The defaults leave several times the room of the largest
// masterlists handled (100,000 rows of 45 columns: about 200 MiB of sheet XML, 4.5 million cells).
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
    // and entries of the shared-string list. An empty cell still costs about 24 bytes, so this
    // keeps a grid under about 600 MB however few bytes of XML or CSV ask for it.
    qint64 maxCells = 25'000'000;
};

}  // namespace virav
