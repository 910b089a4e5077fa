/*
 * Puts a letter list and an SMS list, both built on the same container, under one tab bar in
 * document mode, with letters first.
 */
#include "features/messaging/templates/template_tabs.h"

#include "core/collections/template_kind.h"
#include "features/messaging/templates/template_list.h"

#include <QTabBar>

namespace virav {

TemplateTabs::TemplateTabs(state::ProviderContainer& container, Bar bar, QWidget* parent)
    : QTabWidget(parent),
      letters_(new TemplateList(container, TemplateKind::kLetter)),
      sms_(new TemplateList(container, TemplateKind::kSms))
{
    setObjectName(QStringLiteral("templateTabs"));
    setDocumentMode(true);
    addTab(letters_, tr("Demand Letters"));
    addTab(sms_, tr("SMS"));
    // Exactly one bar behaviour is on: Scrolling gives the bar scroll buttons, and Fixed stretches
    // the tabs to share the full width.
    tabBar()->setUsesScrollButtons(bar == Bar::Scrolling);
    tabBar()->setExpanding(bar == Bar::Fixed);
}

}  // namespace virav
