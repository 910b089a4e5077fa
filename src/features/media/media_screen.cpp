/*
 * Builds the media library page and keeps it in step with the provider container. The view state
 * (folder, favourites, search, filter, sort) lives in mediaViewProvider, and every control writes
 * to it through its notifier. Listeners registered in the constructor redraw the breadcrumb,
 * folder cards, file table and figures when that state, or the async lists behind it, change.
 * Folder and file actions go to the media repository, each run through an ActionRunner on the
 * page's message bar or through a prompt dialog. The trash page is stacked over the library on
 * demand and removed when it closes. While lists reload, focus is parked on the library widget and
 * then handed on once both lists have loaded.
 */
#include "features/media/media_screen.h"

#include "core/media/byte_text.h"
#include "core/media/export_name.h"
#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/common/column_looks.h"
#include "features/common/data_table_view.h"
#include "features/common/elided_combo_box.h"
#include "features/common/file_dialogs.h"
#include "features/common/file_opener_provider.h"
#include "features/common/flow_layout.h"
#include "features/common/form_fields.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/screen_titles.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/media/destination_dialog.h"
#include "features/media/folder_card.h"
#include "features/media/media_action.h"
#include "features/media/media_breadcrumb.h"
#include "features/media/media_file_columns.h"
#include "features/media/media_icons.h"
#include "features/media/media_providers.h"
#include "features/media/media_trash_screen.h"
#include "features/media/prompt_text_dialog.h"
#include "tables/media_folders_table.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kMediaButtonIconSize = 18;
constexpr int kStarIconSize = 20;
constexpr int kSearchWidth = 200;
// The folder strip never grows taller than this; further rows of cards scroll inside it.
constexpr int kFolderAreaMaxHeight = 170;
constexpr int kEmptyIconSize = 48;

// A primary button draws its icon in the theme's surface colour. The others draw it in the primary
// colour and take the outlined button style.
QPushButton* mediaHeaderButton(const QString& text, const QString& name, MediaIcon icon, bool primary, QWidget* parent)
{
    const AppTheme& theme = AppTheme::light();
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(mediaIcon(icon, QColor::fromRgba(primary ? theme.surface : theme.primary), kMediaButtonIconSize));
    button->setIconSize(QSize(kMediaButtonIconSize, kMediaButtonIconSize));
    if (!primary)
        button->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    return button;
}

// The placeholder the file area shows for an empty list: a large hint-grey open folder, a heading
// and a hint, centred vertically between two equal stretches.
QWidget* makeEmptyMedia()
{
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyMedia"));
    auto* layout = new QVBoxLayout(empty);
    setLayoutSpacing(*layout, Space::Small);
    layout->addStretch(1);
    auto* icon = new QLabel(empty);
    icon->setPixmap(mediaIcon(MediaIcon::FolderOpen, QColor::fromRgba(AppTheme::light().hintInk), kEmptyIconSize)
                        .pixmap(kEmptyIconSize));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* heading = styledLabel(QCoreApplication::translate("virav::MediaScreen", "This folder is empty."),
                                TextRole::Heading, empty);
    heading->setObjectName(QStringLiteral("emptyHeading"));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    auto* hint = styledLabel(QCoreApplication::translate("virav::MediaScreen", "Upload a file or create a new folder."),
                             TextRole::Caption, empty);
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);
    layout->addStretch(1);
    return empty;
}

// The folder cards' strip grows with its cards up to a few rows, then scrolls.
class FolderStrip : public QScrollArea {
public:
    // Turns horizontal scrolling off because the cards wrap onto further rows instead. The fixed
    // vertical size policy leaves the height to fit() alone.
    explicit FolderStrip(QWidget* content, QWidget* parent) : QScrollArea(parent)
    {
        setWidget(content);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The cards take the focus; the strip itself would be a stop that shows nothing.
        setFocusPolicy(Qt::NoFocus);
    }

    // Asks the flow layout how tall it would be at the viewport's width and takes that height, up
    // to kFolderAreaMaxHeight. For example, cards needing 250 give a strip 170 high that scrolls,
    // while cards needing 90 give 90.
    void fit()
    {
        const int width = viewport()->width();
        const QLayout* flow = widget()->layout();
        // When the viewport has no width yet, the height is estimated for a width of 600.
        const int wanted = flow->heightForWidth(width > 0 ? width : 600);
        setFixedHeight(std::min(wanted, kFolderAreaMaxHeight));
    }

protected:
    // Refits on every resize, since a narrower strip fits fewer cards per row and needs more
    // height.
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        fit();
    }
};

}  // namespace

// Builds the widgets first and registers the listeners last, because their callbacks use
// breadcrumb_, filesTable_, stats_ and the other members set up in between.
MediaScreen::MediaScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      filesModel_(new RowTableModel<MediaFile>(this))
{
    setObjectName(QStringLiteral("MediaScreen"));
    // The columns are set before makeCard runs, because it reads them for the table's column
    // looks.
    filesModel_->setColumns(MediaFileColumns::make());

    stack_ = new QStackedLayout(this);
    library_ = new QWidget(this);
    library_->setObjectName(QStringLiteral("mediaLibrary"));
    auto* layout = new QVBoxLayout(library_);
    setLayoutMargins(*layout, Space::Section, Space::XLarge);
    setLayoutSpacing(*layout, Space::Medium);
    layout->addWidget(makeHeader());
    layout->addWidget(makeToolbar());
    stats_ = styledLabel(QString(), TextRole::Caption, TextTone::Hint, library_);
    stats_->setObjectName(QStringLiteral("statsLine"));
    layout->addWidget(stats_);
    layout->addWidget(makeCard(), 1);
    stack_->addWidget(library_);

    bar_ = new MessageBar(library_);
    bar_->setObjectName(QStringLiteral("mediaMessageBar"));

    container_.listen(
        mediaViewProvider, this, [this](const MediaViewState& view) { showView(view); }, true);
    // A new folder list also redraws the files, because showFiles hides an empty file area only
    // while folder cards are shown, and showFolders sets hasFolderCards_ just before.
    container_.listen(
        mediaFoldersProvider, this,
        [this](const state::AsyncValue<std::vector<MediaFolder>>& folders) {
            showFolders(folders);
            showFiles();
        },
        true);
    container_.listen(
        mediaFilesProvider, this, [this](const auto&) { showFiles(); }, true);
    container_.listen(
        mediaStatsProvider, this, [this](const auto&) { showStats(); }, true);
    container_.listen(
        mediaBreadcrumbProvider, this, [this](const auto&) { showBreadcrumb(); }, true);
}

QWidget* MediaScreen::makeHeader()
{
    auto* header = new QWidget(library_);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    setLayoutSpacing(*layout, Space::Regular);

    const ScreenTitles titles =
        makeScreenTitles(tr("Media Library"), tr("Documents, receipts, and files (offline store)."), header);
    layout->addLayout(titles.layout, 1);

    QPushButton* trash = mediaHeaderButton(tr("Trash"), QStringLiteral("trashButton"), MediaIcon::Trash, false, header);
    QPushButton* folder =
        mediaHeaderButton(tr("New Folder"), QStringLiteral("newFolderButton"), MediaIcon::NewFolder, false, header);
    QPushButton* upload =
        mediaHeaderButton(tr("Upload"), QStringLiteral("uploadButton"), MediaIcon::Upload, true, header);
    // Added in the order trash, new folder, upload; orderTabs finds them by these object names and
    // repeats that order.
    for (QPushButton* button : {trash, folder, upload})
        layout->addWidget(button, 0, Qt::AlignTop);
    connect(trash, &QPushButton::clicked, this, &MediaScreen::openTrash);
    connect(folder, &QPushButton::clicked, this, &MediaScreen::newFolder);
    connect(upload, &QPushButton::clicked, this, &MediaScreen::upload);
    return header;
}

QWidget* MediaScreen::makeToolbar()
{
    const AppTheme& theme = AppTheme::light();
    auto* toolbar = new QWidget(library_);
    toolbar->setObjectName(QStringLiteral("mediaToolbar"));
    auto* layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(0, 0, 0, 0);
    setLayoutSpacing(*layout, Space::Small);

    breadcrumb_ = new MediaBreadcrumb(toolbar);
    layout->addWidget(breadcrumb_, 1);
    // A crumb with no uuid ("Home") opens the library's root.
    connect(breadcrumb_, &MediaBreadcrumb::openRequested, this, [this](const std::optional<QString>& folder) {
        container_.notifier(mediaViewProvider).openFolder(folder);
    });

    favorites_ = new QToolButton(toolbar);
    favorites_->setObjectName(QStringLiteral("favoritesButton"));
    favorites_->setToolTip(tr("Favorites"));
    favorites_->setAccessibleName(tr("Favorites"));
    favorites_->setCheckable(true);
    favorites_->setAutoRaise(true);
    favorites_->setCursor(Qt::PointingHandCursor);
    favorites_->setFocusPolicy(Qt::StrongFocus);
    favorites_->setIconSize(QSize(kStarIconSize, kStarIconSize));
    favorites_->setProperty(AppTheme::kFlatButtonProperty, QLatin1String(AppTheme::kFlatIconButton));
    layout->addWidget(favorites_, 0, Qt::AlignVCenter);
    // However the button changes (mouse, keyboard, assistive technology), the view follows it; the
    // view shown back into the button changes nothing.
    connect(favorites_, &QToolButton::toggled, this, [this](bool on) {
        // toggleFavorites flips the flag rather than setting it, so calling it when the flag and
        // the button already agree would undo the change.
        if (container_.read(mediaViewProvider).favoritesOnly != on)
            container_.notifier(mediaViewProvider).toggleFavorites();
    });

    search_ = new QLineEdit(toolbar);
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setPlaceholderText(tr("Search files..."));
    search_->setAccessibleName(tr("Search files"));
    search_->setClearButtonEnabled(true);
    search_->setFixedWidth(kSearchWidth);
    search_->setProperty(AppTheme::kDenseProperty, true);
    search_->addAction(mediaIcon(MediaIcon::Search, QColor::fromRgba(theme.hintInk), 16), QLineEdit::LeadingPosition);
    // The box shows the search the view keeps, so a list filtered on coming back says why.
    search_->setText(container_.read(mediaViewProvider).search);
    layout->addWidget(search_, 0, Qt::AlignVCenter);
    // However the text changes (typing, pasting, assistive technology, undo, the clear button), the
    // list follows it.
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString& text) { container_.notifier(mediaViewProvider).setSearch(text); });

    filter_ = new ElidedComboBox(toolbar);
    filter_->setObjectName(QStringLiteral("filterChoice"));
    unseenCaption(tr("Type"), filter_);
    filter_->setProperty(AppTheme::kDenseProperty, true);
    // Each item stores its enum value as data, so items are matched by value and not by position;
    // showView finds them again with findData.
    filter_->addItem(tr("All"), int(MediaFilter::All));
    filter_->addItem(tr("Images"), int(MediaFilter::Images));
    filter_->addItem(tr("Docs"), int(MediaFilter::Docs));
    layout->addWidget(filter_, 0, Qt::AlignVCenter);
    // activated is emitted only for a choice the user makes, not when showView sets the index, so
    // showing the view writes nothing back.
    connect(filter_, &QComboBox::activated, this, [this](int index) {
        container_.notifier(mediaViewProvider).setFilter(MediaFilter(filter_->itemData(index).toInt()));
    });

    sort_ = new ElidedComboBox(toolbar);
    sort_->setObjectName(QStringLiteral("sortChoice"));
    unseenCaption(tr("Order"), sort_);
    sort_->setProperty(AppTheme::kDenseProperty, true);
    sort_->addItem(tr("Newest"), int(MediaSort::Newest));
    sort_->addItem(tr("Name"), int(MediaSort::Name));
    sort_->addItem(tr("Size"), int(MediaSort::SizeDesc));
    layout->addWidget(sort_, 0, Qt::AlignVCenter);
    connect(sort_, &QComboBox::activated, this, [this](int index) {
        container_.notifier(mediaViewProvider).setSort(MediaSort(sort_->itemData(index).toInt()));
    });
    return toolbar;
}

QWidget* MediaScreen::makeCard()
{
    auto* card = new QFrame(library_);
    card->setObjectName(QStringLiteral("mediaCard"));
    card->setProperty(AppTheme::kCardProperty, true);
    auto* layout = new QVBoxLayout(card);
    setLayoutMargins(*layout, Space::Large);
    setLayoutSpacing(*layout, Space::Medium);

    // The upload row stays hidden until an upload starts and hides again when the last running
    // upload finishes.
    uploadRow_ = new QWidget(card);
    uploadRow_->setObjectName(QStringLiteral("uploadProgressRow"));
    auto* uploadLayout = new QHBoxLayout(uploadRow_);
    uploadLayout->setContentsMargins(0, 0, 0, 0);
    setLayoutSpacing(*uploadLayout, Space::Regular);
    uploadText_ = styledLabel(QString(), TextRole::Caption, uploadRow_);
    uploadText_->setObjectName(QStringLiteral("uploadProgressText"));
    uploadLayout->addWidget(uploadText_);
    uploadProgress_ = new QProgressBar(uploadRow_);
    uploadProgress_->setObjectName(QStringLiteral("uploadProgress"));
    uploadProgress_->setAccessibleName(tr("Upload progress"));
    uploadProgress_->setTextVisible(false);
    uploadLayout->addWidget(uploadProgress_, 1);
    uploadRow_->hide();
    layout->addWidget(uploadRow_);

    folderCards_ = new QWidget;
    folderCards_->setObjectName(QStringLiteral("folderCards"));
    // The flow wraps the cards onto new lines with medium spacing both across and down.
    folderFlow_ = new FlowLayout(folderCards_, space(Space::Medium), space(Space::Medium));
    folderFlow_->setContentsMargins(2, 2, 2, 2);
    folderArea_ = new FolderStrip(folderCards_, card);
    folderArea_->setObjectName(QStringLiteral("folderArea"));
    folderArea_->hide();
    layout->addWidget(folderArea_);

    filesTable_ = new DataTableView;
    filesTable_->setObjectName(QStringLiteral("filesTable"));
    filesTable_->setAccessibleName(tr("Files"));
    filesTable_->setModel(filesModel_);
    filesTable_->setColumnLooks(columnLooks(filesModel_->columns()));
    filesTable_->setOpensOnClick(true);
    filesTable_->setContextMenuPolicy(Qt::CustomContextMenu);
    // rowOpened gives only the row. The column comes from the current index, which onFileCell
    // needs to tell the star and menu cells from the rest of the row.
    connect(filesTable_, &DataTableView::rowOpened, this,
            [this](int row) { onFileCell(row, filesTable_->currentIndex().column()); });
    connect(filesTable_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = filesTable_->indexAt(at);
        // A request outside any row falls back to the current row. When there is none, row() is -1
        // and the check below shows no menu.
        const int row = index.isValid() ? index.row() : filesTable_->currentIndex().row();
        if (row >= 0 && row < filesModel_->rowCount())
            showFileMenu(filesModel_->rowAt(row), filesTable_->viewport()->mapToGlobal(at));
    });

    // Swaps between the table, the empty placeholder, a spinner and an error as showFiles directs.
    fileArea_ = new LoadStateView(filesTable_, makeEmptyMedia(), card);
    fileArea_->setObjectName(QStringLiteral("fileArea"));
    layout->addWidget(fileArea_, 1);
    layout->addStretch(0);
    return card;
}

void MediaScreen::showView(const MediaViewState& view)
{
    const AppTheme& theme = AppTheme::light();
    // setChecked fires the toggled handler, which finds the view already agrees and changes
    // nothing.
    favorites_->setChecked(view.favoritesOnly);
    favorites_->setIcon(view.favoritesOnly
                            ? mediaIcon(MediaIcon::StarFilled, folderColor(), kStarIconSize)
                            : mediaIcon(MediaIcon::Star, QColor::fromRgba(theme.hintInk), kStarIconSize));
    // findData returns -1 for a value with no item, which leaves the box with no current item.
    filter_->setCurrentIndex(filter_->findData(int(view.filter)));
    sort_->setCurrentIndex(sort_->findData(int(view.sort)));
    showBreadcrumb();
}

void MediaScreen::showBreadcrumb()
{
    const MediaViewState& view = container_.read(mediaViewProvider);
    const auto& chain = container_.read(mediaBreadcrumbProvider);
    std::optional<std::vector<MediaFolder>> shown;
    // Passes no chain while a new chain is loading, even if an older value is still held, so the
    // breadcrumb never shows the previous folder's path under the new place.
    if (chain.hasValue() && !chain.isLoading())
        shown = chain.value();
    breadcrumb_->setPlace(view.folderUuid, view.favoritesOnly, shown);
    // setPlace rebuilds the crumbs, so the tab order is chained again with the new ones.
    orderTabs();
}

// Chains the tab order: header buttons, visible crumbs, favourites, search, filter, sort, then
// each folder card followed by its menu button, and last the file table.
void MediaScreen::orderTabs()
{
    std::vector<QWidget*> order;
    for (const char* name : {"trashButton", "newFolderButton", "uploadButton"})
        order.push_back(findChild<QPushButton*>(QLatin1String(name)));
    for (QToolButton* crumb : breadcrumb_->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        // Old crumbs are hidden on purpose until they go; new ones are not shown yet.
        if (!(crumb->testAttribute(Qt::WA_WState_ExplicitShowHide) && crumb->isHidden()))
            order.push_back(crumb);
    }
    order.insert(order.end(), {favorites_, search_, filter_, sort_});
    for (int i = 0; i < folderFlow_->count(); ++i) {
        if (auto* card = qobject_cast<FolderCard*>(folderFlow_->itemAt(i)->widget())) {
            order.push_back(card);
            order.push_back(&card->menuButton());
        }
    }
    order.push_back(filesTable_);
    // findChild gives null for a button it cannot find; erasing those keeps null out of
    // setTabOrder.
    std::erase(order, nullptr);
    // Links each widget to the next one; five widgets, for example, give four setTabOrder calls.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Parks the focus on the library widget while the focused control is about to be removed or
// hidden. The mark is looked up among the new cards later.
void MediaScreen::holdFocus(FocusMark mark)
{
    focusHeld_ = true;
    heldMark_ = std::move(mark);
    library_->setFocus(Qt::OtherFocusReason);
}

// Runs after every list update. It gives the parked focus away only when nobody has moved it in
// the meantime and neither list is still loading.
void MediaScreen::settleFocus()
{
    if (!focusHeld_)
        return;
    // Anything other than the library widget holding the focus means the user moved it, so the
    // hold is dropped.
    if (window()->focusWidget() != library_) {
        // The user has put it somewhere meanwhile.
        focusHeld_ = false;
        return;
    }
    // Cards and rows shown while the new place loads are the old place's, about to go.
    if (container_.read(mediaFoldersProvider).isLoading() || container_.read(mediaFilesProvider).isLoading())
        return;
    // The same folder's control when its card came back (a rename), else the first of the view.
    const auto next = [this]() -> QWidget* {
        if (QWidget* same = heldMark_.findIn(*folderCards_))
            return same;
        // Only when cards are really shown; the flow's items may still be the old cards while
        // hasFolderCards_ is false.
        if (hasFolderCards_ && folderFlow_->count() > 0)
            return folderFlow_->itemAt(0)->widget();
        if (filesTable_->isVisibleTo(library_) && filesModel_->rowCount() > 0)
            return filesTable_;
        // The upload button is the last choice; a null result leaves the hold in place for the
        // next update.
        return findChild<QPushButton*>(QStringLiteral("uploadButton"));
    };
    QWidget* const target = next();
    if (!target)
        return;
    focusHeld_ = false;
    heldMark_ = {};
    target->setFocus(Qt::OtherFocusReason);
    // Focusing the table alone leaves no current cell, so the first row's first cell is made
    // current and the keys act on row 0.
    if (target == filesTable_ && !filesTable_->currentIndex().isValid())
        filesTable_->setCurrentIndex(filesModel_->index(0, 0));
}

void MediaScreen::showFolders(const state::AsyncValue<std::vector<MediaFolder>>& folders)
{
    // The window's focus, also while a menu or a dialog over it is active.
    if (folderCards_->isAncestorOf(window()->focusWidget()))
        holdFocus(FocusMark::of(*folderCards_));
    // A card can be the sender of the action that lists the folders again: the old ones go once
    // it is over.
    while (QLayoutItem* item = folderFlow_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hides each card at once, though deleteLater keeps it alive until control returns to
            // the event loop.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item to the caller, so it is deleted here; the widget goes
        // separately through deleteLater.
        delete item;
    }
    // False while loading, on an error or for an empty list; in each case the strip hides and
    // showFiles may show the empty placeholder.
    hasFolderCards_ = folders.hasValue() && !folders.hasError() && !folders.value().empty();
    if (!hasFolderCards_) {
        folderArea_->hide();
        // Still settles the focus, so a focus held for a card that is now gone can move on.
        settleFocus();
        return;
    }
    for (const MediaFolder& folder : folders.value()) {
        auto* card = new FolderCard(folder, folderCards_);
        connect(card, &FolderCard::openRequested, this,
                [this](const MediaFolder& opened) { container_.notifier(mediaViewProvider).openFolder(opened.uuid); });
        connect(card, &FolderCard::renameRequested, this, &MediaScreen::renameFolder);
        connect(card, &FolderCard::shareToggleRequested, this, &MediaScreen::toggleShared);
        connect(card, &FolderCard::deleteRequested, this, &MediaScreen::deleteFolder);
        folderFlow_->addWidget(card);
    }
    folderArea_->show();
    // Fits the strip to the new cards now, since resizeEvent refits only when the strip's size
    // changes.
    static_cast<FolderStrip*>(folderArea_)->fit();
    // The new cards have to join the tab chain.
    orderTabs();
    settleFocus();
}

void MediaScreen::showFiles()
{
    const auto& files = container_.read(mediaFilesProvider);
    // The spinner or the error takes the table's place, and with it a focus the table had.
    if ((!files.hasValue() || (files.hasError() && !files.isLoading())) && window()->focusWidget() == filesTable_)
        holdFocus();
    // An error counts only when no reload is running; while one runs, the old rows or the spinner
    // stay.
    if (files.hasError() && !files.isLoading()) {
        fileArea_->show();
        fileArea_->showError(files.errorMessage());
        return;
    }
    if (!files.hasValue()) {
        fileArea_->show();
        fileArea_->showLoading();
        return;
    }
    const bool empty = files.value().empty();
    // A trashed or moved row that had the focus takes the table with it when it was the last.
    if (empty && window()->focusWidget() == filesTable_)
        holdFocus();
    // The model takes the rows even when the list is empty, so no stale rows remain behind the
    // placeholder.
    filesModel_->setRows(files.value());
    // With folder cards above, an empty file list shows nothing at all.
    fileArea_->setVisible(!(empty && hasFolderCards_));
    // Shows the empty placeholder for an empty list and the table otherwise.
    fileArea_->showValue(empty);
    settleFocus();
}

void MediaScreen::showStats()
{
    const auto& stats = container_.read(mediaStatsProvider);
    // While loading or after an error the line is blank rather than showing figures of another
    // place.
    if (!stats.hasValue() || stats.hasError()) {
        stats_->setText(QString());
        return;
    }
    const MediaStats& figures = stats.value();
    // The counts fill %1 and %2 and formatBytes of the byte total fills %3.
    stats_->setText(
        tr("%1 folder(s) · %2 file(s) · %3").arg(figures.folders).arg(figures.files).arg(formatBytes(figures.bytes)));
}

void MediaScreen::upload()
{
    handOver(container_.read(fileDialogsProvider)->openFiles(this, tr("Upload files")))
        .then(this, [this](const QStringList& chosen) {
            // Empty paths are dropped; if nothing remains, no upload starts.
            QStringList paths;
            for (const QString& path : chosen) {
                if (!path.isEmpty())
                    paths << path;
            }
            if (paths.isEmpty())
                return;
            // The target folder is the view's folder at the moment the files are chosen.
            const MediaViewState& view = container_.read(mediaViewProvider);
            QFuture<UploadResult> running =
                container_.read(mediaRepositoryProvider)->upload(paths, view.folderUuid, sessionActor(container_));

            // Counts overlapping uploads so the row hides only when the last one finishes; for
            // example, with two running, the first to finish leaves the count at 1 and the row
            // visible. The text and range describe the latest upload.
            ++uploadsRunning_;
            uploadText_->setText(tr("Uploading %n file(s)…", nullptr, int(paths.size())));
            uploadProgress_->setRange(0, int(paths.size()));
            uploadProgress_->setValue(0);
            uploadRow_->show();
            auto* watcher = new QFutureWatcher<UploadResult>(this);
            // The future's progress feeds the bar directly, and the bar's range is the number of
            // files chosen.
            connect(watcher, &QFutureWatcherBase::progressValueChanged, uploadProgress_, &QProgressBar::setValue);
            // The watcher deletes itself once its upload is over.
            connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
                watcher->deleteLater();
                if (--uploadsRunning_ == 0)
                    uploadRow_->hide();
            });
            // The future is set after the connections, so even an upload that has already finished
            // reports to them.
            watcher->setFuture(running);

            ActionRunner* action = startMediaAction(*bar_, this);
            action->after(running, [this, action](const UploadResult& result) {
                // Warning when nothing was uploaded; for example, 0 uploaded and 3 skipped.
                action->finish(tr("Uploaded: %1 file(s). Skipped: %2 (not allowed/too large).")
                                   .arg(result.uploaded)
                                   .arg(result.skipped),
                               result.uploaded > 0 ? ActionRunner::Tone::Success : ActionRunner::Tone::Warning);
            });
        });
}

void MediaScreen::newFolder()
{
    // The parent is read when the dialog opens and captured, so the folder is created there even
    // if the view moves before the name is confirmed.
    const std::optional<QString> parent = container_.read(mediaViewProvider).folderUuid;
    auto* dialog = new PromptTextDialog(
        {.title = tr("New Folder"),
         .actionLabel = tr("Create"),
         .fieldLabel = tr("Folder name"),
         .longest = longestText(MediaFoldersTable::definition(), u"name")},
        [this, parent](const QString& name) {
            return QFuture<void>(
                container_.read(mediaRepositoryProvider)->createFolder(name, parent, sessionActor(container_)));
        },
        this);
    // The dialog deletes itself once closed; open() shows it window-modal and returns at once.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void MediaScreen::openTrash()
{
    // Only one trash page exists at a time; a second request does nothing.
    if (trash_)
        return;
    trash_ = new MediaTrashScreen(container_, this);
    stack_->addWidget(trash_);
    stack_->setCurrentWidget(trash_);
    connect(trash_, &MediaTrashScreen::closed, this, &MediaScreen::closeTrash);
    // Puts the focus on the trash page's back button so the keyboard starts there.
    if (auto* back = trash_->findChild<QWidget*>(QStringLiteral("trashBackButton")))
        back->setFocus();
}

void MediaScreen::closeTrash()
{
    if (!trash_)
        return;
    stack_->setCurrentWidget(library_);
    // Hidden now but deleted later, because closeTrash runs from the trash page's own closed
    // signal while that signal is still being emitted.
    trash_->hide();
    trash_->deleteLater();
    trash_ = nullptr;
    // Returns the focus to the button that opened the trash.
    if (auto* button = library_->findChild<QWidget*>(QStringLiteral("trashButton")))
        button->setFocus();
}

void MediaScreen::renameFolder(const MediaFolder& folder)
{
    auto* dialog = new PromptTextDialog(
        {.title = tr("Rename Folder"),
         .actionLabel = tr("Save"),
         .fieldLabel = tr("Name"),
         .initial = folder.name,
         .longest = longestText(MediaFoldersTable::definition(), u"name")},
        [this, folder](const QString& name) {
            return container_.read(mediaRepositoryProvider)->renameFolder(folder, name, sessionActor(container_));
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void MediaScreen::toggleShared(const MediaFolder& folder)
{
    ActionRunner* action = startMediaAction(*bar_, this);
    action->after(container_.read(mediaRepositoryProvider)->toggleShareAll(folder, sessionActor(container_)),
                  [action] { action->finish(); });
}

void MediaScreen::deleteFolder(const MediaFolder& folder)
{
    ActionRunner* action = startMediaAction(*bar_, this);
    action->after(container_.read(mediaRepositoryProvider)->softDeleteFolder(folder, sessionActor(container_)),
                  [action] { action->finish(); });
}

// Rows outside the model are ignored. The row is copied, so the file stays valid for the action
// even if the model changes meanwhile.
void MediaScreen::onFileCell(int row, int column)
{
    if (row < 0 || row >= filesModel_->rowCount())
        return;
    const MediaFile file = filesModel_->rowAt(row);
    switch (column) {
    case MediaFileColumns::Favorite:
        toggleFavorite(file);
        return;
    case MediaFileColumns::Actions: {
        // The menu opens below the cell's bottom-left corner, as if dropped from the dots icon.
        const QRect cell = filesTable_->visualRect(filesModel_->index(row, column));
        showFileMenu(file, filesTable_->viewport()->mapToGlobal(cell.bottomLeft()));
        return;
    }
    default:
        openFile(file);
    }
}

void MediaScreen::showFileMenu(const MediaFile& file, const QPoint& at)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("fileMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Each entry calls a member with its own copy of the file, so the menu's actions do not depend
    // on the table row once the menu is open.
    const auto add = [this, menu, file](const QString& text, const char* name,
                                        void (MediaScreen::*act)(const MediaFile&)) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, file, act] { (this->*act)(file); });
    };
    add(tr("Open"), "openFileAction", &MediaScreen::openFile);
    add(tr("Rename"), "renameFileAction", &MediaScreen::renameFile);
    add(tr("Move"), "moveFileAction", &MediaScreen::moveFile);
    add(tr("Export (save a copy)"), "exportFileAction", &MediaScreen::exportFile);
    add(tr("Delete"), "deleteFileAction", &MediaScreen::deleteFile);
    // popup returns at once, and the menu deletes itself when it closes.
    menu->popup(at);
}

// Reports one of three outcomes: opened with no message, a missing stored copy, or a copy present
// that could not be opened.
void MediaScreen::openFile(const MediaFile& file)
{
    ActionRunner* action = startMediaAction(*bar_, this);
    action->after(container_.read(mediaRepositoryProvider)
                      ->open(file, sessionActor(container_), container_.read(fileOpenerProvider)),
                  [action, file](MediaOpening opening) {
                      switch (opening) {
                      case MediaOpening::Opened:
                          action->finish();
                          return;
                      case MediaOpening::Missing:
                          // A row from another PC, or a name the store never writes for this row: nothing is opened.
                          action->finish(tr("The stored copy of \"%1\" is missing on this PC.").arg(file.name),
                                         ActionRunner::Tone::Warning);
                          return;
                      case MediaOpening::NotOpened:
                          action->finish(
                              tr("\"%1\" is stored on this PC, but it could not be opened: no application here "
                                 "opens this kind of file, or the system refused to open it.")
                                  .arg(file.name),
                              ActionRunner::Tone::Warning);
                          return;
                      }
                  });
}

void MediaScreen::renameFile(const MediaFile& file)
{
    auto* dialog = new PromptTextDialog(
        {.title = tr("Rename File"), .actionLabel = tr("Save"), .fieldLabel = tr("Name"), .initial = file.name},
        [this, file](const QString& name) {
            return container_.read(mediaRepositoryProvider)->renameFile(file, name, sessionActor(container_));
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Runs in three steps on one action: load the destination folders, ask which one in a dialog, then
// move the file there.
void MediaScreen::moveFile(const MediaFile& file)
{
    ActionRunner* action = startMediaAction(*bar_, this);
    action->after(
        container_.read(mediaRepositoryProvider)->destinationFolders(),
        [this, action, file](const std::vector<MediaFolder>& folders) {
            action->ask(new DestinationDialog(folders, this), [this, action, file](DestinationDialog& chosen) {
                // An empty choice and no choice both become nullopt, which stands for the
                // library's root.
                const QString place = chosen.chosen().value_or(QString());
                const std::optional<QString> folder = place.isEmpty() ? std::nullopt : std::optional<QString>(place);
                action->after(
                    container_.read(mediaRepositoryProvider)->moveFile(file, folder, sessionActor(container_)),
                    [action] { action->finish(); });
            });
        });
}

// Suggests a save name built from the file's name and stored name; a cancelled save dialog gives
// no path.
void MediaScreen::exportFile(const MediaFile& file)
{
    ActionRunner* action = startMediaAction(*bar_, this);
    action->after(container_.read(fileDialogsProvider)
                      ->saveFile(this, QString(), export_name::propose(file.name, file.storedName), {}),
                  [this, action, file](const std::optional<QString>& path) {
                      // A cancelled save ends the action without a message.
                      if (!path) {
                          action->finish();
                          return;
                      }
                      action->after(
                          container_.read(mediaRepositoryProvider)->exportFile(file, *path, sessionActor(container_)),
                          [action] { action->finish(tr("File exported."), ActionRunner::Tone::Success); });
                  });
}

// A soft delete sends the file to the trash, from where TrashColumns offers to restore it.
void MediaScreen::deleteFile(const MediaFile& file)
{
    ActionRunner* action = startMediaAction(*bar_, this);
    action->after(container_.read(mediaRepositoryProvider)->softDeleteFile(file, sessionActor(container_)),
                  [action] { action->finish(); });
}

// Flips the favourite flag; the file list reloads through its table watch rather than by an update
// here.
void MediaScreen::toggleFavorite(const MediaFile& file)
{
    ActionRunner* action = startMediaAction(*bar_, this);
    action->after(container_.read(mediaRepositoryProvider)->toggleFavorite(file, sessionActor(container_)),
                  [action] { action->finish(); });
}

}  // namespace virav
