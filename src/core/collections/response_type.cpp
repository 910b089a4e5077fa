/*
 * Keeps the four response codes and their display labels in one table, built on first use, which
 * both codes() and label() read; label returns the stored code itself when it is not listed.
 */
#include "core/collections/response_type.h"

#include "core/collections/code_table.h"

namespace virav {
namespace {

const CodeTable& responseTypes()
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
    return responseTypes().codes();
}

QString ResponseType::label(QStringView code)
{
    return responseTypes().labelOrCode(code);
}

}  // namespace virav
