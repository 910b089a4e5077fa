#include "features/messaging/templates/templates_screen.h"

#include "core/theme/app_theme.h"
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
    auto* title = styledLabel(tr("Message Templates"), TextRole::Title, this);
    title->setObjectName(QStringLiteral("title"));
    auto* subtitle = styledLabel(tr("Create demand letters and SMS with mail-merge placeholders (auto-filled per "
                                    "account). Templates can be customized per client."),
                                 TextRole::Subtitle, this);
    subtitle->setWordWrap(true);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("templatesCard"));
    card->setProperty(AppTheme::kCardProperty, true);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(tabs_);

    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::Section);
    setLayoutSpacing(*layout, Space::Medium);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addWidget(scope_);
    layout->addWidget(card, 1);
}

}  // namespace virav
