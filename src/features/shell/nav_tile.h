#pragma once

#include "features/shell/nav_config.h"

#include <QAbstractButton>
#include <QVariantAnimation>

namespace virav {

// One sidebar row: the entry's icon and label. The shown row is highlighted, its icon gold and its
// label white and semi-bold; the highlight fades in and out over 200 ms. Rows of a group are
// indented.
class NavTile : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kPlainIndent = 14;
    static constexpr int kGroupIndent = 22;

    NavTile(NavItem item, bool indented, QWidget* parent = nullptr);

    const NavItem& item() const { return item_; }
    bool isIndented() const { return indented_; }
    bool isShown() const { return shown_; }
    // Where icon and label start, from the row's edge.
    int contentIndent() const { return indented_ ? kGroupIndent : kPlainIndent; }

    void setShown(bool shown, bool animated = true);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NavItem item_;
    bool indented_;
    bool shown_ = false;
    qreal highlight_ = 0;
    QVariantAnimation fade_;
};

}  // namespace virav
