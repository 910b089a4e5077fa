/*
 * Lists the root and the given folders, and records which one is chosen. Each item carries its
 * answer in Qt::UserRole: an empty text for the root, the uuid for a folder. A click, an
 * activation and the Move button all end in choose, which keeps only the first choice and accepts.
 */
#include "features/media/destination_dialog.h"

#include "core/theme/app_theme.h"
#include "features/common/styled_label.h"
#include "features/media/media_icons.h"

#include <QListWidget>

namespace virav {
namespace {

constexpr int kDestinationListWidth = 380;
constexpr int kDestinationListHeight = 320;
constexpr int kDestinationIconSize = 20;

}  // namespace

DestinationDialog::DestinationDialog(const std::vector<MediaFolder>& folders, QWidget* parent) : FormDialog(parent)
{
    setObjectName(QStringLiteral("DestinationDialog"));
    setWindowTitle(tr("Move to folder"));
    setHeading(tr("Move to folder"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("destinationList"));
    list_->setAccessibleName(tr("Move to folder"));
    list_->setFixedSize(kDestinationListWidth, kDestinationListHeight);
    list_->setIconSize(QSize(kDestinationIconSize, kDestinationIconSize));
    list_->setUniformItemSizes(true);

    const QColor ink = QColor::fromRgba(AppTheme::light().primary);
    // The root's empty QString leaves chosen_ engaged but empty, unlike the nullopt of no choice.
    auto* root = new QListWidgetItem(mediaIcon(MediaIcon::Home, ink, kDestinationIconSize), tr("Root (Home)"), list_);
    root->setData(Qt::UserRole, QString());
    for (const MediaFolder& folder : folders) {
        auto* item =
            new QListWidgetItem(mediaIcon(MediaIcon::Folder, folderColor(), kDestinationIconSize), folder.name, list_);
        item->setData(Qt::UserRole, folder.uuid);
        item->setToolTip(plainToolTip(folder.name));
    }
    // Row 0 is current, so Move with nothing selected picks the root.
    list_->setCurrentRow(0);
    addRow(list_);
    addButtons(tr("Move"), QStringLiteral("moveButton"));

    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    // A double click can also send itemClicked; the chosen_ guard in choose keeps only the first.
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    list_->setFocus();
}

void DestinationDialog::save()
{
    // currentRow() is −1 when no row is current. list_->item then gives null and choose does
    // nothing.
    choose(list_->currentRow());
}

void DestinationDialog::choose(int row)
{
    const QListWidgetItem* item = list_->item(row);
    // Ignores a null item for an out-of-range row, and any pick after the first.
    if (!item || chosen_)
        return;
    chosen_ = item->data(Qt::UserRole).toString();
    accept();
}

}  // namespace virav
