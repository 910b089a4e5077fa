/*
 * Lays out one report figure as its label above its value and derives the value's text tone from
 * the tile's colour, keeping that tone for tone(). label() and value() read the texts back from
 * the two labels.
 */
#include "features/reports/report_stat_tile.h"

#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace virav {

ReportStatTile::ReportStatTile(const ReportTile& tile, QWidget* parent)
    : QFrame(parent),
      label_(styledLabel(tile.label, TextRole::Caption, TextTone::Hint, this)),
      value_(styledLabel(tile.value, TextRole::Figure, toneOf(tile.colour), this)),
      tone_(toneOf(tile.colour))
{
    setProperty(AppTheme::kCardProperty, true);
    // At least this wide; a large sum of money widens its tile rather than being cut.
    setMinimumWidth(kWidth);
    // The accessible name joins label and value, so the figure is read out as one phrase.
    setAccessibleName(tile.label + QStringLiteral(": ") + tile.value);
    label_->setObjectName(QStringLiteral("statLabel"));
    value_->setObjectName(QStringLiteral("statValue"));
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::Medium);
    setLayoutSpacing(*layout, Space::Tight);
    layout->addWidget(label_);
    layout->addWidget(value_);
}

QString ReportStatTile::label() const
{
    return label_->text();
}

QString ReportStatTile::value() const
{
    return value_->text();
}

// Compares the colour exactly against the light theme's colours; any colour not matched falls back
// to Primary.
TextTone ReportStatTile::toneOf(quint32 colour)
{
    const AppTheme& theme = AppTheme::light();
    if (colour == theme.success)
        return TextTone::Success;
    if (colour == theme.danger)
        return TextTone::Danger;
    if (colour == theme.secondary)
        return TextTone::Accent;
    if (colour == theme.deepPurple)
        return TextTone::Highlight;
    return TextTone::Primary;
}

}  // namespace virav
