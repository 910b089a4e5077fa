/*
 * Turns report figures and call-log entries into the texts that the reports screen and the
 * call-log export show. percent rounds a part over a whole to the nearest whole percent and backs
 * both connect-rate texts, which differ only in what they show when the base is zero. summaryTiles
 * pairs each translated label with a value text and a fixed colour. callLogFields turns a
 * CallLogLine, built from an entry by CallLogLine::of, into eleven strings in callLogHeader's
 * column order, with absent optional values left as empty fields.
 */
#include "core/collections/report_texts.h"

#include "core/collections/disposition.h"
#include "core/collections/response_type.h"
#include "core/money/money.h"

#include <QCoreApplication>

namespace virav {
namespace {

// Tile colours as 0xAARRGGBB, all with alpha FF, so every tile colour is opaque.
constexpr quint32 kReportNavy = 0xFF13294B;
constexpr quint32 kReportGreen = 0xFF2E7D5B;
constexpr quint32 kReportRed = 0xFFB3352E;
constexpr quint32 kReportGold = 0xFFC79A3B;
constexpr quint32 kReportPurple = 0xFF673AB7;

// A plain decimal count with no digit grouping: 1234 shows as "1234".
QString reportCount(qint64 value)
{
    return QString::number(value);
}

}  // namespace

CallLogLine CallLogLine::of(const CallLogEntry& entry)
{
    const CollectionActivity& act = entry.act;
    // Brace initialisation follows CallLogLine's field order, so reordering that struct would move
    // values between same-typed columns without any compile error.
    return {act.occurredAt, entry.customerName,   act.agentName, act.type,         act.direction, act.disposition,
            act.connected,  act.dispositionGroup, act.attemptNo, act.responseType, act.remarks};
}

std::optional<QString> ReportTexts::percent(qint64 part, qint64 whole)
{
    // A zero or negative base has no percentage; each caller picks its own fallback text.
    if (whole <= 0)
        return std::nullopt;
    // Whole numbers throughout, so 12.5 always goes up; counts stay far below the overflow range.
    const qint64 rounded = (200 * part + whole) / (2 * whole);
    // Worked numbers for the rounding: part 1 of whole 3 gives (200 + 3) / 6 = 33, and part 2 of
    // whole 3 gives (400 + 3) / 6 = 67.
    return QString::number(rounded) + u'%';
}

QString ReportTexts::connectRate(const ReportSummary& summary)
{
    // Contacts is the base here, so 0 of 0 shows the dash while 0 of 5 shows "0%".
    return percent(summary.connected, summary.contacts).value_or(QStringLiteral("\u2014"));
}

QString ReportTexts::agentConnectRate(const AgentReportRow& row)
{
    // Attempts is the base here, and unlike the summary tile, an agent with no attempts reads "0%"
    // rather than a dash.
    return percent(row.connected, row.attempts).value_or(QStringLiteral("0%"));
}

std::vector<ReportTile> ReportTexts::summaryTiles(const ReportSummary& s)
{
    // Only the labels are translated, under the "ReportsScreen" context; the value texts are
    // numbers or money and are not.
    const auto tr = [](const char* text) { return QCoreApplication::translate("ReportsScreen", text); };
    // The order of this list is the order of the tiles on screen.
    return {
        {tr("Contacts"), reportCount(s.contacts), kReportNavy},
        {tr("Connect rate"), connectRate(s), kReportGreen},
        {tr("Connected"), reportCount(s.connected), kReportGreen},
        {tr("Unconnected"), reportCount(s.unconnected), kReportRed},
        {tr("RPC"), reportCount(s.rpc), kReportNavy},
        {tr("TPC"), reportCount(s.tpc), kReportGold},
        {tr("PTP"), reportCount(s.ptp), kReportPurple},
        {tr("PTP kept"), reportCount(s.ptpKept), kReportGreen},
        {tr("PTP broken"), reportCount(s.ptpBroken), kReportRed},
        {tr("Payments"), reportCount(s.paymentsCount), kReportNavy},
        {tr("Collected"), Money::format(s.collectedCents), kReportGreen},
    };
}

const QStringList& ReportTexts::callLogHeader()
{
    // Built once on first use. These column titles stay in English and are not translated, and
    // their order has to match the fields that callLogFields returns.
    static const QStringList header{
        QStringLiteral("Date"),      QStringLiteral("Customer"),  QStringLiteral("Agent"),
        QStringLiteral("Type"),      QStringLiteral("Direction"), QStringLiteral("Disposition"),
        QStringLiteral("Connected"), QStringLiteral("Group"),     QStringLiteral("AttemptNo"),
        QStringLiteral("Response"),  QStringLiteral("Remarks"),
    };
    return header;
}

QString ReportTexts::callLogDate(const QDateTime& time)
{
    // Converted to local time first, so a stored UTC time shows as the machine's clock time;
    // seconds are dropped.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QStringList ReportTexts::callLogFields(const CallLogLine& line)
{
    // Formats the date on every call; the overload below lets a writer pass in a date text it has
    // already formatted.
    return callLogFields(line, callLogDate(line.occurredAt));
}

QStringList ReportTexts::callLogFields(const CallLogLine& line, const QString& dateText)
{
    const auto orEmpty = [](const std::optional<QString>& text) { return text.value_or(QString()); };
    // Three states: unknown stays empty, true becomes "Yes" and false becomes "No".
    QString connected;
    if (line.connected)
        connected = *line.connected ? QStringLiteral("Yes") : QStringLiteral("No");
    // Entries follow callLogHeader's order. A response code is shown by its label, and an unlisted
    // one appears as stored.
    return {
        dateText,
        line.customerName,
        orEmpty(line.agentName),
        line.type,
        orEmpty(line.direction),
        line.disposition ? Disposition::label(*line.disposition) : QString(),
        connected,
        orEmpty(line.dispositionGroup),
        line.attemptNo ? QString::number(*line.attemptNo) : QString(),
        line.responseType ? ResponseType::label(*line.responseType) : QString(),
        orEmpty(line.remarks),
    };
}

}  // namespace virav
