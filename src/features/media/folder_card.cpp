/*
 * Shows one folder as a focusable card and turns mouse and key input into signals that carry the
 * card's copy of the MediaFolder. The action menu is built afresh on each press of the menu button
 * or the Menu key. Focus changes schedule a repaint, so paintEvent can draw or leave out the focus
 * ring.
 */
#include "features/media/folder_card.h"

#include "core/theme/app_theme.h"
#include "features/common/elided_label.h"
#include "features/common/focus_parking.h"
#include "features/common/focus_ring.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/media/media_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kFolderCardWidth = 220;
constexpr int kFolderIconSize = 28;
constexpr int kFolderMenuIconSize = 18;

}  // namespace

FolderCard::FolderCard(const MediaFolder& folder, QWidget* parent) : QFrame(parent), folder_(folder)
{
    setObjectName(QStringLiteral("folderCard"));
    setFocusRowKey(*this, folder.uuid);
    setProperty(AppTheme::kCardProperty, true);
    setFixedWidth(kFolderCardWidth);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The spoken name says "shared" only when sharedAll is set, matching the visible label.
    setAccessibleName(folder.sharedAll ? tr("Folder %1, shared").arg(folder.name) : tr("Folder %1").arg(folder.name));
    setAccessibleDescription(tr("Press Enter to open the folder"));
    setToolTip(plainToolTip(folder.name));

    auto* layout = new QHBoxLayout(this);
    setLayoutMargins(*layout, Space::Medium, Space::Regular);
    setLayoutSpacing(*layout, Space::Regular);

    auto* icon = new QLabel(this);
    icon->setPixmap(mediaIcon(MediaIcon::Folder, folderColor(), kFolderIconSize).pixmap(kFolderIconSize));
    icon->setFixedSize(kFolderIconSize, kFolderIconSize);
    layout->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    setLayoutSpacing(*texts, Space::Hairline);
    auto* name = new ElidedLabel(this);
    name->setObjectName(QStringLiteral("folderName"));
    name->setFullText(folder.name);
    setTextRole(*name, TextRole::BodyStrong);
    texts->addWidget(name);
    if (folder.sharedAll) {
        auto* shared = styledLabel(tr("Shared"), TextRole::Small, TextTone::Success, this);
        shared->setObjectName(QStringLiteral("sharedLabel"));
        texts->addWidget(shared);
    }
    // A stretch of 1 lets the name column take the width between the icon and the menu button.
    layout->addLayout(texts, 1);

    menuButton_ = new QToolButton(this);
    menuButton_->setObjectName(QStringLiteral("folderMenuButton"));
    menuButton_->setIcon(
        mediaIcon(MediaIcon::MoreVertical, QColor::fromRgba(AppTheme::light().mutedInk), kFolderMenuIconSize));
    menuButton_->setIconSize(QSize(kFolderMenuIconSize, kFolderMenuIconSize));
    menuButton_->setAutoRaise(true);
    menuButton_->setCursor(Qt::PointingHandCursor);
    menuButton_->setFocusPolicy(Qt::StrongFocus);
    menuButton_->setProperty(AppTheme::kFlatButtonProperty, QLatin1String(AppTheme::kFlatIconButton));
    menuButton_->setToolTip(tr("Folder actions"));
    menuButton_->setAccessibleName(tr("Actions for folder %1").arg(folder.name));
    layout->addWidget(menuButton_, 0, Qt::AlignVCenter);
    connect(menuButton_, &QToolButton::clicked, this, &FolderCard::showMenu);
}

void FolderCard::showMenu()
{
    // A new menu is built on every call and deleted once closed, so its share label always matches
    // the card's current folder_.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("folderMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* rename = menu->addAction(tr("Rename"));
    rename->setObjectName(QStringLiteral("renameFolderAction"));
    QAction* share = menu->addAction(folder_.sharedAll ? tr("Remove from shared") : tr("Share with everyone"));
    share->setObjectName(QStringLiteral("shareFolderAction"));
    QAction* remove = menu->addAction(tr("Delete"));
    remove->setObjectName(QStringLiteral("deleteFolderAction"));
    // The card may be rebuilt while the menu is open: the copy of the row goes with the action.
    const MediaFolder folder = folder_;
    connect(rename, &QAction::triggered, this, [this, folder] { emit renameRequested(folder); });
    connect(share, &QAction::triggered, this, [this, folder] { emit shareToggleRequested(folder); });
    connect(remove, &QAction::triggered, this, [this, folder] { emit deleteRequested(folder); });
    // The menu opens at the button's bottom-left corner, mapped to global coordinates.
    menu->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height())));
}

void FolderCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Opens only if the left button is released inside the card, so pressing and then dragging off
    // the card cancels.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit openRequested(folder_);
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void FolderCard::keyPressEvent(QKeyEvent* event)
{
    // Return, Enter and Space open the folder, and the Menu key opens the actions. Other keys go
    // to QFrame so Tab and the rest still work.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit openRequested(folder_);
        return;
    case Qt::Key_Menu:
        showMenu();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void FolderCard::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // The ring is drawn only while the card has focus. focusInEvent and focusOutEvent call update
    // so it appears and goes away.
    if (!hasFocus())
        return;
    QPainter painter(this);
    paintFocusRing(painter, QRectF(rect()), AppTheme::light().cardRadius);
}

void FolderCard::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    update();
}

void FolderCard::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    update();
}

}  // namespace virav
