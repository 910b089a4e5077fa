#pragma once

#include "core/collections/account_scope.h"
#include "core/messaging/blast_options.h"
#include "core/platform/clock.h"
#include "tables/collection_accounts_table.h"

#include <QFuture>

#include <vector>

namespace virav {

class AppDatabase;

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

private:
    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
