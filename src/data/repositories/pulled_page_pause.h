#pragma once

#include "data/database/index_pause.h"

#include <optional>
#include <vector>

namespace virav {

class SqlConnection;
struct PulledPage;

// A pulled page that brings a table at least as many rows as the table holds (the first pull of a
// new PC, a hub's log taken in anew) writes them with the table's indexes and row triggers
// paused, and makes them anew once the rows are in: SQLite makes an index from entries it has
// sorted at a fraction of what keeping it in step costs, each row landing on some other page of
// it. Smaller pages write into the indexes as they stand.
//
// What the page's rows are looked up by stays: the unique indexes (a row's uuid), the indexes
// keyed first on the id (a pulled row takes the next one) and, for the payments, the one keyed
// first on the account, by which the account's balance reads its payments for every payment
// written. Everything belongs to the page's transaction: a failure or a kill before its commit
// leaves the indexes and triggers exactly as they were.
class PulledPagePause {
public:
    // Pauses for the page's large tables; call it inside the page's transaction, before any row.
    PulledPagePause(SqlConnection& connection, const PulledPage& page);
    PulledPagePause(const PulledPagePause&) = delete;
    PulledPagePause& operator=(const PulledPagePause&) = delete;

    // Makes everything paused anew from the rows as written; call it once the rows are in, before
    // anything reads the tables by a paused index.
    void restore();

    // Whether the page paused anything.
    bool paused() const { return !indexes_.empty() || accountsBefore_ || activityDays_; }

    // Fewer rows than this are written into the indexes as they stand, however small the table:
    // making an index anew costs a change of the schema and a pass over the table, which a few
    // rows do not repay.
    static constexpr qint64 kLeastRows = 1000;

private:
    SqlConnection& connection_;
    std::vector<IndexPause> indexes_;
    std::optional<qint64> accountsBefore_;  // the highest account id before the page: the search notes wait
    bool activityDays_ = false;             // the day figures wait, counted anew at the end
};

}  // namespace virav
