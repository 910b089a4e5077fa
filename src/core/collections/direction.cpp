#include "core/collections/direction.h"

#include "core/collections/code_table.h"

namespace virav {
namespace {

const CodeTable& table()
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
    return table().codes();
}

QString Direction::label(QStringView code)
{
    return table().labelOrCode(code);
}

}  // namespace virav
