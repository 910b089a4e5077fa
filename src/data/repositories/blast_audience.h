#pragma once

#include "core/collections/account_scope.h"
#include "core/messaging/blast_options.h"
#include "core/platform/clock.h"
#include "tables/collection_accounts_table.h"

#include <QFuture>

#include <optional>
#include <vector>

namespace virav {

class AppDatabase;

// Who a blast under some filters reaches: how many, and the first of them (highest balance), whose
// merged message the screen previews.
struct BlastAudienceSummary {
    qint64 eligible = 0;
    std::optional<CollectionAccount> first;

    bool operator==(const BlastAudienceSummary&) const = default;
};

// Who a blast reaches: the live accounts of the scope under the blast's filters, not flagged
// do-not-contact, with a mobile number (SMS, with SMS consent when asked) or an e-mail address,
// highest balance first. The screen counts them without loading them, and loads only the ones a
// blast goes to.
class BlastAudience {
public:
    explicit BlastAudience(AppDatabase& database, platform::Clock clock = platform::systemClock());

    QFuture<qint64> count(const BlastOptions& options, const AccountScope& scope) const;
    // The first `limit` of them in order (the first one is the preview's).
    QFuture<std::vector<CollectionAccount>> recipients(const BlastOptions& options, const AccountScope& scope,
                                                       int limit) const;
    // The count and the first recipient, read in one job; the first only when there is one.
    QFuture<BlastAudienceSummary> summary(const BlastOptions& options, const AccountScope& scope) const;

private:
    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
