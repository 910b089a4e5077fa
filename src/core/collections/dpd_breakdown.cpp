/*
 * Turns the per-bucket counts into the seven DPD cards and into the number of matches, without
 * going back to the accounts.
 */
#include "core/collections/dpd_breakdown.h"

#include "core/collections/dpd.h"

namespace virav {

std::vector<DpdSummary> DpdBreakdown::cards() const
{
    std::vector<DpdSummary> cards;
    for (const QString& bucket : Dpd::codes()) {
        DpdSummary card{bucket, 0, 0};
        // If two groups carry the same bucket, the last one's figures are used on the card rather
        // than a sum.
        for (const Group& group : groups) {
            if (group.bucket == bucket)
                card = {bucket, group.count, group.balanceCents};
        }
        cards.push_back(card);
    }
    return cards;
}

qint64 DpdBreakdown::matchCount(const std::optional<QString>& dpd) const
{
    qint64 total = 0;
    for (const Group& group : groups) {
        // Without a DPD filter every group counts, unknown and missing buckets included; with one,
        // only the groups whose stored bucket equals it.
        if (!dpd || group.bucket == *dpd)
            total += group.count;
    }
    return total;
}

}  // namespace virav
