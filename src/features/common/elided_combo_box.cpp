#include "features/common/elided_combo_box.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>

#include <algorithm>
#include <utility>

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

void ElidedComboBox::changeEvent(QEvent* event)
{
    // QComboBox makes its pop-up list on every change of font, to give the list the box's font.
    // The style sheet sets a font on every widget when it is first polished, before it is shown:
    // every drop-down of a screen would make and style a list nobody has opened yet while the
    // window waits for the screen. Until the box is first shown the list's font is owed instead,
    // given once the box is on screen or its list opens. Nothing else of the change is held back:
    // the box measures itself again when first shown (AdjustToContentsOnFirstShow).
    if (event->type() == QEvent::FontChange && !shown_ && !isEditable() &&
        sizeAdjustPolicy() == QComboBox::AdjustToContentsOnFirstShow && !listMade()) {
        listFontOwed_ = true;
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

void ElidedComboBox::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    if (!listFontOwed_)
        return;
    // A timer of no interval fires once the events already waiting are served, the first drawing
    // of the box among them: the list is made in a spell of its own.
    QTimer::singleShot(0, this, [this] { giveListFont(); });
}

void ElidedComboBox::showPopup()
{
    giveListFont();
    if (!std::exchange(listWatched_, true)) {
        // Installed after the list's own handler, so it is asked first.
        view()->installEventFilter(this);
    }
    QComboBox::showPopup();
}

bool ElidedComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // The list chooses on the shortcut check Qt makes before a key press, and Qt makes that check
    // again for a key press sent on later: both are dropped once the list is closed.
    const bool keyEvent = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
    if (keyEvent && watched == view() && !view()->isVisible()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

bool ElidedComboBox::listMade() const
{
    // The list lives in a pop-up window of its own, the only window among the box's children.
    const QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return std::any_of(children.begin(), children.end(), [](const QWidget* child) { return child->isWindow(); });
}

void ElidedComboBox::giveListFont()
{
    if (!listFontOwed_)
        return;
    listFontOwed_ = false;
    // What QComboBox does on a change of font, but for its size, measured again when first shown.
    QAbstractItemView* list = view();
    list->window()->setFont(font());
    list->doItemsLayout();
}

}  // namespace virav
