#include "features/shell/elided_label.h"

#include <algorithm>

namespace virav {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{}

void ElidedLabel::setFullText(const QString& text)
{
    full_ = text;
    setToolTip(text);
    refresh();
}

// Any width will do: the text is cut to fit.
QSize ElidedLabel::minimumSizeHint() const
{
    return {10, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refresh();
}

void ElidedLabel::refresh()
{
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width())));
}

}  // namespace virav
