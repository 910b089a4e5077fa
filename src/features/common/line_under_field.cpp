#include "features/common/line_under_field.h"

#include "features/common/form_fields.h"
#include "features/common/theme_roles.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace virav {
namespace {

// Where `target` (a widget or a layout) stands among the items of `layout`, or -1.
int indexIn(const QLayout& layout, const QObject& target)
{
    for (int index = 0; index < layout.count(); ++index) {
        QLayoutItem* item = layout.itemAt(index);
        if (item->widget() == &target || item->layout() == &target)
            return index;
    }
    return -1;
}

// The layout that has `widget` as one of its own items: `layout` or one nested in it.
QLayout* holderIn(QLayout& layout, const QWidget& widget)
{
    if (indexIn(layout, widget) >= 0)
        return &layout;
    for (int index = 0; index < layout.count(); ++index) {
        QLayout* inner = layout.itemAt(index)->layout();
        if (QLayout* holder = inner ? holderIn(*inner, widget) : nullptr)
            return holder;
    }
    return nullptr;
}

// The line just under the row it follows, whatever gap its layout leaves between rows.
void keepClose(QLabel& line, int spacing)
{
    line.setContentsMargins(0, std::max(0, space(Space::Hairline) - std::max(spacing, 0)), 0, 0);
}

// Puts `line` under `field`: from the field outwards, after the first widget or layout that stands
// in a column, or as the row after the first one that is a form's row. A field in a row beside
// others thus gets the line under the whole row, and one in a box of its own under itself. Gives
// back the layout the line went into, or nullptr when there was none.
QLayout* placeUnder(QWidget& field, QLabel& line)
{
    QObject* target = &field;
    while (target) {
        QLayout* holder = nullptr;
        if (auto* layout = qobject_cast<QLayout*>(target)) {
            holder = qobject_cast<QLayout*>(layout->parent());
            if (!holder) {
                // A widget's own layout: on to the widget.
                target = layout->parentWidget();
                continue;
            }
        } else {
            auto* widget = static_cast<QWidget*>(target);
            QWidget* parent = widget->isWindow() ? nullptr : widget->parentWidget();
            if (!parent)
                return nullptr;
            holder = parent->layout() ? holderIn(*parent->layout(), *widget) : nullptr;
            if (!holder) {
                target = parent;
                continue;
            }
        }
        if (auto* column = qobject_cast<QBoxLayout*>(holder);
            column && column->direction() == QBoxLayout::TopToBottom) {
            keepClose(line, column->spacing());
            column->insertWidget(indexIn(*column, *target) + 1, &line);
            return column;
        }
        if (auto* form = qobject_cast<QFormLayout*>(holder)) {
            int row = -1;
            QFormLayout::ItemRole role = QFormLayout::FieldRole;
            form->getItemPosition(indexIn(*form, *target), &row, &role);
            keepClose(line, form->verticalSpacing());
            form->insertRow(row + 1, &line);
            return form;
        }
        target = holder;
    }
    return nullptr;
}

}  // namespace

LineUnderField::LineUnderField(QWidget& field, const QString& text, TextTone tone) : text_(text)
{
    if (QLabel* own = problemLineOf(field)) {
        before_ = Shown{own->text(), !own->isHidden(), textTone(*own)};
        line_ = own;
    } else {
        std::unique_ptr<QLabel> line(fieldProblemLine(QLatin1String(kLineName)));
        QLayout* placed = placeUnder(field, *line);
        if (!placed)
            return;
        form_ = qobject_cast<QFormLayout*>(placed);
        line_ = line.release();  // its layout's widget owns it now
    }
    showFieldProblem(*line_, text, tone);
}

LineUnderField::~LineUnderField()
{
    if (!line_)
        return;
    if (before_) {
        // The field's own checks may have shown something newer meanwhile: that stays.
        if (line_->text() == text_)
            showFieldProblem(*line_, before_->visible ? std::optional(before_->text) : std::nullopt,
                             before_->tone.value_or(TextTone::Danger));
        return;
    }
    if (form_)
        form_->removeRow(line_.data());
    else
        delete line_.data();
}

}  // namespace virav
