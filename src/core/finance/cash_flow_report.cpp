/*
 * Sums a category row's twelve monthly centavo amounts into its yearly total.
 */
#include "core/finance/cash_flow_report.h"

#include <numeric>

namespace virav {

qint64 CategoryRow::total() const
{
    return std::accumulate(months.begin(), months.end(), qint64(0));
}

}  // namespace virav
