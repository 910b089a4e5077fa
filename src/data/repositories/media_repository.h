#pragma once

#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"
#include "tables/media_files_table.h"
#include "tables/media_folders_table.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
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

// The folder or file an operation names is no longer stored here (deleted for good meanwhile, on
// this PC or another): nothing was changed.
class MediaGoneError : public std::runtime_error {
public:
    explicit MediaGoneError(const QString& message) : std::runtime_error(message.toStdString()) {}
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
// The library is the office's: everyone who reaches the Media Library section sees and changes
// every folder and file, whoever made it; the "shared" flag is a label that no query reads. Every
// write, and opening a file, needs a live user who reaches that section (PermissionDeniedError
// otherwise, and nothing changes); each write is audited under its user.
// A record an operation is given only says which row it means (its id): what the operation
// touches, the path of the copy it opens, exports or removes and what it audits come from the row
// as stored in the operation's own job, never from the record, which may be stale or made up.
class MediaRepository {
public:
    // The folder "media" beside the database file.
    static QString defaultStoreFolder();

    explicit MediaRepository(AppDatabase& database, QString storeFolder = defaultStoreFolder(),
                             platform::Clock clock = platform::systemClock());

    // The store folder, created (privately, with missing parents) when it does not exist yet.
    QString store() const;

    // Live folders under a parent (none: the root), by name in plain text order.
    QFuture<std::vector<MediaFolder>> folders(const std::optional<QString>& parentUuid) const;
    // The chain from the root down to the folder, trashed ones included; stops at a missing
    // parent and at a folder met before, so a looping chain ends.
    QFuture<std::vector<MediaFolder>> breadcrumb(const std::optional<QString>& folderUuid) const;
    QFuture<MediaFolder> createFolder(const QString& name, const std::optional<QString>& parentUuid,
                                      const Actor& actor) const;
    QFuture<void> renameFolder(const MediaFolder& folder, const QString& name, const Actor& actor) const;
    // Sets the "shared" label to the opposite of the given record's (the row is not read for it).
    QFuture<void> toggleShareAll(const MediaFolder& folder, const Actor& actor) const;
    // The folder and its live files go to the trash together, in one transaction with the entry.
    QFuture<void> softDeleteFolder(const MediaFolder& folder, const Actor& actor) const;
    // The folder alone; files trashed with it stay in the trash.
    QFuture<void> restoreFolder(const MediaFolder& folder, const Actor& actor) const;
    QFuture<std::vector<MediaFolder>> trashedFolders() const;
    // Every live folder reachable from the root through live folders, depth first by name.
    QFuture<std::vector<MediaFolder>> destinationFolders() const;

    QFuture<std::vector<MediaFile>> files(const std::optional<QString>& folderUuid,
                                          const MediaListing& listing = {}) const;
    QFuture<MediaStats> stats(const std::optional<QString>& folderUuid) const;
    // Copies the allowed files (images and documents up to 50 MiB) into the store and lists them
    // in the folder; missing, too large and other files are counted as skipped. Runs on a pool
    // thread and reports its progress (files handled) through the future. A failure ends the
    // batch: files before it stay, the failing file leaves no copy, no entry is written.
    QFuture<UploadResult> upload(const QStringList& paths, const std::optional<QString>& folderUuid,
                                 const Actor& actor) const;
    QFuture<void> renameFile(const MediaFile& file, const QString& name, const Actor& actor) const;
    QFuture<void> moveFile(const MediaFile& file, const std::optional<QString>& folderUuid, const Actor& actor) const;
    // Sets the favourite mark to the opposite of the given record's (the row is not read for it).
    QFuture<void> toggleFavorite(const MediaFile& file, const Actor& actor) const;
    QFuture<void> softDeleteFile(const MediaFile& file, const Actor& actor) const;
    QFuture<void> restoreFile(const MediaFile& file, const Actor& actor) const;
    // Removes the stored row's copy (when the row names one of its own and it exists) and the row
    // for good.
    QFuture<MediaRemoval> forceDeleteFile(const MediaFile& file, const Actor& actor) const;
    QFuture<std::vector<MediaFile>> trashedFiles() const;

    // The path of the copy the given record names, or none when its stored name is not the one the
    // store writes for that record's uuid. Only a record read from the table names a row's copy.
    std::optional<QString> absolutePath(const MediaFile& file) const;
    // Copies the stored row's copy to the destination, replacing what is there; MediaCopyError when
    // the copy is missing or the destination cannot be written.
    QFuture<void> exportFile(const MediaFile& file, const QString& destination, const Actor& actor) const;
    // Hands the stored row's copy, when it exists, to the opener on the application's thread
    // (which must serve its events until the future finishes); nothing is handed over when the row
    // or its copy is gone.
    QFuture<MediaOpening> open(const MediaFile& file, const Actor& actor,
                               std::shared_ptr<platform::FileOpener> opener) const;

private:
    AppDatabase& database_;
    QString storeFolder_;
    platform::Clock clock_;
};

}  // namespace virav
