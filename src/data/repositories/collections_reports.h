#pragma once

#include "core/collections/report_rows.h"
#include "data/repositories/audit_writer.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <optional>
#include <vector>

namespace virav {

class AppDatabase;

// The office's figures over a date range: totals, per agent, the call log, the field visits and
// the commission. The totals, the per-agent report, the call log and the commission count every
// account and every agent, for a viewer who reaches Reports (Commission for the commission), as
// stored now; anyone else is refused with PermissionDeniedError. The field visits, which any user
// may list, show only the visits of the accounts in the viewer's scope as stored now (ActorScope).
// Ranges include both ends to the second. Each operation is one job that reads afresh.
//
// The totals are counted by the database: whole days of a range from the per-day figures that
// triggers keep in step with the activities (collection_activity_days), the parts of days at its
// ends from the activities themselves. Where a record names a row, "first" and "last" mean in
// the order the records were written (their row id), whatever order a query reads them in.
class CollectionsReports {
public:
    static inline const QString kSystemName = QStringLiteral("System");
    static inline const QString kUnassignedName = QStringLiteral("Unassigned");
    static inline const QString kTotalName = QStringLiteral("TOTAL");
    static inline const QString kNoAccountName = QStringLiteral("\u2014");
    static constexpr int kCallLogLimit = 2000;
    static constexpr int kVisitLimit = 500;

    explicit CollectionsReports(AppDatabase& database);

    // Contacts and their outcomes among the activities in range, promises marked kept or broken
    // (by the date of the promise activity), and the payments in range.
    QFuture<ReportSummary> reportSummary(const QDateTime& from, const QDateTime& to, const Actor& viewer) const;
    // One row per agent met in the activities or payments of the range, "System" for records
    // without an agent; named by the agent's first activity in range (else first payment), and
    // sorted by attempts, highest first, rows with equal attempts in the order they were met.
    QFuture<std::vector<AgentReportRow>> agentReport(const QDateTime& from, const QDateTime& to,
                                                     const Actor& viewer) const;
    // The latest contact attempts in range, newest first, at most kCallLogLimit.
    QFuture<std::vector<CallLogEntry>> callLogs(const QDateTime& from, const QDateTime& to, const Actor& viewer) const;
    // Live visits of a status (none: every status); unscheduled ones first, then by schedule,
    // newest first within one, at most kVisitLimit.
    QFuture<std::vector<VisitEntry>> allVisits(const Actor& viewer,
                                               const std::optional<QString>& status = std::nullopt) const;
    // Per credited agent ("Unassigned" without one), each named by its last payment in range and
    // sorted by amount collected, highest first; the fee uses each payment's own stored rate.
    // A negative rate or base allowance counts as 0; a rate that is not a number fails the future with
    // std::invalid_argument.
    QFuture<CommissionReport> commissionReport(qint64 baseAllowanceCents, const QDateTime& from, const QDateTime& to,
                                               double agentRatePct, const Actor& viewer) const;

private:
    AppDatabase& database_;
};

}  // namespace virav
