/*
 * Each setter builds the next MediaViewState with copyWith from the current state and hands it to
 * setState, so every change replaces the whole state and keeps the fields it does not name.
 */
#include "features/media/media_view_controller.h"

namespace virav {

MediaViewState MediaViewState::copyWith(const Changes& changes) const
{
    MediaViewState next = *this;
    if (changes.folderUuid)
        next.folderUuid = changes.folderUuid;
    if (changes.clearFolder)
        next.folderUuid.reset();
    if (changes.search)
        next.search = *changes.search;
    if (changes.filter)
        next.filter = *changes.filter;
    if (changes.sort)
        next.sort = *changes.sort;
    if (changes.favoritesOnly)
        next.favoritesOnly = *changes.favoritesOnly;
    return next;
}

void MediaViewController::openFolder(const std::optional<QString>& folderUuid)
{
    // A null folder sets nothing through folderUuid but raises clearFolder, so copyWith lands on
    // the root; favoritesOnly is reset so the opened folder shows its own files.
    setState(state().copyWith({.folderUuid = folderUuid, .clearFolder = !folderUuid, .favoritesOnly = false}));
}

void MediaViewController::toggleFavorites()
{
    setState(state().copyWith({.favoritesOnly = !state().favoritesOnly}));
}

void MediaViewController::setSearch(const QString& text)
{
    setState(state().copyWith({.search = text}));
}

void MediaViewController::setFilter(MediaFilter filter)
{
    setState(state().copyWith({.filter = filter}));
}

void MediaViewController::setSort(MediaSort sort)
{
    setState(state().copyWith({.sort = sort}));
}

}  // namespace virav
