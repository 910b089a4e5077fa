#pragma once

#include "features/team/time_pickers.h"

#include <optional>
#include <vector>

namespace virav::test {

// Stands in for the time picker: remembers the time each pick opened at and answers at once with
// the time the test set (none: as if the user cancelled). Override timePickersProvider with it.
class StandInTimePickers final : public TimePickers {
public:
    std::optional<QTime> answer;
    std::vector<QTime> requests;

    QFuture<std::optional<QTime>> pickTime(QWidget*, const QTime& initial) override
    {
        requests.push_back(initial);
        return QtFuture::makeReadyFuture(answer);
    }
};

}  // namespace virav::test
