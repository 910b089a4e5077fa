#include "features/shell/app_shell.h"

#include "core/state/state.h"
#include "core/theme/app_theme.h"
#include "features/common/first_control.h"
#include "features/common/navigation_providers.h"
#include "features/common/roles_providers.h"
#include "features/common/session_provider.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/shell/nav_tile.h"
#include "features/shell/sidebar.h"
#include "features/shell/top_bar.h"
#include "tables/users_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace virav {

AppShell::AppShell(state::ProviderContainer& container, ScreenFactory screens, QWidget* parent)
    : QWidget(parent),
      container_(container),
      screens_(std::move(screens))
{
    setObjectName(QStringLiteral("appShell"));
    auto* outer = new QVBoxLayout(this);
    setLayoutMargins(*outer, Space::None);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);

    blank_ = new QWidget(pages_);
    pages_->addWidget(blank_);

    emptyAccess_ = styledLabel(QStringLiteral("No sections available for your role."), TextRole::Lead, pages_);
    emptyAccess_->setObjectName(QStringLiteral("emptyAccess"));
    emptyAccess_->setAlignment(Qt::AlignCenter);
    pages_->addWidget(emptyAccess_);

    workspace_ = new QWidget(pages_);
    auto* row = new QHBoxLayout(workspace_);
    setLayoutMargins(*row, Space::None);
    setLayoutSpacing(*row, Space::None);
    sidebar_ = new Sidebar(workspace_);
    row->addWidget(sidebar_);
    auto* column = new QVBoxLayout;
    setLayoutSpacing(*column, Space::None);
    topBar_ = new TopBar(container_, workspace_);
    column->addWidget(topBar_);
    auto* contentArea = new QWidget(workspace_);
    contentArea->setObjectName(QStringLiteral("contentArea"));
    setSurface(*contentArea, Surface::Page);
    contentLayout_ = new QVBoxLayout(contentArea);
    setLayoutMargins(*contentLayout_, Space::None);
    column->addWidget(contentArea, 1);
    row->addLayout(column, 1);
    pages_->addWidget(workspace_);

    connect(sidebar_, &Sidebar::sectionSelected, this,
            [this](const QString& id) { container_.notifier(navSelectionProvider).select(id); });
    connect(sidebar_, &Sidebar::groupToggled, this, &AppShell::toggleGroup);
    connect(sidebar_, &Sidebar::signOutRequested, this, [this] { container_.notifier(sessionProvider).logout(); });

    container_.listen(sessionProvider, this, [this](const auto&) { rebuild(); });
    container_.listen(customSectionsProvider, this, [this](const auto&) { rebuild(); });
    container_.listen(navSelectionProvider, this, [this](const auto&) { rebuild(); });
    container_.listen(sidebarCollapsedProvider, this, [this](const auto&) { rebuild(); });
    rebuild();
}

bool AppShell::showsEmptyAccess() const
{
    return pages_->currentWidget() == emptyAccess_;
}

std::optional<QSet<QString>> AppShell::customPermissions() const
{
    // While the role is read, and when reading it failed, the built-in role decides alone; the
    // data an earlier sign-in left behind does not count while a new read is under way.
    return container_.read(customSectionsProvider);
}

void AppShell::rebuild()
{
    const std::optional<User>& user = container_.read(sessionProvider);
    if (!user) {
        pages_->setCurrentWidget(blank_);
        return;
    }
    const AppRole role = app_role::fromValue(user->role);
    const std::vector<NavItem> visible = NavConfig::visibleItems(role, customPermissions());
    const std::optional<NavItem> shown = NavConfig::shownItem(visible, container_.read(navSelectionProvider));
    if (!shown) {
        pages_->setCurrentWidget(emptyAccess_);
        return;
    }
    pages_->setCurrentWidget(workspace_);
    sidebar_->setVisible(!container_.read(sidebarCollapsedProvider));
    sidebar_->setUser(user->name, role);
    sidebar_->setRows(NavConfig::sidebarRows(visible, shown->id, collapsedGroups_));
    topBar_->setTitle(shown->label);
    showContent(*shown);
}

void AppShell::showContent(const NavItem& item)
{
    if (content_ && shownId_ == item.id)
        return;
    // Hiding the screen that holds the focus hands it to the next control in the chain, which is
    // the sidebar's Sign out: a Space typed next would sign the user out. The focus goes to the
    // section's own row instead, where the user chose it. A row takes no focus from a click, so a
    // focus left on another row moves too: two rows never look chosen at once. The window's own
    // focus child counts even while the window is not active, as after a dialog closed.
    const QWidget* focused = window()->focusWidget();
    const bool focusLeaves =
        focused && ((content_ && content_->isAncestorOf(focused)) || sidebar_->isAncestorOf(focused));
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    shownId_ = item.id;
    content_ = screens_(item, this);
    contentLayout_->addWidget(content_);
    if (NavTile* tile = sidebar_->tile(item.id); focusLeaves && tile)
        tile->setFocus(Qt::OtherFocusReason);
}

void AppShell::focusShownSection()
{
    if (!content_ || pages_->currentWidget() != workspace_)
        return;
    // Never left to the focus chain: its first stop in the shell is "Sign out".
    if (QWidget* first = firstControl(*content_))
        first->setFocus(Qt::TabFocusReason);
    else if (NavTile* tile = sidebar_->tile(shownId_))
        tile->setFocus(Qt::TabFocusReason);
}

void AppShell::toggleGroup(const QString& group)
{
    if (!collapsedGroups_.remove(group))
        collapsedGroups_.insert(group);
    rebuild();
}

}  // namespace virav
