#pragma once

#include <QDialog>

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class TemplateScopeSelector;
class TemplateTabs;

// The templates manager over another window (the account's template chooser opens it): the same
// scope selector and lists as the templates screen. It writes nothing itself and closes with no
// result.
class TemplatesManagerDialog : public QDialog {
    Q_OBJECT

public:
    explicit TemplatesManagerDialog(state::ProviderContainer& container, QWidget* parent = nullptr);

    TemplateScopeSelector& scope() const { return *scope_; }
    TemplateTabs& tabs() const { return *tabs_; }

private:
    TemplateScopeSelector* scope_;
    TemplateTabs* tabs_;
};

}  // namespace virav
