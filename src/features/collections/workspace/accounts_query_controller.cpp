/*
 * Keeps the workspace's accounts query and changes it one field at a time. Each setter except
 * setPage passes its field to change(), which resets the page to 0 and replaces the state with a
 * copy carrying that field. build() starts from an empty query and watches the session, so the
 * query is rebuilt whenever the session changes.
 */
#include "features/collections/workspace/accounts_query_controller.h"

#include "features/common/session_provider.h"

#include <algorithm>

namespace virav {

AccountsQuery AccountsQueryController::build()
{
    // Watching the session is what resets the query when the session changes; nothing else is read
    // here.
    ref().watch(sessionProvider);
    return {};
}

void AccountsQueryController::change(AccountsQueryChange change)
{
    // Every filter or sort change goes back to the first page, so a narrower result never opens
    // past its last page.
    change.page = 0;
    setState(state().copyWith(change));
}

void AccountsQueryController::setSearch(const QString& text)
{
    change({.search = text});
}

void AccountsQueryController::setDpd(const std::optional<QString>& bucket)
{
    // An empty bucket also sets clearDpd, because a change whose dpd is left empty is the same as
    // one that does not touch dpd.
    change({.dpd = bucket, .clearDpd = !bucket});
}

void AccountsQueryController::setStatus(const std::optional<QString>& status)
{
    change({.status = status, .clearStatus = !status});
}

void AccountsQueryController::setAssigned(const std::optional<QString>& userUuid)
{
    change({.assignedTo = userUuid, .clearAssigned = !userUuid});
}

void AccountsQueryController::setClient(const std::optional<qint64>& clientId)
{
    change({.clientId = clientId, .clearClient = !clientId});
}

void AccountsQueryController::setCampaign(const std::optional<QString>& campaign)
{
    change({.campaign = campaign, .clearCampaign = !campaign});
}

void AccountsQueryController::setTeam(const std::optional<QString>& team)
{
    change({.team = team, .clearTeam = !team});
}

void AccountsQueryController::setBatch(const std::optional<QString>& batch)
{
    change({.batch = batch, .clearBatch = !batch});
}

void AccountsQueryController::setNoAddress(bool only)
{
    change({.noAddress = only});
}

void AccountsQueryController::setDueOnly(bool only)
{
    change({.dueOnly = only});
}

void AccountsQueryController::setCallableOnly(bool only)
{
    change({.callableOnly = only});
}

void AccountsQueryController::setSortRule(const QString& rule)
{
    change({.sortRule = rule});
}

void AccountsQueryController::setPage(int page)
{
    // Skips change() so the page is not reset to 0; a negative page such as -3 becomes 0.
    setState(state().copyWith({.page = std::max(page, 0)}));
}

}  // namespace virav
