/*
 * Shows trashed folders and trashed files in two tables, each inside a LoadStateView that swaps in
 * a "None." label when its list is empty. Both tables are filled from trashFoldersProvider and
 * trashFilesProvider through container listeners, so the page shows whatever those values hold.
 * Opening a row in either table goes to onFolderCell or onFileCell with the current column, and
 * the column decides whether to restore, permanently delete or do nothing. Every action runs
 * through an ActionRunner reporting on the page's message bar, and both the back button and Escape
 * emit closed.
 */
#include "features/media/media_trash_screen.h"

#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/common/column_looks.h"
#include "features/common/confirm_dialog.h"
#include "features/common/data_table_view.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/text_button.h"
#include "features/common/theme_roles.h"
#include "features/media/media_action.h"
#include "features/media/media_file_columns.h"
#include "features/media/media_providers.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kTrashBackIconSize = 22;

// Turns on opens-on-click so the table's rowOpened signal, wired in the constructor, can act on a
// row. The action is then chosen from the current cell's column.
DataTableView* trashTable(const QString& name, const QString& accessibleName, QAbstractItemModel& model,
                          std::vector<DataTableView::ColumnLook> looks)
{
    auto* table = new DataTableView;
    table->setObjectName(name);
    table->setAccessibleName(accessibleName);
    table->setModel(&model);
    table->setColumnLooks(std::move(looks));
    table->setOpensOnClick(true);
    return table;
}

// A free function has no tr(), so the text is translated under the class's own context. That keeps
// it with the tr() strings of MediaTrashScreen.
QLabel* trashNone(QWidget* parent = nullptr)
{
    auto* none = styledLabel(QCoreApplication::translate("virav::MediaTrashScreen", "None."), TextRole::Body,
                             TextTone::Hint, parent);
    none->setObjectName(QStringLiteral("noneText"));
    none->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return none;
}

}  // namespace

MediaTrashScreen::MediaTrashScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      folderModel_(new RowTableModel<MediaFolder>(this)),
      fileModel_(new RowTableModel<MediaFile>(this))
{
    setObjectName(QStringLiteral("MediaTrashScreen"));
    setSurface(*this, Surface::Page);
    // The columns must be set here, before columnLooks reads them from the models when the tables
    // are built below.
    folderModel_->setColumns(TrashColumns::folders());
    fileModel_->setColumns(TrashColumns::files());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeTitleBar());

    auto* body = new QVBoxLayout;
    setLayoutMargins(*body, Space::Section, Space::XLarge);
    setLayoutSpacing(*body, Space::Small);

    auto* folderHeading = styledLabel(tr("Trashed folders"), TextRole::SectionHeading, this);
    folderHeading->setObjectName(QStringLiteral("trashedFoldersHeading"));
    body->addWidget(folderHeading);
    folderTable_ = trashTable(QStringLiteral("trashedFolders"), tr("Trashed folders"), *folderModel_,
                              columnLooks(folderModel_->columns()));
    // The state view owns the choice between the table and the "None." label, driven by follow()
    // in the listeners.
    folderState_ = new LoadStateView(folderTable_, trashNone(), this);
    folderState_->setObjectName(QStringLiteral("trashedFoldersState"));
    body->addWidget(folderState_, 1);

    addLayoutGap(*body, Space::Medium);
    auto* fileHeading = styledLabel(tr("Trashed files"), TextRole::SectionHeading, this);
    fileHeading->setObjectName(QStringLiteral("trashedFilesHeading"));
    body->addWidget(fileHeading);
    fileTable_ = trashTable(QStringLiteral("trashedFiles"), tr("Trashed files"), *fileModel_,
                            columnLooks(fileModel_->columns()));
    fileState_ = new LoadStateView(fileTable_, trashNone(), this);
    fileState_->setObjectName(QStringLiteral("trashedFilesState"));
    // Stretch 2 against the folders' 1 gives the file list twice the spare height.
    body->addWidget(fileState_, 2);
    layout->addLayout(body, 1);

    // The bar must exist before any row can be opened, since every action reports through it.
    bar_ = new MessageBar(this);
    bar_->setObjectName(QStringLiteral("trashMessageBar"));

    // rowOpened carries only the row, so the column comes from the current index. For example,
    // opening a folder row while its restore cell is current restores that folder.
    connect(folderTable_, &DataTableView::rowOpened, this,
            [this](int row) { onFolderCell(row, folderTable_->currentIndex().column()); });
    connect(fileTable_, &DataTableView::rowOpened, this,
            [this](int row) { onFileCell(row, fileTable_->currentIndex().column()); });

    container_.listen(
        trashFoldersProvider, this,
        [this](const state::AsyncValue<std::vector<MediaFolder>>& value) {
            // The emptiness test decides between the table and "None.". The model is only replaced
            // when a value is present, so while loading or on error it keeps its last rows.
            folderState_->follow(value, [](const auto& rows) { return rows.empty(); });
            if (value.hasValue())
                folderModel_->setRows(value.value());
        },
        true);
    container_.listen(
        trashFilesProvider, this,
        [this](const state::AsyncValue<std::vector<MediaFile>>& value) {
            fileState_->follow(value, [](const auto& rows) { return rows.empty(); });
            if (value.hasValue())
                fileModel_->setRows(value.value());
        },
        true);
}

QWidget* MediaTrashScreen::makeTitleBar()
{
    const AppTheme& theme = AppTheme::light();
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("trashTitleBar"));
    setSurface(*bar, Surface::Navy);
    auto* layout = new QHBoxLayout(bar);
    setLayoutMargins(*layout, Space::Medium, Space::Regular);
    setLayoutSpacing(*layout, Space::Small);
    // The back button only emits closed. What happens next is up to whoever listens.
    QToolButton* back = iconButton(LineIcon::ArrowBack, tr("Back"), theme.onDark, kTrashBackIconSize, bar);
    back->setObjectName(QStringLiteral("trashBackButton"));
    layout->addWidget(back);
    auto* title = styledLabel(tr("Trash"), TextRole::Headline, TextTone::OnDark, bar);
    title->setObjectName(QStringLiteral("trashTitle"));
    layout->addWidget(title, 1);
    connect(back, &QToolButton::clicked, this, &MediaTrashScreen::closed);
    return bar;
}

void MediaTrashScreen::keyPressEvent(QKeyEvent* event)
{
    // Escape is consumed here and not passed to QWidget, so it closes the trash instead of
    // reaching parent widgets. Every other key goes through the default handling.
    if (event->key() == Qt::Key_Escape) {
        emit closed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MediaTrashScreen::onFolderCell(int row, int column)
{
    // Only the restore column acts on folders. The bounds check drops a row index that no longer
    // exists in the model.
    if (column != TrashColumns::FolderRestore || row < 0 || row >= folderModel_->rowCount())
        return;
    // The folder is copied out so the request does not depend on the model row, which can change
    // when the list refreshes.
    const MediaFolder folder = folderModel_->rowAt(row);
    ActionRunner* action = startMediaAction(*bar_, this);
    // finish() with no message ends the action once the repository's restore completes.
    action->after(container_.read(mediaRepositoryProvider)->restoreFolder(folder, sessionActor(container_)),
                  [action] { action->finish(); });
}

void MediaTrashScreen::onFileCell(int row, int column)
{
    // The check comes first because both file columns read the row. Columns other than restore and
    // delete do nothing.
    if (row < 0 || row >= fileModel_->rowCount())
        return;
    const MediaFile file = fileModel_->rowAt(row);
    if (column == TrashColumns::FileRestore) {
        ActionRunner* action = startMediaAction(*bar_, this);
        action->after(container_.read(mediaRepositoryProvider)->restoreFile(file, sessionActor(container_)),
                      [action] { action->finish(); });
        return;
    }
    if (column == TrashColumns::FileDelete)
        confirmForceDelete(file);
}

void MediaTrashScreen::confirmForceDelete(const MediaFile& file)
{
    // The action starts before the dialog. The deletion is only issued from the ask callback, so
    // closing the dialog any other way sends no request.
    ActionRunner* action = startMediaAction(*bar_, this);
    auto* confirm = new ConfirmDialog(
        tr("Delete permanently"),
        tr("Delete \"%1\" for good? Its stored copy is removed and it cannot be restored.").arg(file.name),
        tr("Delete permanently"), ConfirmDialog::Kind::Destructive, this);
    action->ask(confirm, [this, action, file](ConfirmDialog&) {
        // Who deletes is read as the deletion starts.
        action->after(container_.read(mediaRepositoryProvider)->forceDeleteFile(file, sessionActor(container_)),
                      [action, name = file.name](MediaRemoval removal) {
                          // Only CopyRemoved finishes quietly. Every other result ends with a
                          // warning that names the file, captured by value because the row may be
                          // gone by then.
                          if (removal == MediaRemoval::CopyRemoved) {
                              action->finish();
                              return;
                          }
                          // The row named no copy of its own here (a row from another PC can name
                          // any file): only the row went, no file on this PC was touched.
                          action->finish(tr("\"%1\" is deleted for good. It had no stored copy on this PC, so no "
                                            "file was removed.")
                                             .arg(name),
                                         ActionRunner::Tone::Warning);
                      });
    });
}

}  // namespace virav
