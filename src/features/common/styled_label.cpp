#include "features/common/styled_label.h"

#include "features/common/theme_roles.h"

#include <QLabel>

namespace virav {
namespace {

QLabel* plainStyledLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

}  // namespace

QLabel* styledLabel(const QString& text, TextRole role, QWidget* parent)
{
    QLabel* label = plainStyledLabel(text, parent);
    setTextRole(*label, role);
    return label;
}

QLabel* styledLabel(const QString& text, TextRole role, TextTone tone, QWidget* parent)
{
    QLabel* label = styledLabel(text, role, parent);
    setTextTone(*label, tone);
    return label;
}

}  // namespace virav
