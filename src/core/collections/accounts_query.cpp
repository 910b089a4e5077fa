/*
 * Produces changed copies of an accounts query. Each field takes the change's value when one is
 * given and keeps its own otherwise; for the optional filters, a set clear flag empties the field
 * whatever value is given.
 */
#include "core/collections/accounts_query.h"

namespace virav {
namespace {

// Clearing beats a value: replaced("a", "b", true) gives none, while replaced("a", none, false)
// keeps "a".
template <class T>
std::optional<T> replaced(const std::optional<T>& current, const std::optional<T>& next, bool clear)
{
    if (clear)
        return std::nullopt;
    return next ? next : current;
}

}  // namespace

AccountsQuery AccountsQuery::copyWith(const AccountsQueryChange& change) const
{
    AccountsQuery copy = *this;
    // search, noAddress, dueOnly, callableOnly, sortRule and page have no clear flag; they change
    // only when the change gives a value.
    copy.search = change.search.value_or(search);
    copy.dpd = replaced(dpd, change.dpd, change.clearDpd);
    copy.status = replaced(status, change.status, change.clearStatus);
    copy.assignedTo = replaced(assignedTo, change.assignedTo, change.clearAssigned);
    copy.clientId = replaced(clientId, change.clientId, change.clearClient);
    copy.campaign = replaced(campaign, change.campaign, change.clearCampaign);
    copy.noAddress = change.noAddress.value_or(noAddress);
    copy.team = replaced(team, change.team, change.clearTeam);
    copy.dueOnly = change.dueOnly.value_or(dueOnly);
    copy.callableOnly = change.callableOnly.value_or(callableOnly);
    copy.batch = replaced(batch, change.batch, change.clearBatch);
    copy.sortRule = change.sortRule.value_or(sortRule);
    // The page moves only when the change names one, so a changed filter keeps the current page
    // unless the caller also sets it.
    copy.page = change.page.value_or(page);
    return copy;
}

}  // namespace virav
