/*
 * Builds the templates page: the screen titles, the scope selector, and then a themed card that
 * holds a Scrolling-bar TemplateTabs. Only the card grows with the window. Unlike the dialog, the
 * tabs sit inside a card with no inner margins.
 */
#include "features/messaging/templates/templates_screen.h"

#include "core/theme/app_theme.h"
#include "features/common/screen_titles.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/messaging/templates/template_scope_selector.h"
#include "features/messaging/templates/template_tabs.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace virav {

TemplatesScreen::TemplatesScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      scope_(new TemplateScopeSelector(container)),
      tabs_(new TemplateTabs(container, TemplateTabs::Bar::Scrolling))
{
    setObjectName(QStringLiteral("TemplatesScreen"));
    // Parented before the card that holds the tabs, so that Tab reaches the scope first, as it
    // stands above them.
    scope_->setParent(this);
    const ScreenTitles titles =
        makeScreenTitles(tr("Message Templates"),
                         tr("Create demand letters and SMS with mail-merge placeholders (auto-filled per "
                            "account). Templates can be customized per client."),
                         this);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("templatesCard"));
    card->setProperty(AppTheme::kCardProperty, true);
    auto* cardLayout = new QVBoxLayout(card);
    // Zero margins let the tab widget reach the card's edges.
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(tabs_);

    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::Section);
    setLayoutSpacing(*layout, Space::Medium);
    layout->addLayout(titles.layout);
    layout->addWidget(scope_);
    // Only the card stretches, so the titles and the selector keep their natural height as the
    // window grows.
    layout->addWidget(card, 1);
}

}  // namespace virav
