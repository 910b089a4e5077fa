/*
 * Keeps the whole text in full_ and shows a right-elided copy fitted to the label's contents
 * width, redone on each new text and each resize. The tooltip and accessible name carry the whole
 * text, so a cut label still tells all of it.
 */
#include "features/common/elided_label.h"

#include "features/common/styled_label.h"

#include <algorithm>

namespace virav {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setFullText(const QString& text)
{
    full_ = text;
    setToolTip(plainToolTip(text));
    refresh();
}

// Any width will do: the text is cut to fit.
QSize ElidedLabel::minimumSizeHint() const
{
    return {10, QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(full_) + margins.left() + margins.right() + 2 * margin() + 2,
            QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refresh();
}

void ElidedLabel::refresh()
{
    // std::max keeps the elide width at zero or above when the label is squeezed to nothing.
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, contentsRect().width() + 2)));
    setAccessibleName(full_);
}

}  // namespace virav
