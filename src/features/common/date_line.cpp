/*
 * Lays out one row: a label, an optional clear button and a pick button that only emits
 * pickRequested. Both the constructor and setDate end in display, which derives everything shown
 * from date_ and texts_. That covers the label text and tone, the clear button's visibility, the
 * pick button's caption and accessible name, and the widget's own accessible name. setDate signals
 * only real changes.
 */
#include "features/common/date_line.h"

#include "core/theme/app_theme.h"
#include "features/common/date_texts.h"
#include "features/common/line_icons.h"
#include "features/common/text_button.h"
#include "features/common/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace virav {

DateLine::DateLine(Texts texts, QWidget* parent)
    : ValueField(parent),
      texts_(std::move(texts)),
      label_(new QLabel(this))
{
    label_->setObjectName(QStringLiteral("dateText"));
    label_->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    setLayoutMargins(*layout, Space::None);
    layout->addWidget(label_, 1);
    if (texts_.clearable) {
        // The clear button is named after the field when one is given, for example "Clear due
        // date", and "Clear date" otherwise.
        clear_ =
            iconButton(LineIcon::Close, texts_.field.isEmpty() ? tr("Clear date") : tr("Clear %1").arg(texts_.field),
                       AppTheme::light().hintInk, 18, this);
        clear_->setObjectName(QStringLiteral("clearDate"));
        layout->addWidget(clear_);
        connect(clear_, &QToolButton::clicked, this, [this] { setDate(std::nullopt); });
    }
    pick_ = textButton(tr("Pick"), LineIcon::Calendar, this);
    pick_->setObjectName(QStringLiteral("pickDate"));
    layout->addWidget(pick_);
    connect(pick_, &QToolButton::clicked, this, &DateLine::pickRequested);
    display();
}

void DateLine::setDate(const std::optional<QDateTime>& date)
{
    // An unchanged value, two empty ones included, returns early so no signal fires.
    if (date == date_)
        return;
    date_ = date;
    display();
    // dateChanged carries the new value and comes before the generic valueChanged.
    emit dateChanged(date_);
    emit valueChanged();
}

QString DateLine::text() const
{
    return label_->text();
}

void DateLine::display()
{
    if (date_) {
        // For example, prefix "Due" with a date gives "Due: Mar 1, 2026".
        label_->setText(texts_.prefix + QStringLiteral(": ") + shortDate(date_));
    } else {
        label_->setText(texts_.empty);
    }
    // The role is set again on every redisplay, then the tone: a set date in plain ink (tone
    // cleared), the empty text in hint grey.
    setTextRole(*label_, TextRole::Body);
    if (date_)
        clearTextTone(*label_);
    else
        setTextTone(*label_, TextTone::Hint);
    if (clear_)
        clear_->setVisible(date_.has_value());
    // "Change" needs both a set date and texts_.changeCaption; without the latter the button stays
    // "Pick" even while a date is set.
    const bool change = date_ && texts_.changeCaption;
    pick_->setText(change ? tr("Change") : tr("Pick"));
    // Without texts_.field no accessible name is set on the pick button here.
    if (!texts_.field.isEmpty())
        // With the date it now holds: the line beside it is not where the focus is.
        pick_->setAccessibleName(change ? tr("Change %1, %2").arg(texts_.field, shortDate(date_))
                                        : tr("Pick %1").arg(texts_.field));
    // The line as a whole is named by what its label shows.
    setAccessibleName(label_->text());
}

}  // namespace virav
