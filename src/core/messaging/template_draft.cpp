#include "core/messaging/template_draft.h"

#include "core/collections/template_kind.h"
#include "core/collections/text_trim.h"

#include <QCoreApplication>

namespace virav {

const QStringList& TemplateDraft::placeholders()
{
    static const QStringList chips{
        QStringLiteral("<CH Name>"),     QStringLiteral("<Account No>"), QStringLiteral("<Card No>"),
        QStringLiteral("<Outstanding>"), QStringLiteral("<Min Due>"),    QStringLiteral("<Grand Total>"),
        QStringLiteral("<Client>"),      QStringLiteral("<Branch>"),     QStringLiteral("<Collector Name>"),
        QStringLiteral("<Number>"),      QStringLiteral("<Date>"),
    };
    return chips;
}

QString TemplateDraft::title(const QString& kind, bool edit)
{
    const bool letter = kind == TemplateKind::kLetter;
    if (edit)
        return letter ? QCoreApplication::translate("TemplateDraft", "Edit Demand Letter Template")
                      : QCoreApplication::translate("TemplateDraft", "Edit SMS Template");
    return letter ? QCoreApplication::translate("TemplateDraft", "New Demand Letter Template")
                  : QCoreApplication::translate("TemplateDraft", "New SMS Template");
}

std::variant<TemplateDraft::Stored, QString> TemplateDraft::prepare(const QString& kind, const QString& name,
                                                                    const QString& body, bool letterIsBlank,
                                                                    const QString& category)
{
    const bool letter = kind == TemplateKind::kLetter;
    Stored stored{trimText(name), letter ? body : trimText(body), givenText(category)};
    const bool bodyBlank = letter ? letterIsBlank : stored.body.isEmpty();
    if (stored.name.isEmpty() || bodyBlank)
        return QCoreApplication::translate("TemplateDraft", "Name and body are required.");
    return stored;
}

}  // namespace virav
