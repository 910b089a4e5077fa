#include "features/dashboard/key_figure_card.h"

#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/dashboard/dashboard_look.h"

#include <QLabel>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kFigureIconBox = 40;

}  // namespace

KeyFigureCard::KeyFigureCard(LineIcon icon, TextTone tone, const QString& label, QWidget* parent) : QFrame(parent)
{
    setProperty(AppTheme::kCardProperty, true);
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::Large);
    setLayoutSpacing(*layout, Space::Small);
    layout->addWidget(tintedIcon(icon, AppTheme::light().toneColor(tone), kFigureIconBox, this));
    value_ = styledLabel(QStringLiteral("0"), TextRole::Figure, tone, this);
    value_->setObjectName(QStringLiteral("figureValue"));
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(value_);
    label_ = styledLabel(label, TextRole::CardLabel, TextTone::Hint, this);
    label_->setObjectName(QStringLiteral("figureLabel"));
    label_->setWordWrap(true);
    layout->addWidget(label_);
    layout->addStretch(1);
    value_->setAccessibleName(label);
}

void KeyFigureCard::setValue(const QString& value)
{
    value_->setText(value);
    value_->setToolTip(value);
    setAccessibleName(label_->text() + QStringLiteral(": ") + value);
}

QString KeyFigureCard::value() const
{
    return value_->text();
}

QString KeyFigureCard::label() const
{
    return label_->text();
}

}  // namespace virav
