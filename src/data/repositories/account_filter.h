#pragma once

#include "core/collections/account_scope.h"
#include "core/collections/accounts_query.h"
#include "data/repositories/sql_condition.h"

#include <QDateTime>
#include <QString>

namespace virav {

class SqlConnection;

// The building blocks of every account list, count and summary over collection_accounts: the
// filter of a query, the visibility of a scope and the ordering of a sort rule.
class AccountFilter {
public:
    AccountFilter() = delete;

    // How a search text finds its accounts: by reading the LIKE terms on every row, or by reading
    // only the rows the trigram search index names (see account_search_index.h). Both give the
    // same rows.
    enum class SearchRoute { Scan, Index };
    // What the route is chosen for. A page stops its scan after a hundred matches in the order of
    // the sort, so the index serves it only while its candidates are few. Totals (counts, DPD
    // cards) visit every match, so the index serves them until its row-by-row reads of the
    // candidates cost more than one pass over every account.
    enum class SearchUse { Page, Totals };
    // Past this many candidates the index's row-by-row reads cost a page more than one scan.
    static constexpr qint64 kIndexedSearchLimit = 20000;
    // Totals take the index up to this share of the accounts as candidates (one in kTotalsScanShare),
    // and never below kIndexedSearchLimit.
    static constexpr qint64 kTotalsScanShare = 5;

    // Seconds in the 30 days that separate fresh allocations from spillover.
    static constexpr qint64 kFreshSeconds = 30 * 24 * 60 * 60;

    // Accounts not deleted, as a term whose estimate holds whether or not the file has statistics.
    static SqlCondition liveAccounts();
    // Live accounts matching every set field of the query. now fixes "today" and the fresh
    // cut-off, so a caller takes it once when it builds the expression. Its terms never drive an
    // index search; see the note in the .cpp file.
    static SqlCondition accountsFilter(const AccountsQuery& query, const QDateTime& now,
                                       SearchRoute route = SearchRoute::Scan);
    // The quicker route for this search text on this file: the index when the text has a run it
    // can look up and that run names at most the use's limit of accounts (kIndexedSearchLimit for
    // a page; for totals, also up to a share of all accounts). Brings the index up to date first
    // and makes one bounded look-up in it, so it runs inside the job that then uses the route.
    static SearchRoute searchRoute(SqlConnection& connection, QStringView search, SearchUse use = SearchUse::Page);
    // The one write of choosing a route: brings the index up to date when this search text would
    // look in it. A read that may be given up runs it before its ReadStopGuard, so that the route's
    // look-ups, which can take long on a common run of letters, end with the read.
    static void catchUpSearchIndex(SqlConnection& connection, QStringView search);
    // The route of one page of the query: searchRoute's for a page, but the scan also when nothing
    // but the search narrows the page and its order is the balance, which an index walks: many
    // candidates then make the walk meet its page's matches early, sooner than reading every
    // candidate by id would take.
    static SearchRoute pageRoute(SqlConnection& connection, const AccountsQuery& query, const AccountScope& scope);
    // Index entries a walk reads in the time of one candidate read by id.
    static constexpr qint64 kWalkedRowsPerRead = 2;
    // The accounts the scope lets a user see. Its client term never drives an index search; its
    // agent term does, through the index of each user's accounts.
    static SqlCondition scopeExpr(const AccountScope& scope);
    // Fixed ORDER BY text for a sort rule, ending with "id DESC"; an unlisted rule sorts as the
    // default. The rule itself never reaches the SQL.
    static QString orderBy(QStringView sortRule);
    // The ORDER BY of a page: the same order, which may walk its own index when the page is of
    // the whole portfolio (no filter, search or scope) and so stop after a page of rows.
    static QString pageOrderBy(const AccountsQuery& query, const AccountScope& scope);

    // Follow-ups due by the end of today, overdue ones included, as a term that may use an index
    // on next_follow_up (for counts that have no other condition).
    static SqlCondition followUpDue(const QDateTime& now);
    // The last whole second of now's local day, the cut-off of everything "due today".
    static qint64 endOfDaySeconds(const QDateTime& now);
};

}  // namespace virav
