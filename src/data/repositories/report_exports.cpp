#include "data/repositories/report_exports.h"

#include "core/collections/activity_type.h"
#include "core/collections/commission_figures.h"
#include "core/collections/report_texts.h"
#include "data/database/app_database.h"
#include "data/repositories/collections_reports.h"
#include "data/xlsx_reader/csv_writer.h"

#include <QSaveFile>

#include <limits>
#include <stdexcept>

namespace virav {
namespace {

// Lines go to a QSaveFile through a buffer, so a large export makes few writes; commit() puts the
// file in place only when everything was written.
class CsvFileSink {
public:
    explicit CsvFileSink(const QString& path) : file_(path), writer_(CsvFormat::lineFeed())
    {
        if (!file_.open(QIODevice::WriteOnly))
            fail();
        buffer_.reserve(kFlushBytes + 4096);
    }

    void line(const QStringList& fields)
    {
        if (lines_ > 0)
            buffer_.append('\n');
        buffer_.append(writer_.line(fields).toUtf8());
        ++lines_;
        if (buffer_.size() >= kFlushBytes)
            flush();
    }

    void commit()
    {
        flush();
        if (!file_.commit())
            fail();
    }

private:
    static constexpr qsizetype kFlushBytes = 1 << 20;

    void flush()
    {
        if (buffer_.isEmpty())
            return;
        if (file_.write(buffer_) != buffer_.size())
            fail();
        buffer_.clear();
    }

    [[noreturn]] void fail()
    {
        const QString message = QStringLiteral("Could not write %1: %2").arg(file_.fileName(), file_.errorString());
        file_.cancelWriting();
        throw std::runtime_error(message.toStdString());
    }

    QSaveFile file_;
    CsvWriter writer_;
    QByteArray buffer_;
    qint64 lines_ = 0;
};

QString reportExportText(const RowView& row, int column)
{
    return QString::fromUtf8(row.utf8(column));
}

std::optional<QString> reportExportOptionalText(const RowView& row, int column)
{
    if (row.isNull(column))
        return std::nullopt;
    return reportExportText(row, column);
}

}  // namespace

ReportExports::ReportExports(AppDatabase& database) : database_(database)
{}

QFuture<qint64> ReportExports::exportCallLogs(const QString& path, const QDateTime& from, const QDateTime& to) const
{
    const QStringList& contact = ActivityType::contactAttemptCodes();
    const SqlParams params{contact.at(0), contact.at(1), contact.at(2), from.toSecsSinceEpoch(), to.toSecsSinceEpoch()};
    // One job: the lines come straight from the query to the file, so the whole range is never
    // held in memory, and the range is read as one consistent snapshot.
    return database_.run([path, params](SqlConnection& c) {
        CsvFileSink sink(path);
        sink.line(ReportTexts::callLogHeader());
        qint64 written = 0;
        // Lines come newest first, many in the same minute: each minute's date text is made once.
        // A UTC minute always reads as the same local minute, as time zones differ by whole minutes.
        qint64 lastMinute = std::numeric_limits<qint64>::min();
        QString lastDate;
        c.scanRows(
            QStringLiteral("SELECT a.occurred_at, acc.customer_name, a.agent_name, a.type, a.direction, a.disposition,"
                           " a.connected, a.disposition_group, a.attempt_no, a.response_type, a.remarks"
                           " FROM collection_activities AS a"
                           // Without statistics SQLite would take the unique uuid index and read
                           // a wide account row for every activity.
                           " LEFT JOIN collection_accounts AS acc INDEXED BY idx_collection_accounts_uuid_name"
                           " ON acc.uuid = a.account_uuid"
                           " WHERE a.deleted_at IS NULL AND a.type IN (?, ?, ?) AND a.occurred_at BETWEEN ? AND ?"
                           " ORDER BY a.occurred_at DESC, a.id DESC"),
            params, [&](const RowView& row) {
                CallLogLine line;
                const qint64 seconds = row.integer(0);
                const qint64 minute = seconds >= 0 ? seconds / 60 : (seconds - 59) / 60;
                if (minute != lastMinute) {
                    lastMinute = minute;
                    lastDate = ReportTexts::callLogDate(QDateTime::fromSecsSinceEpoch(minute * 60));
                }
                line.customerName = row.isNull(1) ? CollectionsReports::kNoAccountName : reportExportText(row, 1);
                line.agentName = reportExportOptionalText(row, 2);
                line.type = reportExportText(row, 3);
                line.direction = reportExportOptionalText(row, 4);
                line.disposition = reportExportOptionalText(row, 5);
                if (!row.isNull(6))
                    line.connected = row.integer(6) == 1;
                line.dispositionGroup = reportExportOptionalText(row, 7);
                if (!row.isNull(8))
                    line.attemptNo = row.integer(8);
                line.responseType = reportExportOptionalText(row, 9);
                line.remarks = reportExportOptionalText(row, 10);
                sink.line(ReportTexts::callLogFields(line, lastDate));
                ++written;
            });
        sink.commit();
        return written;
    });
}

qint64 ReportExports::writeCommissionCsv(const QString& path, const CommissionReport& report)
{
    CsvFileSink sink(path);
    sink.line(CommissionFigures::csvHeader());
    for (const CommissionRow& row : report.rows)
        sink.line(CommissionFigures::csvFields(row));
    sink.line(CommissionFigures::csvTotalFields(report));
    sink.commit();
    return qint64(report.rows.size());
}

}  // namespace virav
