#pragma once

#include "features/common/date_pickers.h"

#include <optional>
#include <utility>
#include <vector>

namespace virav::test {

// Stands in for the date pickers: remembers what each pick offered and answers at once with the
// day the test set (none: as if the user cancelled). Override datePickersProvider with it.
class StandInDatePickers final : public DatePickers {
public:
    struct Request {
        QDate initial;
        QDate minimum;
        QDate maximum;
        bool operator==(const Request&) const = default;
    };

    std::optional<QDate> answer;
    std::vector<Request> requests;
    // The same for ranges.
    std::optional<DateRange> rangeAnswer;
    struct RangeRequest {
        DateRange initial;
        QDate minimum;
        QDate maximum;
        bool operator==(const RangeRequest&) const = default;
    };
    std::vector<RangeRequest> rangeRequests;

    QFuture<std::optional<QDate>> pickDate(QWidget*, const QDate& initial, const QDate& minimum,
                                           const QDate& maximum) override
    {
        requests.push_back({initial, minimum, maximum});
        return QtFuture::makeReadyFuture(answer);
    }

    QFuture<std::optional<DateRange>> pickRange(QWidget*, const DateRange& initial, const QDate& minimum,
                                                const QDate& maximum) override
    {
        rangeRequests.push_back({initial, minimum, maximum});
        return QtFuture::makeReadyFuture(rangeAnswer);
    }
};

}  // namespace virav::test
