/*
 * checkPart refuses a single entry over maxPartBytes. spend draws from one atomic total shared by
 * every entry of a read, and throws once that total falls below zero.
 */
#include "data/xlsx_reader/inflation_budget.h"

#include "data/xlsx_reader/grid_read_error.h"

namespace virav {

void InflationBudget::checkPart(const QString& entryName, qint64 bytes) const
{
    if (bytes <= maxPartBytes_)
        return;
    throw GridReadError(QStringLiteral("The workbook entry %1 unpacks to more than %2; the file is refused as unsafe.")
                            .arg(entryName, ReadLimits::sizeText(maxPartBytes_)));
}

void InflationBudget::spend(qint64 bytes)
{
    // fetch_sub returns the value before subtracting, so subtracting again gives this caller's own
    // remainder, even under concurrent spends.
    if (remaining_.fetch_sub(bytes) - bytes >= 0)
        return;
    throw GridReadError(
        QStringLiteral("The workbook unpacks to more data than can be read safely; the file is refused."));
}

}  // namespace virav
