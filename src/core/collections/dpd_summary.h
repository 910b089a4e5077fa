#pragma once

#include <QString>

namespace virav {

// One DPD card: the accounts of a bucket and their outstanding balance.
struct DpdSummary {
    QString bucket;
    qint64 count = 0;
    qint64 balanceCents = 0;

    bool operator==(const DpdSummary&) const = default;
};

}  // namespace virav
