#pragma once

#include <QWidget>

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class TemplateScopeSelector;
class TemplateTabs;

// "Message Templates": the scope selector over the demand-letter and SMS templates in a card that
// fills the page.
class TemplatesScreen : public QWidget {
    Q_OBJECT

public:
    explicit TemplatesScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    TemplateScopeSelector& scope() const { return *scope_; }
    TemplateTabs& tabs() const { return *tabs_; }

private:
    TemplateScopeSelector* scope_;
    TemplateTabs* tabs_;
};

}  // namespace virav
