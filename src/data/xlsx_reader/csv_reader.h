#pragma once

#include "data/xlsx_reader/grid.h"
#include "data/xlsx_reader/read_limits.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>

namespace virav {

class CoreShare;
class CsvParser;

// Comma-separated text as sent by clients and returned by the dialer. The grammar is deliberately
// forgiving: a double quote anywhere outside quotes starts a quoted stretch that simply continues
// the field, "" inside quotes is one quote, CR, LF and CR LF all end a row, blank lines give no row,
// fields are kept untrimmed, and a quote that never closes takes the rest of the text.
class CsvReader {
public:
    CsvReader() = delete;

    // Throws GridReadError when a row or the grid would pass the limits.
    static Grid parseCsv(QStringView text, const ReadLimits& limits = {});
    static void forEachRow(QStringView text, const RowSink& sink);

    // A CSV file read as strict UTF-8, a leading byte-order mark dropped. The file is decoded and
    // parsed a megabyte at a time, so only the rows take memory. Throws GridReadError when the file
    // cannot be read, is larger than limits.maxCsvFileBytes, is not valid UTF-8 or holds a row past
    // limits.maxRowBytes; rows already handed to the sink stay there. With a share, each megabyte
    // is decoded and parsed in a turn of it, and its rows go to the sink after that turn.
    static void forEachFileRow(const QString& path, const RowSink& sink, const ReadLimits& limits = {},
                               CoreShare* share = nullptr);
    // The first row of a CSV file, or an empty list when it has none; the file is read only as far
    // as that row reaches.
    static QStringList readFirstRow(const QString& path, const ReadLimits& limits = {});
    // The whole file as text, under the same rules.
    static QString readText(const QString& path, const ReadLimits& limits = {});
    // Bytes already in memory as strict UTF-8, a leading byte-order mark dropped.
    static QString decodeUtf8(QByteArrayView bytes);

private:
    // afterPiece, when given, runs after each megabyte is parsed, and before a failure is thrown.
    static void parseFile(const QString& path, CsvParser& parser, const ReadLimits& limits,
                          const std::function<void()>& afterPiece = {}, CoreShare* share = nullptr);
};

}  // namespace virav
