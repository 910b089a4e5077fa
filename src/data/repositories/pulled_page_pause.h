#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace virav {

class SqlConnection;
struct PulledPage;

// A pull that brings a table at least as many rows as the table holds (the first pull of a new
// PC, a hub's log taken in anew) writes them with the table's indexes paused from that page to
// the end of the pull, and makes them anew once the last page is in: SQLite makes an index from
// entries it has sorted at a fraction of what keeping it in step costs, each row landing on some
// other page of it. The hub hands out such a pull in many pages; making the indexes anew after
// each one would read the whole table again every time. Smaller pulls write into the indexes as
// they stand.
//
// What the pages' rows are looked up by stays: the unique indexes (a row's uuid), the indexes
// keyed first on the id (a pulled row takes the next one, the push reads its pending rows) and
// those keyed first on the account (an account's balance, attempts and history are read from
// its records after every page). The paused indexes are written down with their statements in
// the page that drops them (see PausedIndexes): a process killed between two pages leaves a file
// that the next opening, or the next pull, makes whole.
//
// The search notes of new accounts and the day figures of activities are brought in step at the
// end of every page, their triggers taken away for the page's length only: a page leaves every
// figure and the search right, and an account or an activity that the user adds between two
// pages is counted as always. The attempts of the accounts that new activities belong to are
// counted once at the end of the pull: after every page, each account would count all its records
// again. Meanwhile an account shows the count it came with.
class PulledPagePause {
public:
    // Pauses for the page's large tables, and goes on with those an earlier page of the pull
    // paused; call it inside the page's transaction, before any row.
    PulledPagePause(SqlConnection& connection, const PulledPage& page);
    PulledPagePause(const PulledPagePause&) = delete;
    PulledPagePause& operator=(const PulledPagePause&) = delete;

    // Whether the attempts of the accounts that the page's new activities belong to wait for the
    // end of the pull (see PausedIndexes): counted once for all pages rather than after each.
    bool attemptsWait() const { return activitiesBefore_.has_value(); }

    // Brings the search notes and day figures in step with the page's rows and puts their
    // triggers back; the indexes stay paused. Call it once the rows are in.
    void settlePage();

    // Makes every paused index anew; call it once the pull's last page is in, in a transaction
    // of its own. Answers whether anything was paused.
    static bool endPull(SqlConnection& connection);

    // Fewer rows than this are written into the indexes as they stand, however small the table:
    // making an index anew costs a change of the schema and a pass over the table, which a few
    // rows do not repay.
    static constexpr qint64 kLeastRows = 1000;

private:
    SqlConnection& connection_;
    std::optional<qint64> accountsBefore_;    // the highest account id before the page: the search notes wait
    std::optional<qint64> activitiesBefore_;  // likewise for the activities' day figures
};

}  // namespace virav
