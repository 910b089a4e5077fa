#pragma once

#include "tables/media_folders_table.h"

#include <QFrame>

class QToolButton;

namespace virav {

class ElidedLabel;

// One folder of the media library's current place: a gold folder, its name on one line and
// "Shared" under it when shared, with a menu of "Rename", the share choice and "Delete". A click,
// Enter or Space opens the folder.
class FolderCard : public QFrame {
    Q_OBJECT

public:
    explicit FolderCard(const MediaFolder& folder, QWidget* parent = nullptr);

    const MediaFolder& folder() const { return folder_; }
    QToolButton& menuButton() const { return *menuButton_; }

signals:
    void openRequested(const MediaFolder& folder);
    void renameRequested(const MediaFolder& folder);
    void shareToggleRequested(const MediaFolder& folder);
    void deleteRequested(const MediaFolder& folder);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showMenu();

    MediaFolder folder_;
    QToolButton* menuButton_ = nullptr;
};

}  // namespace virav
