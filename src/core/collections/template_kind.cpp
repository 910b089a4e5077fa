#include "core/collections/template_kind.h"

#include "core/collections/code_table.h"

namespace virav {
namespace {

const CodeTable& table()
{
    static const CodeTable table({
        {TemplateKind::kLetter, QStringLiteral("Demand Letter")},
        {TemplateKind::kSms, QStringLiteral("SMS")},
    });
    return table;
}

}  // namespace

const QStringList& TemplateKind::codes()
{
    return table().codes();
}

QString TemplateKind::label(QStringView code)
{
    return table().labelOrCode(code);
}

}  // namespace virav
