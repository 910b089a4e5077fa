#pragma once

#include "data/xlsx_reader/grid.h"
#include "data/xlsx_reader/read_limits.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace virav {

// One pass over comma-separated text that may arrive in pieces cut anywhere, handing each row to
// the sink as it ends; the rows are the same however the text is cut. Holds only the field being
// read and the row it belongs to. See CsvReader for the grammar.
class CsvParser {
public:
    // Stops after maxRows rows when it is not negative.
    explicit CsvParser(RowSink sink, const ReadLimits& limits = {}, qint64 maxRows = -1);

    // Throws GridReadError when a row passes the limits' row bytes.
    void feed(QStringView piece);
    // Ends the text: a last line without a line end still counts.
    void finish();
    // The rows asked for were handed over; what follows is not read.
    bool done() const { return maxRows_ >= 0 && rows_ >= maxRows_; }

private:
    void scan(QStringView text);
    void appendToField(QStringView text);
    void endField();
    void endRow();

    RowSink sink_;
    qint64 maxRowBytes_;
    qint64 maxRows_;
    qint64 rows_ = 0;
    QString field_;
    QStringList row_;
    qint64 rowBytes_ = 0;
    bool quoted_ = false;
    // Inside quotes, a quote was the last character so far: the next one tells whether it was the
    // first half of "" or the end of the quoting.
    bool quotePending_ = false;
    bool begun_ = false;
};

}  // namespace virav
