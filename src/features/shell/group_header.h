#pragma once

#include <QAbstractButton>

namespace virav {

// The header of a sidebar group: its name in small dimmed capitals and a chevron that points down
// while the group is collapsed and up while it is open. A click anywhere on it toggles the group.
class GroupHeader : public QAbstractButton {
    Q_OBJECT

public:
    GroupHeader(const QString& group, bool collapsed, QWidget* parent = nullptr);

    const QString& group() const { return group_; }
    bool isCollapsed() const { return collapsed_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString group_;
    bool collapsed_;
};

}  // namespace virav
