#pragma once

#include "data/xlsx_reader/grid.h"
#include "data/xlsx_reader/read_limits.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace virav {

// Comma-separated text as sent by clients and returned by the dialer. The grammar is deliberately
// forgiving: a double quote anywhere outside quotes starts a quoted stretch that simply continues
// the field, "" inside quotes is one quote, CR, LF and CR LF all end a row, blank lines give no row,
// fields are kept untrimmed, and a quote that never closes takes the rest of the text.
class CsvReader {
public:
    CsvReader() = delete;

    // Throws GridReadError when the grid would pass limits.maxCells.
    static Grid parseCsv(QStringView text, const ReadLimits& limits = {});
    static void forEachRow(QStringView text, const RowSink& sink);

    // A CSV file read as strict UTF-8, a leading byte-order mark dropped. The file is decoded and
    // parsed a megabyte at a time, so only the rows take memory. Throws GridReadError when the file
    // cannot be read, is larger than limits.maxCsvFileBytes or is not valid UTF-8; rows already
    // handed to the sink stay there.
    static void forEachFileRow(const QString& path, const RowSink& sink, const ReadLimits& limits = {});
    // The whole file as text, under the same rules.
    static QString readText(const QString& path, const ReadLimits& limits = {});
    // Bytes already in memory as strict UTF-8, a leading byte-order mark dropped.
    static QString decodeUtf8(QByteArrayView bytes);
};

}  // namespace virav
