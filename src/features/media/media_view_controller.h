#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "data/repositories/media_repository.h"

#include <QString>

#include <optional>

namespace virav {

// Where the media library looks: the folder (none: the root), the search, the type filter, the
// order and whether it lists the favourites of every folder instead of the folder's files.
struct MediaViewState {
    std::optional<QString> folderUuid;
    QString search;
    MediaFilter filter = MediaFilter::All;
    MediaSort sort = MediaSort::Newest;
    bool favoritesOnly = false;

    struct Changes {
        std::optional<QString> folderUuid;
        bool clearFolder = false;
        std::optional<QString> search;
        std::optional<MediaFilter> filter;
        std::optional<MediaSort> sort;
        std::optional<bool> favoritesOnly;
    };
    // The state with the given values; clearFolder goes back to the root whatever else is given.
    MediaViewState copyWith(const Changes& changes) const;

    // What the repository lists for this view.
    MediaListing listing() const { return {search, filter, sort, favoritesOnly}; }

    bool operator==(const MediaViewState&) const = default;
};

// The media library's view, kept for the application's lifetime so that leaving the section and
// coming back shows the same place, search and choices.
class MediaViewController : public state::Notifier<MediaViewState> {
public:
    MediaViewState build() override { return {}; }

    // Opens a folder (none: the root) and leaves the favourites view; search, filter and order stay.
    void openFolder(const std::optional<QString>& folderUuid);
    void toggleFavorites();
    // As typed: the listing trims it.
    void setSearch(const QString& text);
    void setFilter(MediaFilter filter);
    void setSort(MediaSort sort);
};

inline const state::NotifierProvider<MediaViewController> mediaViewProvider{"mediaViewProvider"};

}  // namespace virav
