#pragma once

#include "features/common/table_columns.h"
#include "tables/media_files_table.h"
#include "tables/media_folders_table.h"

namespace virav {

// The columns of the media library's file list: the type's icon with the name, the size, the day it
// was added, the favourite star and the row's menu. A click on the star or the menu acts on them;
// anywhere else it opens the file.
struct MediaFileColumns {
    enum Column { Name, Size, Added, Favorite, Actions };

    static TableColumns<MediaFile> make();
    // "Mar 5, 2026", the day a file was added.
    static QString addedText(const MediaFile& file);
};

// The trash's lists: the name with its icon, and the clickable actions of a row.
struct TrashColumns {
    enum FolderColumn { FolderName, FolderRestore };
    enum FileColumn { FileName, FileSize, FileRestore, FileDelete };

    static TableColumns<MediaFolder> folders();
    static TableColumns<MediaFile> files();
};

}  // namespace virav
