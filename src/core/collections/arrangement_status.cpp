/*
 * Maps the payment-arrangement status codes to their labels through one CodeTable, built on first
 * use and shared by codes() and label(). codes() returns the table's order, from pending through
 * broken.
 */
#include "core/collections/arrangement_status.h"

#include "core/collections/code_table.h"

namespace virav {
namespace {

const CodeTable& arrangementStatuses()
{
    static const CodeTable table({
        {ArrangementStatus::kPending, QStringLiteral("Pending signature")},
        {ArrangementStatus::kSigned, QStringLiteral("Signed")},
        {ArrangementStatus::kActive, QStringLiteral("Active")},
        {ArrangementStatus::kCompleted, QStringLiteral("Completed")},
        {ArrangementStatus::kBroken, QStringLiteral("Broken")},
    });
    return table;
}

}  // namespace

const QStringList& ArrangementStatus::codes()
{
    return arrangementStatuses().codes();
}

QString ArrangementStatus::label(QStringView code)
{
    return arrangementStatuses().labelOrCode(code);
}

}  // namespace virav
