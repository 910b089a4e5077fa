/*
 * Shows a caption followed by rate chips in a flow layout, which wraps them onto new lines. It
 * listens to cfRatesProvider. It rebuilds the chips only when a value with no error arrives whose
 * chip texts differ from the ones in shown_.
 */
#include "features/reports/commission/cf_rates_note.h"

#include "core/collections/commission_figures.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/common/flow_layout.h"
#include "features/common/pill.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/reports/report_providers.h"

#include <QLabel>

namespace virav {

CfRatesNote::CfRatesNote(state::ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CfRatesNote"));
    flow_ = new FlowLayout(this, space(Space::Small), space(Space::Compact));
    flow_->setContentsMargins(0, 0, 0, 0);
    auto* caption = styledLabel(tr("CF rates by DPD:"), TextRole::Caption, TextTone::Hint, this);
    caption->setObjectName(QStringLiteral("cfRatesCaption"));
    flow_->addWidget(caption);
    container.listen(
        cfRatesProvider, this,
        [this](const state::AsyncValue<CfRates>& rates) {
            // Loading and error states change nothing, so any chips already shown stay in place.
            if (rates.hasValue() && !rates.hasError())
                showRates(rates.value());
        },
        true);
}

QStringList CfRatesNote::chipTexts() const
{
    return shown_;
}

void CfRatesNote::showRates(const CfRates& rates)
{
    const QStringList texts = CommissionFigures::rateChips(rates);
    // Equal texts skip the rebuild, so a repeated notification does not destroy and recreate
    // identical chips.
    if (texts == shown_)
        return;
    shown_ = texts;
    // Item 0 is the caption and stays. Every later item is a chip from the previous call, so both
    // its widget and its layout item are deleted.
    while (flow_->count() > 1) {
        QLayoutItem* item = flow_->takeAt(1);
        delete item->widget();
        delete item;
    }
    const AppTheme& theme = AppTheme::light();
    for (const QString& text : texts) {
        auto* chip = new Pill(text, theme.primary, theme.captionBold, this);
        chip->setObjectName(QStringLiteral("cfRateChip"));
        flow_->addWidget(chip);
    }
}

}  // namespace virav
