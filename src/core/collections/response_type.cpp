#include "core/collections/response_type.h"

#include "core/collections/code_table.h"

namespace virav {
namespace {

const CodeTable& table()
{
    static const CodeTable table({
        {ResponseType::kPtp, QStringLiteral("Promise to Pay")},
        {ResponseType::kNiop, QStringLiteral("No Intention of Paying (NIOP)")},
        {ResponseType::kNego, QStringLiteral("For Negotiation")},
        {ResponseType::kDispute, QStringLiteral("Dispute")},
    });
    return table;
}

}  // namespace

const QStringList& ResponseType::codes()
{
    return table().codes();
}

QString ResponseType::label(QStringView code)
{
    return table().labelOrCode(code);
}

}  // namespace virav
