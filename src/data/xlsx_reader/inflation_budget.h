#pragma once

#include "data/xlsx_reader/read_limits.h"

#include <QString>

#include <atomic>

namespace virav {

// What one workbook read may inflate, per entry and in all: the guard against archives that unpack
// to far more than they hold (ZIP bombs). One budget serves every entry of one read, entries read
// on several threads at once included.
class InflationBudget {
public:
    explicit InflationBudget(const ReadLimits& limits)
        : maxPartBytes_(limits.maxPartBytes),
          remaining_(limits.maxInflatedBytes)
    {}

    // Throws GridReadError when an entry declares or reaches more than one entry may hold.
    void checkPart(const QString& entryName, qint64 bytes) const;
    // Takes bytes just inflated from the total; throws GridReadError once it is spent.
    void spend(qint64 bytes);

private:
    qint64 maxPartBytes_;
    std::atomic<qint64> remaining_;
};

}  // namespace virav
