/*
 * Lays out the templates manager dialog. A header row holds the article icon, the title and a
 * close button, with the scope selector and a Fixed-bar TemplateTabs below it. Both are built from
 * the container the caller passes in. The dialog connects nothing but its close button, which
 * rejects.
 */
#include "features/messaging/templates/templates_manager_dialog.h"

#include "core/theme/app_theme.h"
#include "features/common/line_icons.h"
#include "features/common/styled_label.h"
#include "features/common/text_button.h"
#include "features/common/theme_roles.h"
#include "features/messaging/templates/template_scope_selector.h"
#include "features/messaging/templates/template_tabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr QSize kManagerSize(760, 640);
constexpr int kManagerIconSize = 24;

}  // namespace

// scope_ and tabs_ are created with no parent; the layout installed on the dialog at the end takes
// them in when they are added.
TemplatesManagerDialog::TemplatesManagerDialog(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent),
      scope_(new TemplateScopeSelector(container)),
      tabs_(new TemplateTabs(container, TemplateTabs::Bar::Fixed))
{
    setObjectName(QStringLiteral("TemplatesManagerDialog"));
    setWindowTitle(tr("Message Templates"));
    resize(kManagerSize);
    const AppTheme& theme = AppTheme::light();

    auto* icon = new QLabel(this);
    icon->setPixmap(lineIcon(LineIcon::Article, QColor::fromRgba(theme.primary), kManagerIconSize)
                        .pixmap(kManagerIconSize, kManagerIconSize));
    auto* title = styledLabel(tr("Message Templates"), TextRole::Heading, this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    auto* close = iconButton(LineIcon::Close, tr("Close"), theme.mutedInk, kManagerIconSize, this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Closing through this button rejects, which is the same result as pressing Escape.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    auto* header = new QHBoxLayout;
    setLayoutSpacing(*header, Space::Regular);
    header->addWidget(icon);
    header->addWidget(title, 1);
    header->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::Section);
    setLayoutSpacing(*layout, Space::Medium);
    layout->addLayout(header);
    layout->addWidget(scope_);
    // Stretch factor 1 gives the tabs all the height that the header and the selector leave.
    layout->addWidget(tabs_, 1);
}

}  // namespace virav
