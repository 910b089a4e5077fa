#include "features/common/elided_combo_box.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace virav {

ElidedComboBox::ElidedComboBox(QWidget* parent) : QComboBox(parent)
{}

QSize ElidedComboBox::sizeHint() const
{
    return capped(QComboBox::sizeHint());
}

QSize ElidedComboBox::minimumSizeHint() const
{
    return capped(QComboBox::minimumSizeHint());
}

QSize ElidedComboBox::capped(QSize hint) const
{
    // The widest choice measured as the box measures its own: text room plus frame and arrow.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize text(fontMetrics().horizontalAdvance(QLatin1Char('x')) * kWidestChoiceLength, fontMetrics().height());
    const int widest = style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this).width();
    hint.setWidth(std::min(hint.width(), widest));
    return hint;
}

void ElidedComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    if (!isEditable()) {
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        const int iconRoom = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - iconRoom);
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace virav
