#pragma once

#include "core/collections/sort_rule.h"

#include <QString>

#include <optional>

namespace virav {

// The changes of one AccountsQuery::copyWith. A set clear flag wins over a new value given for
// the same field.
struct AccountsQueryChange {
    std::optional<QString> search;
    std::optional<QString> dpd;
    std::optional<QString> status;
    std::optional<QString> assignedTo;
    std::optional<qint64> clientId;
    std::optional<QString> campaign;
    std::optional<bool> noAddress;
    std::optional<QString> team;
    std::optional<bool> dueOnly;
    std::optional<bool> callableOnly;
    std::optional<QString> batch;
    std::optional<QString> sortRule;
    std::optional<int> page;
    bool clearDpd = false;
    bool clearStatus = false;
    bool clearAssigned = false;
    bool clearClient = false;
    bool clearCampaign = false;
    bool clearTeam = false;
    bool clearBatch = false;
};

// The filter, sort and page choice of the accounts list. A value: copies are changed through
// copyWith, which never touches the page unless asked to.
struct AccountsQuery {
    static constexpr int kPageSize = 100;
    static inline const QString kBatchFresh = QStringLiteral("fresh");
    static inline const QString kBatchSpillover = QStringLiteral("spillover");
    // The assignee of the accounts that are nobody's work: never assigned, or assigned to a user
    // removed since (on this PC or another) or unknown here. No user's uuid has this form.
    static inline const QString kUnassigned = QStringLiteral("unassigned");

    QString search;
    std::optional<QString> dpd;
    std::optional<QString> status;
    std::optional<QString> assignedTo;  // a user's uuid, or kUnassigned
    std::optional<qint64> clientId;
    std::optional<QString> campaign;
    bool noAddress = false;
    std::optional<QString> team;
    bool dueOnly = false;
    bool callableOnly = false;
    std::optional<QString> batch;
    QString sortRule = SortRule::kDefault;
    int page = 0;

    AccountsQuery copyWith(const AccountsQueryChange& change) const;
    bool operator==(const AccountsQuery&) const = default;
};

}  // namespace virav
