#include "core/collections/visit_status.h"

#include "core/collections/code_table.h"

namespace virav {
namespace {

const CodeTable& table()
{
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
    return table().codes();
}

QString VisitStatus::label(QStringView code)
{
    return table().labelOrCode(code);
}

}  // namespace virav
