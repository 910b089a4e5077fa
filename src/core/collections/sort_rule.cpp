/*
 * Builds, on first use, one table of the nine sort-rule codes with their display labels in list
 * order. codes() returns that order, and label() gives a code's label or, when the code is
 * unlisted, the code itself.
 */
#include "core/collections/sort_rule.h"

#include "core/collections/code_table.h"

namespace virav {
namespace {

const CodeTable& sortRules()
{
    // The order of these entries is the order that codes() returns and the list displays.
    static const CodeTable table({
        {SortRule::kBalanceDesc, QStringLiteral("Balance (High → Low)")},
        {SortRule::kBalanceAsc, QStringLiteral("Balance (Low → High)")},
        {SortRule::kDpdDesc, QStringLiteral("DPD (Oldest first)")},
        {SortRule::kDueAsc, QStringLiteral("Due Date (Earliest)")},
        {SortRule::kAllocAsc, QStringLiteral("Endorsed (Earliest)")},
        {SortRule::kAllocDesc, QStringLiteral("Endorsed (Latest)")},
        {SortRule::kFollowupAsc, QStringLiteral("Follow-up (Soonest)")},
        {SortRule::kAttemptsAsc, QStringLiteral("Fewest attempts")},
        {SortRule::kLastAttemptAsc, QStringLiteral("Not called longest")},
    });
    return table;
}

}  // namespace

const QStringList& SortRule::codes()
{
    return sortRules().codes();
}

QString SortRule::label(QStringView code)
{
    return sortRules().labelOrCode(code);
}

}  // namespace virav
