#include "features/common/busy_button.h"

#include "core/theme/app_theme.h"
#include "features/common/busy_spinner.h"
#include "features/common/focus_parking.h"

namespace virav {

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
    // The width stays: the spinner takes the text's place, not its own.
    if (busy) {
        text_ = text();
        setMinimumWidth(width());
        setText(QString());
    } else {
        setText(text_);
        setMinimumWidth(0);
    }
    // Read aloud as before, with what it is doing.
    setAccessibleName(busy ? text_ : QString());
    setAccessibleDescription(busy ? tr("Working") : QString());
    setEnabledKeepingFocus(*this, !busy);
    spinner_->setVisible(busy);
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

}  // namespace virav
