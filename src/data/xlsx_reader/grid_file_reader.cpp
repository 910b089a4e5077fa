/*
 * Chooses the reader by file name: a path ending in ".csv" in any case goes to CsvReader, anything
 * else to XlsxReader. readRows streams every row into a GridBuilder, which enforces the cell and
 * byte limits as rows arrive. readHeaderRow asks only for the first row and trims its cells.
 * readHeaders runs readHeaderRow on the global pool.
 */
#include "data/xlsx_reader/grid_file_reader.h"

#include "core/collections/text_trim.h"
#include "data/xlsx_reader/csv_reader.h"
#include "data/xlsx_reader/grid_builder.h"
#include "data/xlsx_reader/xlsx_reader.h"

#include <QPromise>
#include <QtConcurrent>

namespace virav {
namespace {

bool isCsvPath(const QString& path)
{
    return path.endsWith(u".csv", Qt::CaseInsensitive);
}

}  // namespace

Grid GridFileReader::readRows(const QString& path, const ReadLimits& limits)
{
    GridBuilder grid(limits);
    // GridBuilder::add throws at the first row past a limit, so reading stops there instead of
    // after the whole file. The missing-text sink and share keep their defaults here.
    forEachRow(
        path, [&grid](QStringList&& row) { grid.add(std::move(row)); }, limits);
    return grid.take();
}

void GridFileReader::forEachRow(const QString& path, const RowSink& sink, const ReadLimits& limits,
                                const MissingTextSink& missingTexts, CoreShare* share)
{
    if (isCsvPath(path)) {
        CsvReader::forEachFileRow(path, sink, limits, share);
        return;
    }
    XlsxReader::forEachRow(path, sink, limits, missingTexts, share);
}

QStringList GridFileReader::readHeaderRow(const QString& path, const ReadLimits& limits)
{
    // Default limits apply when none are given, as in readHeaders.
    QStringList headers =
        isCsvPath(path) ? CsvReader::readFirstRow(path, limits) : XlsxReader::readFirstRow(path, limits);
    for (QString& cell : headers)
        cell = trimText(cell);
    return headers;
}

QFuture<QStringList> GridFileReader::readHeaders(const QString& path)
{
    // Through a promise, so the GridReadError reaches the caller as itself, not wrapped in a
    // QUnhandledException.
    return QtConcurrent::run([path](QPromise<QStringList>& promise) {
        try {
            // The GridReadError is stored whole, so the future hands the caller the original
            // exception.
            promise.addResult(readHeaderRow(path));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

}  // namespace virav
