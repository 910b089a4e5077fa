/*
 * Maps the two activity direction codes to their labels through one table that is built on first
 * use and shared by both public functions.
 */
#include "core/collections/direction.h"

#include "core/collections/code_table.h"

namespace virav {
namespace {

const CodeTable& directions()
{
    static const CodeTable table({
        {Direction::kOut, QStringLiteral("Outbound")},
        {Direction::kIn, QStringLiteral("Inbound")},
    });
    return table;
}

}  // namespace

const QStringList& Direction::codes()
{
    return directions().codes();
}

QString Direction::label(QStringView code)
{
    return directions().labelOrCode(code);
}

}  // namespace virav
