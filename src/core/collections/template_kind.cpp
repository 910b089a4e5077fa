/*
 * Pairs the two template-kind codes with their labels in a table built on first use; codes() lists
 * letter first, and label() returns an unlisted code unchanged.
 */
#include "core/collections/template_kind.h"

#include "core/collections/code_table.h"

namespace virav {
namespace {

const CodeTable& templateKinds()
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
    return templateKinds().codes();
}

QString TemplateKind::label(QStringView code)
{
    return templateKinds().labelOrCode(code);
}

}  // namespace virav
