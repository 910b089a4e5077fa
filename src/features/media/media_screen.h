#pragma once

#include "core/state/async_value.h"
#include "features/common/focus_parking.h"
#include "features/common/row_table_model.h"
#include "features/media/media_view_controller.h"
#include "tables/media_files_table.h"
#include "tables/media_folders_table.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class DataTableView;
class FlowLayout;
class LoadStateView;
class MediaBreadcrumb;
class MediaTrashScreen;
class MessageBar;

// The "Media Library" page: the current folder's sub-folders as cards and its files as a list (or
// every favourite), with the breadcrumb, search, type filter and order; uploads, new folders, and
// every action on a folder or a file. The place, search and choices live in mediaViewProvider, so
// they outlast the page. The trash opens over the page and refreshes it when it closes.
class MediaScreen : public QWidget {
    Q_OBJECT

public:
    explicit MediaScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    MessageBar& messageBar() const { return *bar_; }

private:
    QWidget* makeHeader();
    QWidget* makeToolbar();
    QWidget* makeCard();

    void showView(const MediaViewState& view);
    void showFolders(const state::AsyncValue<std::vector<MediaFolder>>& folders);
    void showFiles();
    void showStats();
    void showBreadcrumb();
    // Crumbs and folder cards are made anew on each change; this puts them back in reading order.
    void orderTabs();
    // The focus of a control that goes with the view (an opened folder's card, a trashed file's
    // row) waits on the library instead of running down the window's tab chain to "Sign out";
    // settleFocus hands it to the new view once that has something to take it: to the same
    // folder's control when `mark` names one that is still there.
    void holdFocus(FocusMark mark = {});
    void settleFocus();

    void upload();
    void newFolder();
    void openTrash();
    void closeTrash();

    void renameFolder(const MediaFolder& folder);
    void toggleShared(const MediaFolder& folder);
    void deleteFolder(const MediaFolder& folder);

    void onFileCell(int row, int column);
    void showFileMenu(const MediaFile& file, const QPoint& at);
    void openFile(const MediaFile& file);
    void renameFile(const MediaFile& file);
    void moveFile(const MediaFile& file);
    void exportFile(const MediaFile& file);
    void deleteFile(const MediaFile& file);
    void toggleFavorite(const MediaFile& file);

    state::ProviderContainer& container_;
    QStackedLayout* stack_ = nullptr;
    QWidget* library_ = nullptr;
    QPointer<MediaTrashScreen> trash_;
    MediaBreadcrumb* breadcrumb_ = nullptr;
    QToolButton* favorites_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* filter_ = nullptr;
    QComboBox* sort_ = nullptr;
    QLabel* stats_ = nullptr;
    QWidget* uploadRow_ = nullptr;
    QLabel* uploadText_ = nullptr;
    QProgressBar* uploadProgress_ = nullptr;
    QWidget* folderArea_ = nullptr;
    QWidget* folderCards_ = nullptr;
    FlowLayout* folderFlow_ = nullptr;
    LoadStateView* fileArea_ = nullptr;
    DataTableView* filesTable_ = nullptr;
    RowTableModel<MediaFile>* filesModel_;
    MessageBar* bar_ = nullptr;
    bool hasFolderCards_ = false;
    bool focusHeld_ = false;
    FocusMark heldMark_;
    int uploadsRunning_ = 0;
};

}  // namespace virav
