#pragma once

#include <QTabWidget>

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class TemplateList;

// "Demand Letters" and "SMS": the template lists of both kinds under one tab bar. On a page the
// bar scrolls when narrow; in the manager dialog its tabs share the width.
class TemplateTabs : public QTabWidget {
    Q_OBJECT

public:
    enum class Bar { Scrolling, Fixed };

    TemplateTabs(state::ProviderContainer& container, Bar bar, QWidget* parent = nullptr);

    TemplateList& letters() const { return *letters_; }
    TemplateList& sms() const { return *sms_; }

private:
    TemplateList* letters_;
    TemplateList* sms_;
};

}  // namespace virav
