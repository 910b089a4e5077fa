#pragma once

#include "core/providers/clock_provider.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "data/repositories/media_repository.h"
#include "features/common/app_database_provider.h"
#include "features/media/media_view_controller.h"
#include "tables/media_files_table.h"
#include "tables/media_folders_table.h"

#include <QFuture>

#include <memory>
#include <optional>
#include <vector>

namespace virav {

// Where the stored copies live: the folder "media" beside the database file; tests put a
// temporary folder here.
inline const state::Provider<QString> mediaStoreFolderProvider{
    "mediaStoreFolderProvider", [](state::Ref&) { return MediaRepository::defaultStoreFolder(); }};

// The media library over the application's database; the same one as long as the database is.
inline const state::Provider<std::shared_ptr<MediaRepository>> mediaRepositoryProvider{
    "mediaRepositoryProvider", [](state::Ref& ref) {
        return std::make_shared<MediaRepository>(*ref.watch(appDatabaseProvider), ref.watch(mediaStoreFolderProvider),
                                                 ref.watch(clockProvider));
    }};

// The view's folder alone, so that typing a search does not list the folders and statistics again.
inline const state::Provider<std::optional<QString>> mediaFolderPlaceProvider{
    "mediaFolderPlaceProvider", [](state::Ref& ref) { return ref.watch(mediaViewProvider).folderUuid; },
    state::Lifetime::AutoDispose};

inline const state::Provider<bool> mediaFavoritesViewProvider{
    "mediaFavoritesViewProvider", [](state::Ref& ref) { return ref.watch(mediaViewProvider).favoritesOnly; },
    state::Lifetime::AutoDispose};

// The folder cards: the current folder's live sub-folders; none in the favourites view.
inline const state::FutureProvider<std::vector<MediaFolder>> mediaFoldersProvider{
    "mediaFoldersProvider",
    [](state::Ref& ref) {
        ref.watchTables<MediaFoldersTable>();
        const std::optional<QString> folder = ref.watch(mediaFolderPlaceProvider);
        if (ref.watch(mediaFavoritesViewProvider))
            return QtFuture::makeReadyFuture(std::vector<MediaFolder>{});
        return ref.watch(mediaRepositoryProvider)->folders(folder);
    },
    state::Lifetime::AutoDispose};

// The file list of the view: the folder's files, or every favourite, searched, filtered and sorted.
inline const state::FutureProvider<std::vector<MediaFile>> mediaFilesProvider{
    "mediaFilesProvider",
    [](state::Ref& ref) {
        ref.watchTables<MediaFilesTable>();
        const MediaViewState view = ref.watch(mediaViewProvider);
        return ref.watch(mediaRepositoryProvider)->files(view.folderUuid, view.listing());
    },
    state::Lifetime::AutoDispose};

// The current folder's figures, whatever the search, filter or favourites view.
inline const state::FutureProvider<MediaStats> mediaStatsProvider{
    "mediaStatsProvider",
    [](state::Ref& ref) {
        ref.watchTables<MediaFoldersTable, MediaFilesTable>();
        const std::optional<QString> folder = ref.watch(mediaFolderPlaceProvider);
        return ref.watch(mediaRepositoryProvider)->stats(folder);
    },
    state::Lifetime::AutoDispose};

// The chain of folders from the root down to the current one.
inline const state::FutureProvider<std::vector<MediaFolder>> mediaBreadcrumbProvider{
    "mediaBreadcrumbProvider",
    [](state::Ref& ref) {
        ref.watchTables<MediaFoldersTable>();
        const std::optional<QString> folder = ref.watch(mediaFolderPlaceProvider);
        return ref.watch(mediaRepositoryProvider)->breadcrumb(folder);
    },
    state::Lifetime::AutoDispose};

// The trash page's lists.
inline const state::FutureProvider<std::vector<MediaFolder>> trashFoldersProvider{
    "trashFoldersProvider",
    [](state::Ref& ref) {
        ref.watchTables<MediaFoldersTable>();
        return ref.watch(mediaRepositoryProvider)->trashedFolders();
    },
    state::Lifetime::AutoDispose};

inline const state::FutureProvider<std::vector<MediaFile>> trashFilesProvider{
    "trashFilesProvider",
    [](state::Ref& ref) {
        ref.watchTables<MediaFilesTable>();
        return ref.watch(mediaRepositoryProvider)->trashedFiles();
    },
    state::Lifetime::AutoDispose};

}  // namespace virav
