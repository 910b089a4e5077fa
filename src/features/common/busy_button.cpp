#include "features/common/busy_button.h"

#include "core/theme/app_theme.h"
#include "features/common/busy_spinner.h"

#include <QKeyEvent>

namespace virav {

bool pressesButton(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

BusyButton::BusyButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent),
      text_(text),
      spinner_(new BusySpinner(QColor::fromRgba(AppTheme::light().surface), 18, this))
{
    spinner_->hide();
}

void BusyButton::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    // The width stays: the spinner takes the text's place, not its own. It is read aloud as before,
    // with what it is doing: its name is set before its text goes and given back after the text
    // returns, so assistive technology never hears it nameless in between.
    if (busy) {
        text_ = text();
        setAccessibleName(text_);
        setAccessibleDescription(tr("Working"));
        setMinimumWidth(width());
        setText(QString());
    } else {
        setText(text_);
        setMinimumWidth(0);
        setAccessibleName(QString());
        setAccessibleDescription(QString());
    }
    setDown(false);
    spinner_->setVisible(busy);
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

bool BusyButton::hitButton(const QPoint& pos) const
{
    return !busy_ && QPushButton::hitButton(pos);
}

void BusyButton::keyPressEvent(QKeyEvent* event)
{
    if (busy_ && pressesButton(*event)) {
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void BusyButton::keyReleaseEvent(QKeyEvent* event)
{
    if (busy_ && pressesButton(*event)) {
        event->accept();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

}  // namespace virav
