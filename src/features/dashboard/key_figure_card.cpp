/*
 * Builds one dashboard card as a column: a tinted icon, a FigureLabel with the value, and a
 * wrapping label under it, with a stretch below. setValue hands the figure to the FigureLabel,
 * which keeps the whole text even while it shows it shortened, so value() always reads it back
 * whole.
 */
#include "features/dashboard/key_figure_card.h"

#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/dashboard/dashboard_look.h"
#include "features/dashboard/figure_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kFigureIconBox = 40;

}  // namespace

KeyFigureCard::KeyFigureCard(LineIcon icon, TextTone tone, const QString& label, QWidget* parent) : QFrame(parent)
{
    setProperty(AppTheme::kCardProperty, true);
    // The row's cards share it equally whatever their figures: a figure fits its card, not the
    // card its figure.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::Large);
    setLayoutSpacing(*layout, Space::Small);
    layout->addWidget(tintedIcon(icon, AppTheme::light().toneColor(tone), kFigureIconBox, this));
    value_ = new FigureLabel(this);
    setTextTone(*value_, tone);
    // Starts at "0" so the card shows a figure before the first setValue.
    value_->setFigure(QStringLiteral("0"));
    value_->setObjectName(QStringLiteral("figureValue"));
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(value_);
    label_ = styledLabel(label, TextRole::CardLabel, TextTone::Hint, this);
    label_->setObjectName(QStringLiteral("figureLabel"));
    label_->setWordWrap(true);
    layout->addWidget(label_);
    layout->addStretch(1);
    // Until setValue runs, only the value label is named; the card itself gets its name, label and
    // value joined by ": ", on each setValue.
    value_->setAccessibleName(label);
}

void KeyFigureCard::setValue(const QString& value)
{
    value_->setFigure(value);
    setAccessibleName(label_->text() + QStringLiteral(": ") + value);
}

QString KeyFigureCard::value() const
{
    return value_->figure();
}

QString KeyFigureCard::label() const
{
    return label_->text();
}

}  // namespace virav
