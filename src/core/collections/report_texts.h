#pragma once

#include "core/collections/report_rows.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace virav {

// One figure tile of the reports screen. colour is 0xAARRGGBB.
struct ReportTile {
    QString label;
    QString value;
    quint32 colour = 0;

    bool operator==(const ReportTile&) const = default;
};

// The columns of one call-log line, as the export reads them.
struct CallLogLine {
    QDateTime occurredAt;
    QString customerName;
    std::optional<QString> agentName;
    QString type;
    std::optional<QString> direction;
    std::optional<QString> disposition;
    std::optional<bool> connected;
    std::optional<QString> dispositionGroup;
    std::optional<qint64> attemptNo;
    std::optional<QString> responseType;
    std::optional<QString> remarks;

    static CallLogLine of(const CallLogEntry& entry);
};

// The texts of the reports screen and of the call-log file. Pure functions.
class ReportTexts {
public:
    ReportTexts() = delete;

    // part ÷ whole × 100 to the nearest whole number, a half going up, with "%"; none for whole 0.
    static std::optional<QString> percent(qint64 part, qint64 whole);
    // The "Connect rate" tile: "—" without contacts.
    static QString connectRate(const ReportSummary& summary);
    // The agents table's "Connect%": "0%" without attempts.
    static QString agentConnectRate(const AgentReportRow& row);
    // The eleven tiles in screen order.
    static std::vector<ReportTile> summaryTiles(const ReportSummary& summary);

    // "Date,Customer,Agent,Type,Direction,Disposition,Connected,Group,AttemptNo,Response,Remarks".
    static const QStringList& callLogHeader();
    // The eleven fields of one line, unquoted.
    static QStringList callLogFields(const CallLogLine& line);
    // The same with the date column given, for a writer that formats each minute once.
    static QStringList callLogFields(const CallLogLine& line, const QString& dateText);
    // "yyyy-MM-dd HH:mm" in local time.
    static QString callLogDate(const QDateTime& time);
};

}  // namespace virav
