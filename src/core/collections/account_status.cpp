/*
 * Keeps the status codes and their labels in one code table, built on first use, and the closed
 * statuses in a separate list.
 */
#include "core/collections/account_status.h"

#include "core/collections/code_table.h"

namespace virav {
namespace {

const CodeTable& statusTable()
{
    static const CodeTable table({
        {AccountStatus::kNew, QStringLiteral("New")},
        {AccountStatus::kInProgress, QStringLiteral("In Progress")},
        {AccountStatus::kPtp, QStringLiteral("Promise to Pay")},
        {AccountStatus::kPaid, QStringLiteral("Paid")},
        {AccountStatus::kLost, QStringLiteral("Lost")},
        {AccountStatus::kEndorsed, QStringLiteral("Endorsed")},
    });
    return table;
}

}  // namespace

const QStringList& AccountStatus::codes()
{
    return statusTable().codes();
}

QString AccountStatus::label(QStringView code)
{
    return statusTable().labelOrCode(code);
}

const QStringList& AccountStatus::closedCodes()
{
    // Only these three are closed; "new", "in_progress" and "ptp" stay open.
    static const QStringList closed{kPaid, kLost, kEndorsed};
    return closed;
}

bool AccountStatus::isClosed(QStringView code)
{
    // An exact, case-sensitive match, so "Paid" does not count as closed.
    return closedCodes().contains(code);
}

}  // namespace virav
