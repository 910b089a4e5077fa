/*
 * Shows one caption, the value written by the row's format function, and a Change button. A click
 * on the button is passed on as changeRequested. setValue stores the moment, rewrites the text and
 * the accessible names, and signals only a real change.
 */
#include "features/team/moment_row.h"

#include "features/common/styled_label.h"
#include "features/common/text_button.h"
#include "features/common/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace virav {

MomentRow::MomentRow(const QString& caption, const QString& objectName, Format format, QWidget* parent)
    : ValueField(parent),
      caption_(caption),
      format_(std::move(format))
{
    setObjectName(objectName);
    auto* layout = new QHBoxLayout(this);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Medium);
    auto* captionLabel = styledLabel(caption, TextRole::FieldLabel, this);
    // The value label takes the stretch, so this floor keeps the caption from being squeezed
    // narrower than its text.
    captionLabel->setMinimumWidth(captionLabel->sizeHint().width());
    layout->addWidget(captionLabel);
    text_ = styledLabel(QString(), TextRole::Body, this);
    text_->setObjectName(objectName + QStringLiteral("Value"));
    layout->addWidget(text_, 1);
    change_ = textButton(tr("Change"), std::nullopt, this);
    change_->setObjectName(objectName + QStringLiteral("Change"));
    change_->setAccessibleName(tr("Change %1").arg(caption));
    layout->addWidget(change_);
    // The caption's mnemonic then moves focus to the Change button.
    captionLabel->setBuddy(change_);
    connect(change_, &QToolButton::clicked, this, &MomentRow::changeRequested);
}

void MomentRow::setValue(const QDateTime& value)
{
    // Measured before the assignment. Setting an equal value still refreshes the text but emits no
    // valueChanged.
    const bool changed = value != value_;
    value_ = value;
    text_->setText(format_(value));
    text_->setAccessibleName(text_->text());
    // With the moment it now holds: the line beside it is not where the focus is.
    change_->setAccessibleName(tr("Change %1, %2").arg(caption_, text_->text()));
    if (changed)
        emit valueChanged();
}

QString MomentRow::text() const
{
    return text_->text();
}

}  // namespace virav
