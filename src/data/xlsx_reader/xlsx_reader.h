#pragma once

#include "data/xlsx_reader/grid.h"
#include "data/xlsx_reader/read_limits.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace virav {

class CoreShare;

// Reads the cell texts of an .xlsx workbook. Of its worksheets it takes the one with the most rows
// (a tie goes to the part whose name sorts first); the workbook's sheet list is not consulted.
// Shared strings are looked up, rich-text runs joined, inline strings read, and every other cell
// is read as stored (numbers, 1 or 0 for booleans, cached formula results, error codes). Row
// numbers are ignored: each row element gives one grid row, with "" in the columns it skips (see
// SheetRowReader). Elements count by their name in the spreadsheet namespace, whatever prefix a
// part gives it.
//
// Memory stays bounded: entries are inflated and parsed in pieces, never whole. Every failure is
// a GridReadError: a file that is no ZIP archive or holds no worksheet, a damaged entry, XML that
// is not well-formed, a document type declaration, a cell past column XFD, or a file beyond the
// ReadLimits.
class XlsxReader {
public:
    XlsxReader() = delete;

    // Columns A to XFD.
    static constexpr int kColumnCount = 16384;

    static Grid readFirstSheet(const QString& path, const ReadLimits& limits = {});
    // Hands the chosen sheet's rows to the sink as they are parsed. Rows already handed over stay
    // with the sink when a later fault throws. missingTexts, when given, hears of each row's cells
    // whose shared string the workbook lacks before the row goes to the sink. Each stage of the
    // reading takes turns of the share, when one is given, and the sink is called outside them.
    static void forEachRow(const QString& path, const RowSink& sink, const ReadLimits& limits = {},
                           const MissingTextSink& missingTexts = {}, CoreShare* share = nullptr);
    // The cells of the first row of the sheet that readFirstSheet reads, or an empty list when it has
    // no rows. Of that sheet only the first row is parsed, and of the shared strings only as many as
    // that row needs: the rest of the file is neither read nor checked.
    static QStringList readFirstRow(const QString& path, const ReadLimits& limits = {});

    // The 0-based column of a cell reference from its leading letters, either case: A1 is 0, AB7
    // is 27; -1 when it does not begin with a letter. Letters beyond the range of int give INT_MAX.
    static int colIndex(QStringView reference);
    static int colIndex(QByteArrayView reference);
};

}  // namespace virav
