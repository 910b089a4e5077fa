#include "features/messaging/templates/placeholder_chips.h"

#include "core/theme/app_theme.h"
#include "features/common/flow_layout.h"
#include "features/common/pill.h"
#include "features/common/theme_roles.h"

namespace virav {

PlaceholderChips::PlaceholderChips(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("placeholderChips"));
    auto* flow = new FlowLayout(this, space(Space::Compact), space(Space::Compact));
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& placeholder : placeholders()) {
        auto* chip = new Chip(placeholder, AppTheme::light().primary, this);
        chip->setCheckable(false);
        chip->setFocusPolicy(Qt::TabFocus);
        chip->setObjectName(QStringLiteral("placeholder ") + placeholder);
        chip->setAccessibleName(tr("Insert %1").arg(placeholder));
        flow->addWidget(chip);
        connect(chip, &Chip::clicked, this, [this, placeholder] { emit placeholderChosen(placeholder); });
    }
}

const QStringList& PlaceholderChips::placeholders()
{
    // Placeholders are the merge's own words: never translated.
    static const QStringList kPlaceholders{
        QStringLiteral("<CH Name>"),     QStringLiteral("<Account No>"), QStringLiteral("<Card No>"),
        QStringLiteral("<Outstanding>"), QStringLiteral("<Min Due>"),    QStringLiteral("<Grand Total>"),
        QStringLiteral("<Client>"),      QStringLiteral("<Branch>"),     QStringLiteral("<Collector Name>"),
        QStringLiteral("<Number>"),      QStringLiteral("<Date>")};
    return kPlaceholders;
}

}  // namespace virav
