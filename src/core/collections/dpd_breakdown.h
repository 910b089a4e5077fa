#pragma once

#include "core/collections/dpd_summary.h"

#include <QString>

#include <optional>
#include <vector>

namespace virav {

// The accounts matching a query under every filter but its DPD bucket, counted per stored bucket
// code, unknown codes included. Both the DPD cards and the number of matches follow from it, so a
// search keystroke scans the accounts once for both.
struct DpdBreakdown {
    struct Group {
        std::optional<QString> bucket;  // as stored
        qint64 count = 0;
        qint64 balanceCents = 0;
        bool operator==(const Group&) const = default;
    };
    std::vector<Group> groups;

    // The seven buckets in their order; a stored code outside them is on no card.
    std::vector<DpdSummary> cards() const;
    // The matches of the whole query: every group, or only the query's bucket when it names one.
    qint64 matchCount(const std::optional<QString>& dpd) const;

    bool operator==(const DpdBreakdown&) const = default;
};

}  // namespace virav
