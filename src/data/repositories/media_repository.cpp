#include "data/repositories/media_repository.h"

#include "core/media/media_file_types.h"
#include "core/media/stored_name.h"
#include "core/platform/app_paths.h"
#include "core/platform/file_opener.h"
#include "core/platform/private_files.h"
#include "core/platform/uuid.h"
#include "data/database/app_database.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/media_access.h"
#include "data/repositories/media_file_rows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPromise>
#include <QSaveFile>
#include <QSet>
#include <QtConcurrent>

namespace virav {
namespace {

const QString kMediaFileEntity = QStringLiteral("media_file");
const QString kMediaFolderEntity = QStringLiteral("media_folder");
const QString kMediaById = QStringLiteral("id = ?");
const QString kMediaPending = QStringLiteral("pending");

// The search as a bound LIKE pattern: a percent sign or underscore the user types is a wildcard,
// as the office expects of the library's search box.
QString mediaNamePattern(const QString& text)
{
    return QLatin1Char('%') + text + QLatin1Char('%');
}

QString mediaPlaceCondition(const std::optional<QString>& uuid, const QString& column, SqlParams& params)
{
    if (!uuid)
        return column + QStringLiteral(" IS NULL");
    params.push_back(*uuid);
    return column + QStringLiteral(" = ?");
}

// Copies source to target through a temporary file in the target's folder, so a failed copy
// leaves neither a half-written target nor the temporary behind.
void copyMediaBytes(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw MediaCopyError(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw MediaCopyError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0)
            throw MediaCopyError(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
        if (read == 0)
            break;
        if (out.write(buffer.constData(), read) != read)
            throw MediaCopyError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    }
    if (!out.commit())
        throw MediaCopyError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
}

template <class Result, class Work>
QFuture<Result> runMediaWork(Work work)
{
    // Through a promise, so the error reaches the caller as itself rather than wrapped.
    return QtConcurrent::run([work = std::move(work)](QPromise<Result>& promise) mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                work(promise);
            else
                promise.addResult(work(promise));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

// The rows of copied files, written a batch at a time in one transaction: one commit per file
// would cost more than the copies. A row that fails keeps the rows before it; its copy and the
// copies of the rows after it in the batch are removed, so no copy is left without its row.
class MediaUploadBatch {
public:
    explicit MediaUploadBatch(AppDatabase& database) : database_(database) { age_.start(); }
    MediaUploadBatch(const MediaUploadBatch&) = delete;
    MediaUploadBatch& operator=(const MediaUploadBatch&) = delete;

    void add(MediaFilesCompanion row, const QString& copy)
    {
        rows_.push_back(std::move(row));
        copies_ << copy;
    }

    void flushWhenDue()
    {
        if (rows_.size() >= 100 || (!rows_.empty() && age_.elapsed() >= 250))
            flush();
    }

    void flush()
    {
        age_.restart();
        if (rows_.empty())
            return;
        std::vector<MediaFilesCompanion> rows;
        rows.swap(rows_);
        QStringList copies;
        copies.swap(copies_);
        std::pair<qsizetype, std::exception_ptr> outcome;
        try {
            outcome = database_.runAndWait([&rows](SqlConnection& c) -> std::pair<qsizetype, std::exception_ptr> {
                Transaction transaction(c);
                qsizetype done = 0;
                std::exception_ptr failure;
                for (const MediaFilesCompanion& row : rows) {
                    try {
                        c.insert(row);
                    } catch (...) {
                        failure = std::current_exception();
                        break;
                    }
                    ++done;
                }
                transaction.commit();
                return {done, failure};
            });
        } catch (...) {
            for (const QString& copy : copies)
                QFile::remove(copy);
            throw;
        }
        const auto [written, error] = outcome;
        if (!error)
            return;
        for (qsizetype i = written; i < copies.size(); ++i)
            QFile::remove(copies[i]);
        std::rethrow_exception(error);
    }

private:
    AppDatabase& database_;
    std::vector<MediaFilesCompanion> rows_;
    QStringList copies_;
    QElapsedTimer age_;
};

// The library's writes follow the Media Library section; gives what the user may reach in it.
MediaAccess requireMedia(SqlConnection& c, const Actor& actor, const QString& operation)
{
    return MediaAccess::of(ActorPermissions::requireSection(c, actor, Section::Media, operation));
}

[[noreturn]] void refuseMedia(const QString& operation, const QString& why)
{
    throw PermissionDeniedError(QStringLiteral("%1 was refused: %2").arg(operation, why));
}

// The row as stored now, or the caller's copy when it is gone (the change then touches nothing).
MediaFolder storedFolder(SqlConnection& c, const MediaFolder& folder)
{
    return c.selectRow<MediaFolder>(QStringLiteral("SELECT * FROM media_folders WHERE id = ?"), {folder.id})
        .value_or(folder);
}

MediaFile storedFile(SqlConnection& c, const MediaFile& file)
{
    std::optional<MediaFile> stored;
    MediaFileRows rows(MediaFilter::All);
    c.scanRows(MediaFileRows::kSelect + QStringLiteral("WHERE id = ?"), {file.id},
               [&rows](const RowView& row) { rows.add(row); });
    std::vector<MediaFile> found = rows.inOrder();
    return found.empty() ? file : found.front();
}

// A folder's own change: its maker's (or an administrator's).
MediaFolder requireFolderChange(SqlConnection& c, const Actor& actor, const MediaFolder& given,
                                const QString& operation)
{
    const MediaAccess access = requireMedia(c, actor, operation);
    const MediaFolder folder = storedFolder(c, given);
    if (!access.manages(folder))
        refuseMedia(operation, QStringLiteral("only whoever made the folder changes it."));
    return folder;
}

// A change of a file the user can see.
MediaFile requireFileChange(SqlConnection& c, const Actor& actor, const MediaFile& given, const QString& operation)
{
    const MediaAccess access = requireMedia(c, actor, operation);
    const MediaFile file = storedFile(c, given);
    if (!access.sees(c, file))
        refuseMedia(operation, QStringLiteral("the file is in a folder that is not shared with you."));
    return file;
}

// A place the user may put things: the root, or a folder they see.
void requirePlace(SqlConnection& c, const MediaAccess& access, const std::optional<QString>& folderUuid,
                  const QString& operation)
{
    if (!folderUuid)
        return;
    const std::optional<MediaFolder> folder =
        c.selectRow<MediaFolder>(QStringLiteral("SELECT * FROM media_folders WHERE uuid = ? LIMIT 1"), {*folderUuid});
    if (folder && !access.sees(*folder))
        refuseMedia(operation, QStringLiteral("the folder is not shared with you."));
}

QString ensureMediaStore(const QString& folder)
{
    if (!platform::makePrivatePath(folder))
        throw MediaCopyError(QStringLiteral("Cannot create the media folder %1.").arg(folder));
    return folder;
}

}  // namespace

QString MediaRepository::defaultStoreFolder()
{
    return QDir(platform::applicationSupportDirectory()).filePath(QStringLiteral("media"));
}

MediaRepository::MediaRepository(AppDatabase& database, QString storeFolder, platform::Clock clock)
    : database_(database),
      storeFolder_(std::move(storeFolder)),
      clock_(std::move(clock))
{}

QString MediaRepository::store() const
{
    return ensureMediaStore(storeFolder_);
}

QFuture<std::vector<MediaFolder>> MediaRepository::folders(const std::optional<QString>& parentUuid,
                                                           const Actor& viewer) const
{
    return database_.run([parentUuid, viewer](SqlConnection& c) {
        SqlParams params;
        const QString place = mediaPlaceCondition(parentUuid, QStringLiteral("parent_uuid"), params);
        const QString seen = MediaAccess::of(c, viewer).folderCondition(params);
        return c.selectRows<MediaFolder>(
            QStringLiteral("SELECT * FROM media_folders WHERE deleted_at IS NULL AND %1 AND %2 ORDER BY name, id")
                .arg(place, seen),
            params);
    });
}

QFuture<std::vector<MediaFolder>> MediaRepository::breadcrumb(const std::optional<QString>& folderUuid) const
{
    return database_.run([folderUuid](SqlConnection& c) {
        std::vector<MediaFolder> chain;
        QSet<QString> seen;
        std::optional<QString> next = folderUuid;
        while (next && !seen.contains(*next)) {
            seen.insert(*next);
            std::optional<MediaFolder> folder =
                c.selectRow<MediaFolder>(QStringLiteral("SELECT * FROM media_folders WHERE uuid = ?"), {*next});
            if (!folder)
                break;
            next = folder->parentUuid;
            chain.push_back(std::move(*folder));
        }
        std::reverse(chain.begin(), chain.end());
        return chain;
    });
}

QFuture<MediaFolder> MediaRepository::createFolder(const QString& name, const std::optional<QString>& parentUuid,
                                                   const Actor& actor) const
{
    return database_.run([name, parentUuid, actor, now = clock_()](SqlConnection& c) {
        const QString operation = QStringLiteral("Creating a folder");
        requirePlace(c, requireMedia(c, actor, operation), parentUuid, operation);
        Transaction transaction(c);
        auto row = MediaFoldersCompanion::insert(platform::newUuid(), name);
        row.parentUuid = parentUuid;
        row.createdBy = actor.uuid;
        row.createdAt = now;
        row.updatedAt = now;
        const qint64 id = c.insert(row);
        MediaFolder folder =
            *c.selectRow<MediaFolder>(QStringLiteral("SELECT * FROM media_folders WHERE id = ?"), {id});
        AuditWriter::write(c, {QStringLiteral("create"), kMediaFolderEntity, folder.uuid,
                               QStringLiteral("New folder: %1").arg(name), actor});
        transaction.commit();
        return folder;
    });
}

QFuture<void> MediaRepository::renameFolder(const MediaFolder& folder, const QString& name, const Actor& actor) const
{
    return database_.run([folder, name, actor, now = clock_()](SqlConnection& c) {
        const MediaFolder stored = requireFolderChange(c, actor, folder, QStringLiteral("Renaming a folder"));
        Transaction transaction(c);
        c.update(MediaFoldersCompanion{.name = name, .updatedAt = now, .syncStatus = kMediaPending}, kMediaById,
                 {folder.id});
        AuditWriter::write(
            c,
            {QStringLiteral("rename"), kMediaFolderEntity, stored.uuid,
             QStringLiteral("Renamed folder %1 to %2").arg(AuditWriter::quoted(stored.name), AuditWriter::quoted(name)),
             actor});
        transaction.commit();
    });
}

QFuture<void> MediaRepository::toggleShareAll(const MediaFolder& folder, const Actor& actor) const
{
    return database_.run([folder, actor, shared = !folder.sharedAll, now = clock_()](SqlConnection& c) {
        const MediaFolder stored = requireFolderChange(c, actor, folder, QStringLiteral("Sharing a folder"));
        Transaction transaction(c);
        c.update(MediaFoldersCompanion{.sharedAll = shared, .updatedAt = now, .syncStatus = kMediaPending}, kMediaById,
                 {folder.id});
        AuditWriter::write(c, {shared ? QStringLiteral("share") : QStringLiteral("unshare"), kMediaFolderEntity,
                               stored.uuid,
                               (shared ? QStringLiteral("Shared folder with everyone: %1")
                                       : QStringLiteral("Removed folder from shared: %1"))
                                   .arg(stored.name),
                               actor});
        transaction.commit();
    });
}

QFuture<void> MediaRepository::softDeleteFolder(const MediaFolder& folder, const Actor& actor) const
{
    return database_.run([folder, actor, now = clock_()](SqlConnection& c) {
        requireFolderChange(c, actor, folder, QStringLiteral("Deleting a folder"));
        const std::optional<QDateTime> deleted(now);
        Transaction transaction(c);
        c.update(MediaFoldersCompanion{.updatedAt = now, .deletedAt = deleted, .syncStatus = kMediaPending}, kMediaById,
                 {folder.id});
        c.update(MediaFilesCompanion{.updatedAt = now, .deletedAt = deleted, .syncStatus = kMediaPending},
                 QStringLiteral("folder_uuid = ? AND deleted_at IS NULL"), {folder.uuid});
        AuditWriter::write(c, {QStringLiteral("delete"), kMediaFolderEntity, folder.uuid,
                               QStringLiteral("Moved folder to trash: %1").arg(folder.name), actor});
        transaction.commit();
    });
}

QFuture<void> MediaRepository::restoreFolder(const MediaFolder& folder, const Actor& actor) const
{
    return database_.run([folder, actor, now = clock_()](SqlConnection& c) {
        const MediaFolder stored = requireFolderChange(c, actor, folder, QStringLiteral("Restoring a folder"));
        Transaction transaction(c);
        c.update(MediaFoldersCompanion{.updatedAt = now,
                                       .deletedAt = std::optional<QDateTime>(),
                                       .syncStatus = kMediaPending},
                 kMediaById, {folder.id});
        AuditWriter::write(c, {QStringLiteral("restore"), kMediaFolderEntity, stored.uuid,
                               QStringLiteral("Restored folder: %1").arg(stored.name), actor});
        transaction.commit();
    });
}

QFuture<std::vector<MediaFolder>> MediaRepository::trashedFolders(const Actor& viewer) const
{
    return database_.run([viewer](SqlConnection& c) {
        SqlParams params;
        const QString seen = MediaAccess::of(c, viewer).folderCondition(params);
        return c.selectRows<MediaFolder>(
            QStringLiteral("SELECT * FROM media_folders WHERE deleted_at IS NOT NULL AND %1 ORDER BY id").arg(seen),
            params);
    });
}

QFuture<std::vector<MediaFolder>> MediaRepository::destinationFolders(const Actor& viewer) const
{
    return database_.run([viewer](SqlConnection& c) {
        SqlParams params;
        const QString seen = MediaAccess::of(c, viewer).folderCondition(params);
        const std::vector<MediaFolder> live = c.selectRows<MediaFolder>(
            QStringLiteral("SELECT * FROM media_folders WHERE deleted_at IS NULL AND %1 ORDER BY name, id").arg(seen),
            params);
        // Children of each place in name order; the root's key is the null string.
        QHash<QString, std::vector<const MediaFolder*>> children;
        for (const MediaFolder& folder : live)
            children[folder.parentUuid.value_or(QString())].push_back(&folder);
        std::vector<MediaFolder> walk;
        QSet<QString> listed;
        std::vector<const MediaFolder*> stack;
        const auto pushChildren = [&](const QString& place) {
            const auto found = children.constFind(place);
            if (found == children.constEnd())
                return;
            for (auto it = found->rbegin(); it != found->rend(); ++it)
                stack.push_back(*it);
        };
        pushChildren(QString());
        while (!stack.empty()) {
            const MediaFolder* folder = stack.back();
            stack.pop_back();
            if (listed.contains(folder->uuid))
                continue;
            listed.insert(folder->uuid);
            walk.push_back(*folder);
            pushChildren(folder->uuid);
        }
        return walk;
    });
}

QFuture<std::vector<MediaFile>> MediaRepository::files(const std::optional<QString>& folderUuid,
                                                       const MediaListing& listing, const Actor& viewer) const
{
    return database_.run([folderUuid, listing, viewer](SqlConnection& c) {
        SqlParams params;
        QString sql = QStringLiteral("WHERE deleted_at IS NULL AND ");
        sql += listing.favoritesOnly ? QStringLiteral("is_favorite = 1")
                                     : mediaPlaceCondition(folderUuid, QStringLiteral("folder_uuid"), params);
        sql += QStringLiteral(" AND ") + MediaAccess::of(c, viewer).fileCondition(params);
        const QString search = listing.search.trimmed();
        if (!search.isEmpty()) {
            sql += QStringLiteral(" AND name LIKE ?");
            params.push_back(mediaNamePattern(search));
        }
        MediaFileRows rows(listing.filter);
        c.scanRows(MediaFileRows::kSelect + sql, params, [&rows](const RowView& row) { rows.add(row); });
        return rows.sorted(listing.sort);
    });
}

QFuture<MediaStats> MediaRepository::stats(const std::optional<QString>& folderUuid, const Actor& viewer) const
{
    return database_.run([folderUuid, viewer](SqlConnection& c) {
        const MediaAccess access = MediaAccess::of(c, viewer);
        SqlParams folderParams;
        QString folderPlace = mediaPlaceCondition(folderUuid, QStringLiteral("parent_uuid"), folderParams);
        folderPlace += QStringLiteral(" AND ") + access.folderCondition(folderParams);
        SqlParams fileParams;
        QString filePlace = mediaPlaceCondition(folderUuid, QStringLiteral("folder_uuid"), fileParams);
        filePlace += QStringLiteral(" AND ") + access.fileCondition(fileParams);
        MediaStats stats;
        stats.folders = *c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM media_folders "
                                                      "WHERE deleted_at IS NULL AND %1")
                                           .arg(folderPlace),
                                       folderParams)
                             ->integer(u"n");
        const ResultRow files = *c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(size), 0) AS bytes "
                                                              "FROM media_files WHERE deleted_at IS NULL AND %1")
                                                   .arg(filePlace),
                                               fileParams);
        stats.files = *files.integer(u"n");
        stats.bytes = *files.integer(u"bytes");
        return stats;
    });
}

QFuture<UploadResult> MediaRepository::upload(const QStringList& paths, const std::optional<QString>& folderUuid,
                                              const Actor& actor) const
{
    AppDatabase* database = &database_;
    const QString storeFolder = storeFolder_;
    const QDateTime now = clock_();
    return runMediaWork<UploadResult>([database, storeFolder, paths, folderUuid, actor,
                                       now](QPromise<UploadResult>& promise) {
        // Before any copy: a refused upload leaves neither a row nor a file.
        database->runAndWait([&actor, &folderUuid](SqlConnection& c) {
            const QString operation = QStringLiteral("Uploading files");
            requirePlace(c, requireMedia(c, actor, operation), folderUuid, operation);
        });
        const QDir store(ensureMediaStore(storeFolder));
        promise.setProgressRange(0, int(paths.size()));
        UploadResult result;
        MediaUploadBatch batch(*database);
        for (const QString& path : paths) {
            const QFileInfo picked(path);
            const QString extension = media_types::extensionOf(path);
            if (!picked.isFile() || picked.size() > media_types::kMaxUploadBytes ||
                !media_types::isAllowed(extension)) {
                ++result.skipped;
            } else {
                const QString uuid = platform::newUuid();
                const QString stored = stored_name::make(uuid, extension);
                const QString target = store.filePath(stored);
                // QFile::copy writes through a temporary file: a failed copy leaves nothing.
                if (!QFile::copy(path, target)) {
                    batch.flush();
                    throw MediaCopyError(QStringLiteral("Cannot copy %1 into the media folder.").arg(path));
                }
                auto row = MediaFilesCompanion::insert(uuid, picked.fileName(), picked.fileName(), stored);
                row.folderUuid = folderUuid;
                row.extension = std::optional<QString>(extension);
                row.size = picked.size();
                row.createdBy = actor.uuid;
                row.createdAt = now;
                row.updatedAt = now;
                batch.add(std::move(row), target);
                ++result.uploaded;
            }
            batch.flushWhenDue();
            promise.setProgressValue(result.skipped + result.uploaded);
        }
        batch.flush();
        database->runAndWait([&result, &actor](SqlConnection& c) {
            AuditWriter::write(
                c,
                {QStringLiteral("upload"), kMediaFileEntity, std::nullopt,
                 QStringLiteral("Uploaded %1 file(s), %2 skipped.").arg(result.uploaded).arg(result.skipped), actor});
        });
        return result;
    });
}

QFuture<void> MediaRepository::renameFile(const MediaFile& file, const QString& name, const Actor& actor) const
{
    return database_.run([file, name, actor, now = clock_()](SqlConnection& c) {
        const MediaFile stored = requireFileChange(c, actor, file, QStringLiteral("Renaming a file"));
        Transaction transaction(c);
        c.update(MediaFilesCompanion{.name = name, .updatedAt = now, .syncStatus = kMediaPending}, kMediaById,
                 {file.id});
        AuditWriter::write(
            c,
            {QStringLiteral("rename"), kMediaFileEntity, stored.uuid,
             QStringLiteral("Renamed file %1 to %2").arg(AuditWriter::quoted(stored.name), AuditWriter::quoted(name)),
             actor});
        transaction.commit();
    });
}

QFuture<void> MediaRepository::moveFile(const MediaFile& file, const std::optional<QString>& folderUuid,
                                        const Actor& actor) const
{
    return database_.run([file, folderUuid, actor, now = clock_()](SqlConnection& c) {
        const QString operation = QStringLiteral("Moving a file");
        const MediaFile stored = requireFileChange(c, actor, file, operation);
        requirePlace(c, requireMedia(c, actor, operation), folderUuid, operation);
        Transaction transaction(c);
        c.update(MediaFilesCompanion{.folderUuid = folderUuid, .updatedAt = now, .syncStatus = kMediaPending},
                 kMediaById, {file.id});
        AuditWriter::write(c, {QStringLiteral("move"), kMediaFileEntity, stored.uuid,
                               QStringLiteral("Moved file: %1").arg(stored.name), actor});
        transaction.commit();
    });
}

QFuture<void> MediaRepository::toggleFavorite(const MediaFile& file, const Actor& actor) const
{
    return database_.run([file, actor, favorite = !file.isFavorite, now = clock_()](SqlConnection& c) {
        const MediaFile stored = requireFileChange(c, actor, file, QStringLiteral("Marking a favourite"));
        Transaction transaction(c);
        c.update(MediaFilesCompanion{.isFavorite = favorite, .updatedAt = now, .syncStatus = kMediaPending}, kMediaById,
                 {file.id});
        AuditWriter::write(
            c, {favorite ? QStringLiteral("favorite") : QStringLiteral("unfavorite"), kMediaFileEntity, stored.uuid,
                (favorite ? QStringLiteral("Marked as favourite: %1") : QStringLiteral("Removed from favourites: %1"))
                    .arg(stored.name),
                actor});
        transaction.commit();
    });
}

QFuture<void> MediaRepository::softDeleteFile(const MediaFile& file, const Actor& actor) const
{
    return database_.run([file, actor, now = clock_()](SqlConnection& c) {
        requireFileChange(c, actor, file, QStringLiteral("Deleting a file"));
        Transaction transaction(c);
        c.update(MediaFilesCompanion{.updatedAt = now,
                                     .deletedAt = std::optional<QDateTime>(now),
                                     .syncStatus = kMediaPending},
                 kMediaById, {file.id});
        AuditWriter::write(c, {QStringLiteral("delete"), kMediaFileEntity, file.uuid,
                               QStringLiteral("Moved file to trash: %1").arg(file.name), actor});
        transaction.commit();
    });
}

QFuture<void> MediaRepository::restoreFile(const MediaFile& file, const Actor& actor) const
{
    return database_.run([file, actor, now = clock_()](SqlConnection& c) {
        const MediaFile stored = requireFileChange(c, actor, file, QStringLiteral("Restoring a file"));
        Transaction transaction(c);
        c.update(
            MediaFilesCompanion{.updatedAt = now, .deletedAt = std::optional<QDateTime>(), .syncStatus = kMediaPending},
            kMediaById, {file.id});
        AuditWriter::write(c, {QStringLiteral("restore"), kMediaFileEntity, stored.uuid,
                               QStringLiteral("Restored file: %1").arg(stored.name), actor});
        transaction.commit();
    });
}

QFuture<MediaRemoval> MediaRepository::forceDeleteFile(const MediaFile& file, const Actor& actor) const
{
    return database_.run([file, actor, copy = absolutePath(file)](SqlConnection& c) {
        const QString operation = QStringLiteral("Deleting a file for good");
        const MediaAccess access = requireMedia(c, actor, operation);
        if (!access.removesForGood(storedFile(c, file)))
            refuseMedia(operation, QStringLiteral("only whoever uploaded the file, or an administrator, deletes it."));
        Transaction transaction(c);
        c.execute(QStringLiteral("DELETE FROM media_files WHERE id = ?"), {file.id});
        AuditWriter::write(c, {QStringLiteral("force_delete"), kMediaFileEntity, file.uuid,
                               QStringLiteral("Permanently deleted: %1").arg(file.name), actor});
        MediaRemoval removal = MediaRemoval::NoCopy;
        // Last before the commit: a copy that cannot be removed keeps the row as well.
        if (copy && QFileInfo::exists(*copy)) {
            if (!QFile::remove(*copy))
                throw MediaCopyError(QStringLiteral("Cannot delete the stored copy of %1.").arg(file.name));
            removal = MediaRemoval::CopyRemoved;
        }
        transaction.commit();
        return removal;
    });
}

QFuture<std::vector<MediaFile>> MediaRepository::trashedFiles(const Actor& viewer) const
{
    return database_.run([viewer](SqlConnection& c) {
        SqlParams params;
        const QString seen = MediaAccess::of(c, viewer).fileCondition(params);
        MediaFileRows rows(MediaFilter::All);
        c.scanRows(MediaFileRows::kSelect + QStringLiteral("WHERE deleted_at IS NOT NULL AND %1 ORDER BY id").arg(seen),
                   params, [&rows](const RowView& row) { rows.add(row); });
        return rows.inOrder();
    });
}

std::optional<QString> MediaRepository::absolutePath(const MediaFile& file) const
{
    if (!stored_name::namesCopyOf(file.storedName, file.uuid))
        return std::nullopt;
    return QDir(storeFolder_).filePath(file.storedName);
}

QFuture<void> MediaRepository::exportFile(const MediaFile& file, const QString& destination, const Actor& actor) const
{
    AppDatabase* database = &database_;
    return runMediaWork<void>([database, file, destination, actor, copy = absolutePath(file)](QPromise<void>&) {
        database->runAndWait([&file, &actor](SqlConnection& c) {
            requireFileChange(c, actor, file, QStringLiteral("Exporting a file"));
        });
        if (!copy || !QFileInfo(*copy).isFile())
            throw MediaCopyError(
                QStringLiteral("The stored copy of %1 is missing on this PC; nothing was exported.").arg(file.name));
        copyMediaBytes(*copy, destination);
        database->runAndWait([&file, &actor](SqlConnection& c) {
            AuditWriter::write(c, {QStringLiteral("export"), kMediaFileEntity, file.uuid,
                                   QStringLiteral("Exported file: %1").arg(file.name), actor});
        });
    });
}

MediaOpening MediaRepository::open(const MediaFile& file, platform::FileOpener& opener) const
{
    const std::optional<QString> copy = absolutePath(file);
    if (!copy || !QFileInfo(*copy).isFile())
        return MediaOpening::Missing;
    return opener.openWithDefaultApp(*copy) ? MediaOpening::Opened : MediaOpening::NotOpened;
}

}  // namespace virav
