#pragma once

#include "core/access/app_role.h"
#include "features/shell/nav_config.h"

#include <QWidget>

#include <vector>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace virav {

class ElidedLabel;
class GroupHeader;
class NavTile;

// The navy column at the left of the shell: the title, the rows of the visible sections under
// their group headers, and the signed-in user with the sign-out button. It only shows what it is
// given and reports clicks and key presses; the shell decides what they mean.
class Sidebar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 256;

    explicit Sidebar(QWidget* parent = nullptr);

    // Rebuilds the rows when their structure changed; a change of the shown row alone only moves
    // the highlight, so it can fade.
    void setRows(const std::vector<SidebarRow>& rows);
    void setUser(const QString& name, AppRole role);

    const std::vector<SidebarRow>& rows() const { return rows_; }
    NavTile* tile(const QString& id) const;
    GroupHeader* header(const QString& group) const;

signals:
    void sectionSelected(const QString& id);
    void groupToggled(const QString& group);
    void signOutRequested();

protected:
    // Up and Down (Home and End) move the focus between the rows; Enter opens the focused one.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();
    std::vector<QAbstractButton*> rowButtons() const;
    bool moveFocus(QAbstractButton* from, int key);

    std::vector<SidebarRow> rows_;
    QScrollArea* scroll_;
    QWidget* rowArea_;
    QVBoxLayout* rowLayout_;
    QLabel* avatar_;
    ElidedLabel* userName_;
    QLabel* roleLabel_;
    QToolButton* signOut_;
};

}  // namespace virav
