#include "core/collections/pay_method.h"

#include "core/collections/code_table.h"

namespace virav {
namespace {

const CodeTable& payMethods()
{
    static const CodeTable table({
        {PayMethod::kCash, QStringLiteral("Cash")},
        {PayMethod::kBank, QStringLiteral("Bank Transfer")},
        {PayMethod::kGcash, QStringLiteral("GCash")},
        {PayMethod::kCheck, QStringLiteral("Check")},
        {PayMethod::kOnline, QStringLiteral("Online")},
        {PayMethod::kOther, QStringLiteral("Other")},
    });
    return table;
}

}  // namespace

const QStringList& PayMethod::codes()
{
    return payMethods().codes();
}

QString PayMethod::label(QStringView code)
{
    // "other" and every unlisted code share the one label, so the table's own fallback is not used.
    return payMethods().find(code).value_or(QStringLiteral("Other"));
}

}  // namespace virav
