#pragma once

#include "core/media/media_file_types.h"

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

namespace virav {

// The media library's own outlined pictograms, drawn like the application's line icons (strokes on
// a 24-unit grid) so they take any colour and stay crisp.
enum class MediaIcon {
    Folder,
    FolderOpen,
    NewFolder,
    Home,
    Star,
    StarFilled,
    Search,
    Upload,
    Trash,
    Restore,
    DeleteForever,
    MoreVertical,
    Picture,
    PdfDocument,
    TextDocument,
    Table,
    SlideShow,
    ZippedFolder,
    Article,
    PlainFile,
};

QIcon mediaIcon(MediaIcon icon, const QColor& color, int size = 24);

// A file type's pictogram and colour (from the theme), decided by its stored extension.
MediaIcon fileTypeIcon(const std::optional<QString>& extension);
QColor fileTypeColor(const std::optional<QString>& extension);
QIcon fileTypeIconFor(const std::optional<QString>& extension, int size = 24);
// What the pictogram means, for assistive technology: "PDF document", "Picture"…
QString fileTypeName(const std::optional<QString>& extension);

// The theme's gold, for folders and favourites.
QColor folderColor();

}  // namespace virav
