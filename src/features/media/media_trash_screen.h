#pragma once

#include "features/common/row_table_model.h"
#include "tables/media_files_table.h"
#include "tables/media_folders_table.h"

#include <QWidget>

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class DataTableView;
class LoadStateView;
class MessageBar;

// The media trash: the trashed folders with "Restore", and the trashed files with "Restore" and
// "Delete permanently" (which asks first). The back arrow or Esc closes it.
class MediaTrashScreen : public QWidget {
    Q_OBJECT

public:
    explicit MediaTrashScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    MessageBar& messageBar() const { return *bar_; }

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeTitleBar();
    void onFolderCell(int row, int column);
    void onFileCell(int row, int column);
    void confirmForceDelete(const MediaFile& file);

    state::ProviderContainer& container_;
    RowTableModel<MediaFolder>* folderModel_;
    RowTableModel<MediaFile>* fileModel_;
    DataTableView* folderTable_ = nullptr;
    DataTableView* fileTable_ = nullptr;
    LoadStateView* folderState_ = nullptr;
    LoadStateView* fileState_ = nullptr;
    MessageBar* bar_ = nullptr;
};

}  // namespace virav
