/*
 * Holds the rules for the template form: checking the name and body, then building what is stored.
 * prepare runs problems first and builds a Stored only when problems finds none. For a letter,
 * blankness comes from the caller through letterIsBlank, because its body is an encoded document
 * that plain trimming cannot judge. title and placeholders return fixed texts, translated under
 * the "TemplateDraft" context.
 */
#include "core/messaging/template_draft.h"

#include "core/collections/template_kind.h"
#include "core/collections/text_trim.h"

#include <QCoreApplication>

namespace virav {

const QStringList& TemplateDraft::placeholders()
{
    // The function-local static is built on the first call, and every call then returns the same
    // list by reference.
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

TemplateDraft::Problems TemplateDraft::problems(const QString& kind, const QString& name, const QString& body,
                                                bool letterIsBlank)
{
    Problems found;
    if (isBlankText(name))
        found.name = QCoreApplication::translate("TemplateDraft", "Template name is required");
    // An SMS body is blank when it is only whitespace; for a letter the text is ignored and the
    // caller's flag decides.
    const bool bodyBlank = kind == TemplateKind::kLetter ? letterIsBlank : isBlankText(body);
    if (bodyBlank)
        found.body = QCoreApplication::translate("TemplateDraft", "Body is required");
    return found;
}

std::variant<TemplateDraft::Stored, TemplateDraft::Problems>
TemplateDraft::prepare(const QString& kind, const QString& name, const QString& body, bool letterIsBlank,
                       const QString& category)
{
    // Both problems are gathered before returning, so the form can show every message at once.
    if (const Problems found = problems(kind, name, body, letterIsBlank); found.any())
        return found;
    const bool letter = kind == TemplateKind::kLetter;
    // A letter's body is stored untouched, since trimming the encoded document would change it;
    // the category goes through givenText, which gives none when it is blank.
    return Stored{trimText(name), letter ? body : trimText(body), givenText(category)};
}

}  // namespace virav
