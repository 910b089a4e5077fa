#pragma once

#include "core/collections/report_rows.h"
#include "data/repositories/audit_writer.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

namespace virav {

class AppDatabase;

// The report files: the call log of a range and the commission report, as CSV (fields joined with
// ",", lines with "\n", none after the last, UTF-8 without a byte-order mark). Each file is
// written whole or not at all: it goes to a temporary file beside the target that replaces the
// target only once every line is written, so a failure leaves any earlier file as it was.
// Failures arrive as std::runtime_error naming the file and the cause.
class ReportExports {
public:
    explicit ReportExports(AppDatabase& database);

    // Every contact attempt of the range on every account (not only the ones the screen lists), newest
    // first, streamed from the database to the file; gives the number of activity lines written. Needs a live user who reaches the Reports section
    // (PermissionDeniedError otherwise, no file written); audited under that user.
    QFuture<qint64> exportCallLogs(const QString& path, const QDateTime& from, const QDateTime& to,
                                   const Actor& actor) const;

    // The header, one line per agent row and the TOTAL line; gives the number of agent lines.
    // Runs on the calling thread: the report is small.
    static qint64 writeCommissionCsv(const QString& path, const CommissionReport& report);

private:
    AppDatabase& database_;
};

}  // namespace virav
