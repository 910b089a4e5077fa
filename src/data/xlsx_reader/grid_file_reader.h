#pragma once

#include "data/xlsx_reader/grid.h"
#include "data/xlsx_reader/read_limits.h"

#include <QFuture>
#include <QString>
#include <QStringList>

namespace virav {

class CoreShare;

// Reads a masterlist or result file of either kind, chosen by its name: a path ending in ".csv"
// (any case) is UTF-8 CSV text, anything else a workbook (so an .xls file fails as no ZIP archive).
// Pure functions of the file: safe on any thread.
class GridFileReader {
public:
    GridFileReader() = delete;

    // Throws GridReadError; see CsvReader and XlsxReader.
    static Grid readRows(const QString& path, const ReadLimits& limits = {});
    // missingTexts only ever hears of a workbook's rows: a CSV text has no shared strings. Reading
    // takes turns of the share, when one is given, and calls the sink outside them.
    static void forEachRow(const QString& path, const RowSink& sink, const ReadLimits& limits = {},
                           const MissingTextSink& missingTexts = {}, CoreShare* share = nullptr);

    // The first row's cells, each trimmed, repeats kept; empty when the file has no rows. Only
    // what that row needs is read (see CsvReader::readFirstRow and XlsxReader::readFirstRow), so a
    // file whose later rows are broken gives its headers here and fails only at the import.
    static QStringList readHeaderRow(const QString& path, const ReadLimits& limits = {});
    // readHeaderRow on a worker thread of the global pool; the future carries the error if any.
    static QFuture<QStringList> readHeaders(const QString& path);
};

}  // namespace virav
