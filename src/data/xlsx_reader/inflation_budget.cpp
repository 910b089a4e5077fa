#include "data/xlsx_reader/inflation_budget.h"

#include "data/xlsx_reader/grid_read_error.h"

namespace virav {
namespace {

QString sizeText(qint64 bytes)
{
    constexpr qint64 mebibyte = qint64(1) << 20;
    if (bytes % mebibyte == 0)
        return QStringLiteral("%1 MiB").arg(bytes / mebibyte);
    return QStringLiteral("%1 bytes").arg(bytes);
}

}  // namespace

void InflationBudget::checkPart(const QString& entryName, qint64 bytes) const
{
    if (bytes <= maxPartBytes_)
        return;
    throw GridReadError(QStringLiteral("The workbook entry %1 unpacks to more than %2; the file is refused as unsafe.")
                            .arg(entryName, sizeText(maxPartBytes_)));
}

void InflationBudget::spend(qint64 bytes)
{
    remaining_ -= bytes;
    if (remaining_ >= 0)
        return;
    throw GridReadError(
        QStringLiteral("The workbook unpacks to more data than can be read safely; the file is refused."));
}

}  // namespace virav
