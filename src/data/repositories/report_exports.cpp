#include "data/repositories/report_exports.h"

#include "core/collections/activity_type.h"
#include "core/collections/commission_figures.h"
#include "core/collections/disposition.h"
#include "core/collections/report_texts.h"
#include "core/collections/response_type.h"
#include "data/database/app_database.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/collections_reports.h"
#include "data/xlsx_reader/csv_writer.h"

#include <QFileInfo>
#include <QHash>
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

    void line(const QStringList& fields, const CsvKinds& kinds = {})
    {
        beginLine().append(writer_.line(fields, kinds).toUtf8());
        endLine();
    }

    // For a line written in pieces straight into the buffer: beginLine gives the buffer after the
    // line break, endLine closes the line.
    QByteArray& beginLine()
    {
        if (lines_ > 0)
            buffer_.append('\n');
        return buffer_;
    }

    void endLine()
    {
        ++lines_;
        if (buffer_.size() >= kFlushBytes)
            flush();
    }

    const CsvWriter& writer() const { return writer_; }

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

// The quoted field of a label (a disposition's or a response's) for each code met: an export has a
// handful of codes and hundreds of thousands of lines. Bounded, in case the codes are not few.
class CallLogLabelCache {
public:
    using Labeller = QString (*)(QStringView code);

    explicit CallLogLabelCache(Labeller labeller) : labeller_(labeller) {}

    void append(QByteArray& out, const CsvWriter& writer, QByteArrayView code)
    {
        const auto found = fields_.constFind(code.toByteArray());
        if (found != fields_.constEnd()) {
            out.append(*found);
            return;
        }
        QByteArray field;
        writer.appendField(field, labeller_(QString::fromUtf8(code)).toUtf8());
        out.append(field);
        if (fields_.size() < kMaxCodes)
            fields_.insert(code.toByteArray(), field);
    }

private:
    static constexpr qsizetype kMaxCodes = 256;

    Labeller labeller_;
    QHash<QByteArray, QByteArray> fields_;
};

// The local "yyyy-MM-dd HH:mm" of a UTC minute, as ReportTexts::callLogDate writes it. Asking the
// time zone is what costs, so its offset is asked once per UTC hour (at both ends of the hour) and
// the text is made by arithmetic; an hour in which the offset changes, or a year outside four
// digits, takes ReportTexts::callLogDate itself.
class CallLogMinuteTexts {
public:
    QByteArray text(qint64 minute)
    {
        const qint64 hour = minute >= 0 ? minute / 60 : (minute - 59) / 60;
        if (hour != hour_) {
            hour_ = hour;
            const int first = QDateTime::fromSecsSinceEpoch(hour * 3600).offsetFromUtc();
            const int last = QDateTime::fromSecsSinceEpoch(hour * 3600 + 3599).offsetFromUtc();
            offset_ = first == last ? std::optional<int>(first) : std::nullopt;
        }
        if (offset_) {
            const qint64 local = minute * 60 + *offset_;
            const qint64 days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
            const qint64 secondOfDay = local - days * 86400;
            const QDate date = QDate::fromJulianDay(kUnixEpochJulianDay + days);
            if (date.year() >= 1000 && date.year() <= 9999) {
                char text[] = "yyyy-MM-dd HH:mm";
                writeDigits(text, 4, date.year());
                writeDigits(text + 5, 2, date.month());
                writeDigits(text + 8, 2, date.day());
                writeDigits(text + 11, 2, int(secondOfDay / 3600));
                writeDigits(text + 14, 2, int(secondOfDay % 3600 / 60));
                return QByteArray(text, sizeof(text) - 1);
            }
        }
        return ReportTexts::callLogDate(QDateTime::fromSecsSinceEpoch(minute * 60)).toUtf8();
    }

private:
    static constexpr qint64 kUnixEpochJulianDay = 2440588;

    static void writeDigits(char* at, int count, int value)
    {
        for (int i = count - 1; i >= 0; --i) {
            at[i] = char('0' + value % 10);
            value /= 10;
        }
    }

    qint64 hour_ = std::numeric_limits<qint64>::min();
    std::optional<int> offset_;
};

// Writes the call-log lines straight from the query's UTF-8 columns into the file's buffer: the
// same bytes as the fields of ReportTexts::callLogFields, without a QString per field on the way.
class CallLogLineStream {
public:
    explicit CallLogLineStream(CsvFileSink& sink) : sink_(sink), writer_(sink.writer()) {}

    // Reads every account's customer name, as the field it is written as. A look-up in memory per
    // line costs far less than a join's index search for each of hundreds of thousands of lines;
    // the names take some tens of bytes per account.
    void readCustomerNames(SqlConnection& c)
    {
        c.scanRows(QStringLiteral("SELECT uuid, customer_name FROM collection_accounts"
                                  " INDEXED BY idx_collection_accounts_uuid_name"),
                   {}, [this](const RowView& row) {
                       QByteArray field;
                       writer_.appendField(field, row.utf8(1));
                       customerNames_.insert(row.utf8(0).toByteArray(), field);
                   });
    }

    // Columns: occurred_at, account_uuid, agent_name, type, direction, disposition, connected,
    // disposition_group, attempt_no, response_type, remarks.
    void line(const RowView& row)
    {
        QByteArray& out = sink_.beginLine();
        out.append(dateField(row.integer(0)));
        out.append(',');
        out.append(customerName(row));
        out.append(',');
        writer_.appendField(out, row.utf8(2));
        out.append(',');
        writer_.appendField(out, row.utf8(3));
        out.append(',');
        writer_.appendField(out, row.utf8(4));
        out.append(',');
        if (!row.isNull(5))
            dispositions_.append(out, writer_, row.utf8(5));
        out.append(',');
        if (!row.isNull(6))
            out.append(row.integer(6) == 1 ? "Yes" : "No");
        out.append(',');
        writer_.appendField(out, row.utf8(7));
        out.append(',');
        if (!row.isNull(8))
            out.append(QByteArray::number(row.integer(8)));
        out.append(',');
        if (!row.isNull(9))
            responses_.append(out, writer_, row.utf8(9));
        out.append(',');
        writer_.appendField(out, row.utf8(10));
        sink_.endLine();
    }

private:
    // "—" for an activity whose account is missing, as for one with no account at all.
    const QByteArray& customerName(const RowView& row) const
    {
        if (row.isNull(1))
            return noAccountName_;
        const QByteArrayView uuid = row.utf8(1);
        // Borrows the row's bytes for the look-up instead of copying them.
        const auto found = customerNames_.constFind(QByteArray::fromRawData(uuid.data(), uuid.size()));
        return found == customerNames_.constEnd() ? noAccountName_ : *found;
    }

    // Lines come newest first, many in the same minute: each minute's date text is made once.
    const QByteArray& dateField(qint64 seconds)
    {
        const qint64 minute = seconds >= 0 ? seconds / 60 : (seconds - 59) / 60;
        if (minute != lastMinute_) {
            lastMinute_ = minute;
            // A text like any other: a year before 1 would begin it with "-".
            lastDate_.clear();
            writer_.appendField(lastDate_, minuteTexts_.text(minute));
        }
        return lastDate_;
    }

    CsvFileSink& sink_;
    const CsvWriter& writer_;
    const QByteArray noAccountName_ = writer_.field(CollectionsReports::kNoAccountName).toUtf8();
    CallLogLabelCache dispositions_{&Disposition::label};
    CallLogLabelCache responses_{&ResponseType::label};
    QHash<QByteArray, QByteArray> customerNames_;
    CallLogMinuteTexts minuteTexts_;
    qint64 lastMinute_ = std::numeric_limits<qint64>::min();
    QByteArray lastDate_;
};

}  // namespace

ReportExports::ReportExports(AppDatabase& database) : database_(database)
{}

QFuture<qint64> ReportExports::exportCallLogs(const QString& path, const QDateTime& from, const QDateTime& to,
                                              const Actor& actor) const
{
    const QStringList& contact = ActivityType::contactAttemptCodes();
    const SqlParams params{contact.at(0), contact.at(1), contact.at(2), from.toSecsSinceEpoch(), to.toSecsSinceEpoch()};
    // One job: the lines go straight from the query to the file, so the range's lines are never all
    // held in memory. Jobs run one at a time on the one connection, so nothing is written between
    // reading the names and the activities.
    return database_.run([path, params, actor](SqlConnection& c) {
        // Every account's calls, as the reports count them: whoever reaches Reports sees the office's.
        ActorPermissions::requireSection(c, actor, Section::Reports, QStringLiteral("Exporting call logs"));
        CsvFileSink sink(path);
        sink.line(ReportTexts::callLogHeader());
        CallLogLineStream lines(sink);
        lines.readCustomerNames(c);
        qint64 written = 0;
        c.scanRows(
            QStringLiteral("SELECT a.occurred_at, a.account_uuid, a.agent_name, a.type, a.direction,"
                           " a.disposition, a.connected, a.disposition_group, a.attempt_no, a.response_type,"
                           " a.remarks FROM collection_activities AS a"
                           " WHERE a.deleted_at IS NULL AND a.type IN (?, ?, ?) AND a.occurred_at BETWEEN ? AND ?"
                           " ORDER BY a.occurred_at DESC, a.id DESC"),
            params, [&](const RowView& row) {
                lines.line(row);
                ++written;
            });
        sink.commit();
        AuditWriter::write(
            c,
            {QStringLiteral("export"), QStringLiteral("call_logs"), std::nullopt,
             QStringLiteral("Exported %1 call log line(s): %2").arg(written).arg(QFileInfo(path).fileName()), actor});
        return written;
    });
}

qint64 ReportExports::writeCommissionCsv(const QString& path, const CommissionReport& report)
{
    // The agent's name, then figures: a negative amount stays a number.
    static const CsvKinds kinds{CsvKind::Text,   CsvKind::Number, CsvKind::Number, CsvKind::Number,
                                CsvKind::Number, CsvKind::Number, CsvKind::Number, CsvKind::Number};
    CsvFileSink sink(path);
    sink.line(CommissionFigures::csvHeader());
    for (const CommissionRow& row : report.rows)
        sink.line(CommissionFigures::csvFields(row), kinds);
    sink.line(CommissionFigures::csvTotalFields(report), kinds);
    sink.commit();
    return qint64(report.rows.size());
}

}  // namespace virav
