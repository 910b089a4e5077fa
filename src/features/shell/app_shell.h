#pragma once

#include "features/shell/nav_config.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace virav {

class Sidebar;
class TopBar;

namespace state {
class ProviderContainer;
}

// The main window of a signed-in user: the sidebar with the sections the user's role allows, the
// top bar, and the shown section's screen. It follows the signed-in user, the custom role, the
// selected section and the sidebar flag, and rebuilds on every change. A user who may see no
// section gets only a line saying so.
class AppShell : public QWidget {
    Q_OBJECT

public:
    // Makes the screen of a section when it is shown; the application assembles the areas' screens.
    using ScreenFactory = std::function<QWidget*(const NavItem& item, QWidget* parent)>;

    AppShell(state::ProviderContainer& container, ScreenFactory screens, QWidget* parent = nullptr);

    // What is on screen, for the tests and the gallery.
    QString shownSectionId() const { return shownId_; }
    bool showsEmptyAccess() const;
    Sidebar* sidebar() const { return sidebar_; }
    TopBar* topBar() const { return topBar_; }
    QWidget* content() const { return content_; }

    // Gives the keyboard focus to the first control of the shown section (its own row in the sidebar
    // while it has none), as a user who just signed in starts there.
    void focusShownSection();

private:
    void rebuild();
    std::optional<QSet<QString>> customPermissions() const;
    void showContent(const NavItem& item);
    void toggleGroup(const QString& group);

    state::ProviderContainer& container_;
    ScreenFactory screens_;
    QSet<QString> collapsedGroups_;  // starts afresh with every shell, i.e. every sign-in
    QStackedWidget* pages_;
    QWidget* workspace_;
    QWidget* blank_;
    QLabel* emptyAccess_;
    Sidebar* sidebar_;
    TopBar* topBar_;
    QVBoxLayout* contentLayout_;
    QWidget* content_ = nullptr;
    QString shownId_;
};

}  // namespace virav
