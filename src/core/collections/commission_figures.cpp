/*
 * Turns a CommissionReport into the commission screen's figures and its CSV rows, with money
 * formatted by Money::plain. Each row's payout is recomputed from its commission and base
 * allowance. The TOTAL line's payout sums those row payouts rather than reading report.total.
 */
#include "core/collections/commission_figures.h"

#include "core/money/money.h"

#include <QCoreApplication>

#include <algorithm>
#include <stdexcept>

namespace virav {
namespace {

double commissionEffectiveRate(const CommissionRow& row)
{
    // Computes CF over AC as a percentage in double: 1800 CF cents on 12000 AC cents gives 15.0. A
    // zero AC returns 0 instead of dividing by zero.
    return row.collectedCents == 0 ? 0.0 : double(row.cfCents) / double(row.collectedCents) * 100.0;
}

}  // namespace

qint64 CommissionFigures::payoutCents(const CommissionRow& row)
{
    // A row below its base allowance is topped up to it, so a commission of 50000 against an
    // allowance of 80000 pays 80000.
    return std::max(row.commissionCents, row.baseAllowanceCents);
}

qint64 CommissionFigures::totalPayoutCents(const CommissionReport& report)
{
    qint64 total = 0;
    for (const CommissionRow& row : report.rows) {
        // The addition is checked, so a sum past the qint64 range throws std::overflow_error
        // instead of wrapping. Callers of this function and of csvTotalFields must expect the
        // throw.
        if (qAddOverflow(total, payoutCents(row), &total))
            throw std::overflow_error("The total payout is too large to compute.");
    }
    return total;
}

QString CommissionFigures::effectiveRateText(const CommissionRow& row)
{
    return QString::number(commissionEffectiveRate(row), 'f', 1) + u'%';
}

QString CommissionFigures::effectiveRateFileText(const CommissionRow& row)
{
    return QString::number(commissionEffectiveRate(row), 'f', 2);
}

QStringList CommissionFigures::csvHeader()
{
    return {QStringLiteral("Agent"),          QStringLiteral("Payments"),   QStringLiteral("Collected (AC)"),
            QStringLiteral("Actual CF"),      QStringLiteral("Eff Rate %"), QStringLiteral("Commission"),
            QStringLiteral("Base Allowance"), QStringLiteral("Payout")};
}

QStringList CommissionFigures::csvFields(const CommissionRow& row)
{
    return {row.agentName,
            QString::number(row.payments),
            Money::plain(row.collectedCents),
            Money::plain(row.cfCents),
            effectiveRateFileText(row),
            Money::plain(row.commissionCents),
            Money::plain(row.baseAllowanceCents),
            Money::plain(payoutCents(row))};
}

QStringList CommissionFigures::csvTotalFields(const CommissionReport& report)
{
    const CommissionRow& total = report.total;
    return {QStringLiteral("TOTAL"),
            QString::number(total.payments),
            Money::plain(total.collectedCents),
            Money::plain(total.cfCents),
            QString(),
            Money::plain(total.commissionCents),
            Money::plain(total.baseAllowanceCents),
            Money::plain(totalPayoutCents(report))};
}

QStringList CommissionFigures::rateChips(const CfRates& rates)
{
    QStringList chips;
    for (const CfRate& rate : rates.rates()) {
        const QString bucket = rate.bucket == QLatin1String("current")
                                   ? QCoreApplication::translate("CommissionScreen", "Current")
                                   : QCoreApplication::translate("CommissionScreen", "%1 DPD").arg(rate.bucket);
        // Rounds basis points to whole percent, half away from zero, in integer arithmetic. 1550
        // becomes (1550 + 50) / 100 = 16, and -1550 becomes -16, because division truncates toward
        // zero.
        chips << QStringLiteral("%1: %2%").arg(bucket,
                                               QString::number((rate.bps >= 0 ? rate.bps + 50 : rate.bps - 50) / 100));
    }
    return chips;
}

}  // namespace virav
