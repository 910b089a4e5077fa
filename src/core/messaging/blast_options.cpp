/*
 * Turns the blast screen's filters into the recipients' account query, and leaves the consent rule
 * and the recipient count to BlastTexts.
 */
#include "core/messaging/blast_options.h"

#include "core/collections/sort_rule.h"
#include "core/messaging/blast_texts.h"

namespace virav {

AccountsQuery BlastOptions::query() const
{
    AccountsQuery query;
    query.dpd = dpd;
    query.clientId = clientId;
    query.campaign = campaign;
    // Because the limit takes the first eligible recipients, the largest balances are reached
    // first.
    query.sortRule = SortRule::kBalanceDesc;
    return query;
}

bool BlastOptions::consentFilter() const
{
    return channel == BlastTexts::kSms && consentedOnly;
}

int BlastOptions::willSendTo(int eligible) const
{
    return BlastTexts::willSendTo(limit, eligible);
}

}  // namespace virav
