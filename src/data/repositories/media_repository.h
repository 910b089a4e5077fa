#pragma once

#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"
#include "tables/media_files_table.h"
#include "tables/media_folders_table.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace virav {

class AppDatabase;

namespace platform {
class FileOpener;
}

// A stored copy that is missing, or a copy that could not be made, exported or removed.
class MediaCopyError : public std::runtime_error {
public:
    explicit MediaCopyError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

enum class MediaFilter { All, Images, Docs };
enum class MediaSort { Newest, Name, SizeDesc };

struct MediaListing {
    // Matched anywhere in the display name, letter case ignored for ASCII; "%" and "_" are taken
    // as the characters they are.
    QString search;
    MediaFilter filter = MediaFilter::All;
    MediaSort sort = MediaSort::Newest;
    // Live favourites of every folder; the folder argument is then not used.
    bool favoritesOnly = false;
};

struct MediaStats {
    qint64 folders = 0;
    qint64 files = 0;
    qint64 bytes = 0;
    bool operator==(const MediaStats&) const = default;
};

// What opening a file came to.
enum class MediaOpening {
    Opened,     // handed to the system's opener
    Missing,    // the row names no stored copy of its own, or its copy is not on this PC
    NotOpened,  // the copy is there, but the system opened nothing (no application for the type, or refused)
};

// What a permanent deletion removed besides the row.
enum class MediaRemoval {
    CopyRemoved,
    NoCopy,  // the row named no stored copy of its own, or its copy was not on this PC
};

struct UploadResult {
    int skipped = 0;
    int uploaded = 0;
    bool operator==(const UploadResult&) const = default;
};

// The media library of this PC: folder and file rows, and the stored copies in one flat store
// folder, each named "<uuid>.<extension>" after its own row. A row whose stored name has any other
// form, or another row's uuid, names no copy (rows can arrive from other PCs), so no operation
// reaches a path outside the store folder or the copy of another row.
// Copies are made and exported on a pool thread, never on the caller's; the rows change in jobs
// on the database worker.
// Every write needs a live user who reaches the Media Library section, and what MediaAccess lets
// them reach: a folder is its maker's until shared with everyone, its files hidden with it. A
// refused write fails with PermissionDeniedError and changes nothing; each write is audited under
// its user. The lists show only what the viewer may see.
class MediaRepository {
public:
    // The folder "media" beside the database file.
    static QString defaultStoreFolder();

    explicit MediaRepository(AppDatabase& database, QString storeFolder = defaultStoreFolder(),
                             platform::Clock clock = platform::systemClock());

    // The store folder, created (privately, with missing parents) when it does not exist yet.
    QString store() const;

    // Live folders under a parent (none: the root) that the viewer sees, by name in plain text order.
    QFuture<std::vector<MediaFolder>> folders(const std::optional<QString>& parentUuid, const Actor& viewer) const;
    // The chain from the root down to the folder, trashed ones included; stops at a missing
    // parent and at a folder met before, so a looping chain ends.
    QFuture<std::vector<MediaFolder>> breadcrumb(const std::optional<QString>& folderUuid) const;
    QFuture<MediaFolder> createFolder(const QString& name, const std::optional<QString>& parentUuid,
                                      const Actor& actor) const;
    QFuture<void> renameFolder(const MediaFolder& folder, const QString& name, const Actor& actor) const;
    QFuture<void> toggleShareAll(const MediaFolder& folder, const Actor& actor) const;
    // The folder and its live files go to the trash together, in one transaction with the entry.
    QFuture<void> softDeleteFolder(const MediaFolder& folder, const Actor& actor) const;
    // The folder alone; files trashed with it stay in the trash.
    QFuture<void> restoreFolder(const MediaFolder& folder, const Actor& actor) const;
    QFuture<std::vector<MediaFolder>> trashedFolders(const Actor& viewer) const;
    // Every live folder the viewer sees, reachable from the root through such folders, depth first
    // by name.
    QFuture<std::vector<MediaFolder>> destinationFolders(const Actor& viewer) const;

    QFuture<std::vector<MediaFile>> files(const std::optional<QString>& folderUuid, const MediaListing& listing,
                                          const Actor& viewer) const;
    QFuture<MediaStats> stats(const std::optional<QString>& folderUuid, const Actor& viewer) const;
    // Copies the allowed files (images and documents up to 50 MiB) into the store and lists them
    // in the folder; missing, too large and other files are counted as skipped. Runs on a pool
    // thread and reports its progress (files handled) through the future. A failure ends the
    // batch: files before it stay, the failing file leaves no copy, no entry is written.
    QFuture<UploadResult> upload(const QStringList& paths, const std::optional<QString>& folderUuid,
                                 const Actor& actor) const;
    QFuture<void> renameFile(const MediaFile& file, const QString& name, const Actor& actor) const;
    QFuture<void> moveFile(const MediaFile& file, const std::optional<QString>& folderUuid, const Actor& actor) const;
    QFuture<void> toggleFavorite(const MediaFile& file, const Actor& actor) const;
    QFuture<void> softDeleteFile(const MediaFile& file, const Actor& actor) const;
    QFuture<void> restoreFile(const MediaFile& file, const Actor& actor) const;
    // Removes the copy (when the row names one of its own and it exists) and the row for good; only
    // the uploader or an administrator may.
    QFuture<MediaRemoval> forceDeleteFile(const MediaFile& file, const Actor& actor) const;
    QFuture<std::vector<MediaFile>> trashedFiles(const Actor& viewer) const;

    // The stored copy's path, or none when the row's stored name is not the one the store writes
    // for that row.
    std::optional<QString> absolutePath(const MediaFile& file) const;
    // Copies the stored copy to the destination, replacing what is there; MediaCopyError when the
    // copy is missing or the destination cannot be written.
    QFuture<void> exportFile(const MediaFile& file, const QString& destination, const Actor& actor) const;
    // Hands an existing stored copy to the opener; nothing is handed over when there is none.
    MediaOpening open(const MediaFile& file, platform::FileOpener& opener) const;

private:
    AppDatabase& database_;
    QString storeFolder_;
    platform::Clock clock_;
};

}  // namespace virav
