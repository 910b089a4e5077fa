/*
 * Lays out one non-checkable chip for each placeholder that TemplateDraft::placeholders() returns,
 * in a flow that wraps as the width shrinks. A click on a chip emits placeholderChosen with that
 * chip's own placeholder text. Putting the text into the body is left to whoever listens.
 */
#include "features/messaging/templates/placeholder_chips.h"

#include "core/messaging/template_draft.h"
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
    for (const QString& placeholder : TemplateDraft::placeholders()) {
        auto* chip = new Chip(placeholder, AppTheme::light().primary, this);
        chip->setCheckable(false);
        // Tab focus only, so a mouse click does not move the focus, and the caret stays in the
        // body where the placeholder goes.
        chip->setFocusPolicy(Qt::TabFocus);
        chip->setObjectName(QStringLiteral("placeholder ") + placeholder);
        chip->setAccessibleName(tr("Insert %1").arg(placeholder));
        flow->addWidget(chip);
        connect(chip, &Chip::clicked, this, [this, placeholder] { emit placeholderChosen(placeholder); });
    }
}

}  // namespace virav
