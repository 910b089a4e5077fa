/*
 * Maps the three visit status codes to their display labels through one CodeTable built on first
 * use.
 */
#include "core/collections/visit_status.h"

#include "core/collections/code_table.h"

namespace virav {
namespace {

const CodeTable& visitStatuses()
{
    // A function-local static, so the table is built once, on the first call, with the codes
    // listed in display order.
    static const CodeTable table({
        {VisitStatus::kScheduled, QStringLiteral("Scheduled")},
        {VisitStatus::kCompleted, QStringLiteral("Completed")},
        {VisitStatus::kCancelled, QStringLiteral("Cancelled")},
    });
    return table;
}

}  // namespace

const QStringList& VisitStatus::codes()
{
    return visitStatuses().codes();
}

QString VisitStatus::label(QStringView code)
{
    return visitStatuses().labelOrCode(code);
}

}  // namespace virav
