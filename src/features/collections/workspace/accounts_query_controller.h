#pragma once

#include "core/collections/accounts_query.h"
#include "core/state/notifier.h"

#include <QString>

#include <optional>

namespace virav {

// Holds the accounts query of the workspace. Every setter but setPage goes back to the first page,
// so a new filter never opens on a page past its end. The query survives moving between sections
// but belongs to the signed-in user: signing out (or in as someone else) starts from a clean query.
class AccountsQueryController : public state::Notifier<AccountsQuery> {
public:
    AccountsQuery build() override;

    // The text as typed; the filter trims it.
    void setSearch(const QString& text);
    // None clears the field.
    void setDpd(const std::optional<QString>& bucket);
    void setStatus(const std::optional<QString>& status);
    void setAssigned(const std::optional<QString>& userUuid);
    void setClient(const std::optional<qint64>& clientId);
    void setCampaign(const std::optional<QString>& campaign);
    void setTeam(const std::optional<QString>& team);
    void setBatch(const std::optional<QString>& batch);
    void setNoAddress(bool only);
    void setDueOnly(bool only);
    void setCallableOnly(bool only);
    void setSortRule(const QString& rule);
    // A negative page is page 0.
    void setPage(int page);

private:
    void change(AccountsQueryChange change);
};

inline const state::NotifierProvider<AccountsQueryController> accountsQueryProvider{"accountsQueryProvider"};

}  // namespace virav
