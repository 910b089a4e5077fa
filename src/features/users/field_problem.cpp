/*
 * A caption in the danger tone that starts hidden. show() puts a field's problem in it as plain
 * text and keeps it visible only while that text is non-empty.
 */
#include "features/users/field_problem.h"

#include "features/common/theme_roles.h"

namespace virav {

FieldProblem::FieldProblem(const QString& objectName, QWidget* parent) : QLabel(parent)
{
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
    setTextRole(*this, TextRole::Caption);
    setTextTone(*this, TextTone::Danger);
    hide();
}

bool FieldProblem::show(const QString& problem)
{
    setText(problem);
    setVisible(!problem.isEmpty());
    return problem.isEmpty();
}

}  // namespace virav
