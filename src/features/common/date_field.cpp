/*
 * Shows an optional date as the text of a push button and leaves the choosing to its owner: a
 * click only emits pickRequested, and the chosen day comes back through setDate. Both setDate and
 * setCaption end in display. display rebuilds the button text, its accessible name and the clear
 * button's visibility from date_, caption_ and emptyText_. valueChanged fires only when setDate
 * actually changes the date.
 */
#include "features/common/date_field.h"

#include "core/theme/app_theme.h"
#include "features/common/date_texts.h"
#include "features/common/line_icons.h"
#include "features/common/text_button.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace virav {

DateField::DateField(const QString& emptyText, bool clearable, QWidget* parent)
    : ValueField(parent),
      emptyText_(emptyText),
      field_(new QPushButton(this))
{
    // The icon and clear button colours come from the light theme, fixed when the field is built.
    const AppTheme theme = AppTheme::light();
    field_->setObjectName(QStringLiteral("dateField"));
    field_->setCursor(Qt::PointingHandCursor);
    // Not auto-default, so inside a dialog the focused field does not take Enter away from the
    // dialog's own default button.
    field_->setAutoDefault(false);
    field_->setIcon(lineIcon(LineIcon::Calendar, QColor::fromRgba(theme.primary), 18));
    field_->setProperty(AppTheme::kFieldButtonProperty, true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field_, 1);
    if (clearable) {
        clear_ = iconButton(LineIcon::Close, tr("Clear date"), theme.hintInk, 16, this);
        clear_->setObjectName(QStringLiteral("clearDate"));
        layout->addWidget(clear_);
        // Clearing goes through setDate, so it redisplays, hides the clear button and emits
        // valueChanged like any other change.
        connect(clear_, &QToolButton::clicked, this, [this] { setDate(std::nullopt); });
    }
    connect(field_, &QPushButton::clicked, this, &DateField::pickRequested);
    display();
}

void DateField::setDate(const std::optional<QDateTime>& date)
{
    // Equal values, two empty ones included, return early, so setting the same day again emits
    // nothing.
    if (date == date_)
        return;
    date_ = date;
    display();
    emit valueChanged();
}

QString DateField::text() const
{
    return field_->text();
}

void DateField::setCaption(const QString& caption)
{
    caption_ = caption;
    display();
}

void DateField::display()
{
    // A set date reads as shortDate writes it ("Mar 1, 2026"); no date reads as emptyText_.
    const QString shown = date_ ? shortDate(date_) : emptyText_;
    field_->setText(shown);
    // With both a caption and a shown text the name is "Date: Mar 1, 2026"; when one of them is
    // empty, the name is the other one.
    if (caption_.isEmpty() || shown.isEmpty())
        field_->setAccessibleName(caption_.isEmpty() ? shown : caption_);
    else
        field_->setAccessibleName(tr("%1: %2").arg(caption_, shown));
    // clear_ is null unless the field was built clearable.
    if (clear_)
        clear_->setVisible(date_.has_value());
}

}  // namespace virav
