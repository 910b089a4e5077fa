#pragma once

#include "core/finance/cash_flow_report.h"
#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"

#include <QFuture>
#include <QStringList>

#include <vector>

namespace virav {

class AppDatabase;

// The yearly cash summary: sales and expenses by month, expenses by category, invoiced and paid per
// client, open purchase-order payables, and the hand-kept fund accounts and liabilities, which it
// also adds and deletes. Live rows only. The hand-kept lines change only for a live user who reaches
// the Cash Flow section (PermissionDeniedError otherwise), each change with its audit entry. The database does the grouping and the sums; a record
// whose amount or date is no number is left out of them and listed in the report's `unreadable`.
class CashFlowRepository {
public:
    static inline const QString kNoCategory = QStringLiteral("(No category)");
    static inline const QString kUnknownClient = QStringLiteral("Unknown");

    explicit CashFlowRepository(AppDatabase& database, platform::Clock clock = platform::systemClock());

    // The tables the report and the year list read.
    static const QStringList& readTables();
    // The year the report starts at: the current one.
    static int defaultYear(const QDateTime& now) { return now.date().year(); }

    QFuture<CashFlowReport> report(int year) const;
    // The current year and every year with a payment or an expense (deleted ones included), newest first.
    QFuture<std::vector<int>> availableYears() const;

    QFuture<void> addFund(const QString& location, qint64 amountCents, const Actor& actor) const;
    QFuture<void> addLiability(const QString& groupName, const QString& label, qint64 amountCents,
                               const Actor& actor) const;
    // Soft deletes that also set updated_at, so that a later pull of an older copy of the row does
    // not bring it back.
    QFuture<void> deleteFund(const FundAccount& fund, const Actor& actor) const;
    QFuture<void> deleteLiability(const Liability& liability, const Actor& actor) const;

private:
    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
