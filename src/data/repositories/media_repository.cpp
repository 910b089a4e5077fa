/*
 * Keeps the media library: folder and file rows in the database, and each file's bytes as a copy
 * in a store folder named after the file's uuid. Reads and single-row edits run as lambdas on the
 * database through database_.run. Edits of existing rows first check the actor's Media section
 * permission and reload the row by id. They then update it in a transaction, mark it pending sync
 * and write an audit entry before the commit. Upload and export run on the QtConcurrent pool
 * through runMediaWork. There they copy bytes and make blocking runAndWait calls for each database
 * step. Times are taken from clock_ when a method is called, not when its work runs.
 */
#include "data/repositories/media_repository.h"

#include "core/media/media_file_types.h"
#include "core/media/stored_name.h"
#include "core/platform/app_paths.h"
#include "core/platform/file_opener.h"
#include "core/platform/private_files.h"
#include "core/platform/uuid.h"
#include "core/state/hand_over.h"
#include "data/database/app_database.h"
#include "data/repositories/actor_permissions.h"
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
    // No escaping is done, so the text is matched anywhere in the name: "inv" becomes "%inv%".
    return QLatin1Char('%') + text + QLatin1Char('%');
}

QString mediaPlaceCondition(const std::optional<QString>& uuid, const QString& column, SqlParams& params)
{
    // A missing uuid stands for the library's root. A bound NULL with "=" would match no row,
    // hence IS NULL with no parameter.
    if (!uuid)
        return column + QStringLiteral(" IS NULL");
    params.push_back(*uuid);
    return column + QStringLiteral(" = ?");
}

// Copies source to target through a temporary file in the target's folder, so a failed copy
// leaves neither a half-written target nor the temporary behind.
void copyMediaBytes(const QString& source, const QString& target)
{
    // Each failure throws MediaCopyError naming the path and Qt's error text, so the caller learns
    // which side failed.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw MediaCopyError(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw MediaCopyError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    // One 1 MiB buffer is reused for every chunk, so large files are copied without being held in
    // memory.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0)
            throw MediaCopyError(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
        // A read of 0 bytes means the end of the source.
        if (read == 0)
            break;
        if (out.write(buffer.constData(), read) != read)
            throw MediaCopyError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    }
    // A throw before commit leaves the QSaveFile uncommitted, and its destructor discards the
    // temporary, so the target is only replaced here.
    if (!out.commit())
        throw MediaCopyError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
}

// The work gets the QPromise, so a long job can report progress through it; the returned future
// carries the result or the thrown exception.
template <class Result, class Work>
QFuture<Result> runMediaWork(Work work)
{
    // Through a promise, so the error reaches the caller as itself rather than wrapped.
    return QtConcurrent::run([work = std::move(work)](QPromise<Result>& promise) mutable {
        try {
            // A void job only runs, since there is no result to add.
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
    // The age timer starts at construction, so the first time-based flush comes about 250 ms after
    // the batch is made.
    explicit MediaUploadBatch(AppDatabase& database) : database_(database) { age_.start(); }
    MediaUploadBatch(const MediaUploadBatch&) = delete;
    MediaUploadBatch& operator=(const MediaUploadBatch&) = delete;

    void add(MediaFilesCompanion row, const QString& copy)
    {
        // rows_ and copies_ stay index-aligned: the copy at index i belongs to row i, which flush
        // relies on when removing copies.
        rows_.push_back(std::move(row));
        copies_ << copy;
    }

    void flushWhenDue()
    {
        // Flushes at 100 rows, or once 250 ms have passed since the last flush with any row
        // waiting. Large, slow copies thus still get their rows written about every quarter
        // second.
        if (rows_.size() >= 100 || (!rows_.empty() && age_.elapsed() >= 250))
            flush();
    }

    void flush()
    {
        // The timer restarts even on an empty flush, so the 250 ms always count from the last
        // call.
        age_.restart();
        if (rows_.empty())
            return;
        std::vector<MediaFilesCompanion> rows;
        // The pending rows and copies are swapped out first, so after a throw the batch is empty
        // and a later flush does not retry them.
        rows.swap(rows_);
        QStringList copies;
        copies.swap(copies_);
        std::pair<qsizetype, std::exception_ptr> outcome;
        try {
            // Rows are inserted in order until the first failure, whose exception is kept instead
            // of thrown, so the earlier inserts are still committed.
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
            // The database call itself failed (for example the commit), so no row of this batch is
            // counted as written and every copy of the batch is removed.
            for (const QString& copy : copies)
                QFile::remove(copy);
            throw;
        }
        const auto [written, error] = outcome;
        if (!error)
            return;
        // Example: 10 rows where the fourth insert fails gives written 3. Copies 3..9 are removed
        // and rows 0..2 stay committed with their copies.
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

// The library's writes follow the Media Library section, and nothing else: the library is shared.
void requireMedia(SqlConnection& c, const Actor& actor, const QString& operation)
{
    ActorPermissions::requireSection(c, actor, Section::Media, operation);
}

// The folder row the record names (by its id), as stored now.
MediaFolder storedFolder(SqlConnection& c, const MediaFolder& folder, const QString& operation)
{
    // The row is looked up by id whatever its deleted_at, so restore works on trashed folders.
    std::optional<MediaFolder> stored =
        c.selectRow<MediaFolder>(QStringLiteral("SELECT * FROM media_folders WHERE id = ?"), {folder.id});
    if (!stored)
        throw MediaGoneError(QStringLiteral("%1 did nothing: the folder is no longer in the library.").arg(operation));
    return std::move(*stored);
}

std::optional<MediaFile> storedFileRow(SqlConnection& c, qint64 id)
{
    // The All filter keeps the row whatever its extension, and the id query matches at most one
    // row.
    MediaFileRows rows(MediaFilter::All);
    c.scanRows(MediaFileRows::kSelect + QStringLiteral("WHERE id = ?"), {id},
               [&rows](const RowView& row) { rows.add(row); });
    std::vector<MediaFile> found = rows.inOrder();
    return found.empty() ? std::nullopt : std::optional<MediaFile>(std::move(found.front()));
}

// The file row the record names (by its id), as stored now.
MediaFile storedFile(SqlConnection& c, const MediaFile& file, const QString& operation)
{
    std::optional<MediaFile> stored = storedFileRow(c, file.id);
    if (!stored)
        throw MediaGoneError(QStringLiteral("%1 did nothing: the file is no longer in the library.").arg(operation));
    return std::move(*stored);
}

// The user may work in the library; gives the folder as stored.
MediaFolder requireFolderChange(SqlConnection& c, const Actor& actor, const MediaFolder& given,
                                const QString& operation)
{
    requireMedia(c, actor, operation);
    return storedFolder(c, given, operation);
}

// The user may work in the library; gives the file as stored.
MediaFile requireFileChange(SqlConnection& c, const Actor& actor, const MediaFile& given, const QString& operation)
{
    requireMedia(c, actor, operation);
    return storedFile(c, given, operation);
}

// The path of the copy a row names in the store folder, or none when the row's stored name is not
// the one the store writes for that row.
std::optional<QString> mediaCopyPath(const QString& storeFolder, const MediaFile& row)
{
    // A stored name that is not the one the store writes for this uuid gives no path, so callers
    // neither open, copy nor delete it.
    if (!stored_name::namesCopyOf(row.storedName, row.uuid))
        return std::nullopt;
    return QDir(storeFolder).filePath(row.storedName);
}

QString ensureMediaStore(const QString& folder)
{
    // Throws MediaCopyError when makePrivatePath reports failure; otherwise returns the folder
    // unchanged, so it can be used inline.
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
    // Creates the folder on every call, so a folder removed while the application runs is made
    // again.
    return ensureMediaStore(storeFolder_);
}

QFuture<std::vector<MediaFolder>> MediaRepository::folders(const std::optional<QString>& parentUuid) const
{
    return database_.run([parentUuid](SqlConnection& c) {
        SqlParams params;
        // Lists only live folders directly under the place, by name and then id.
        const QString place = mediaPlaceCondition(parentUuid, QStringLiteral("parent_uuid"), params);
        return c.selectRows<MediaFolder>(
            QStringLiteral("SELECT * FROM media_folders WHERE deleted_at IS NULL AND %1 ORDER BY name, id").arg(place),
            params);
    });
}

QFuture<std::vector<MediaFolder>> MediaRepository::breadcrumb(const std::optional<QString>& folderUuid) const
{
    // Walks parent links upward from the folder, then reverses so the root-most folder comes
    // first: C inside B inside A gives A, B, C. Trashed folders are included. A parent that is not
    // found ends the chain. The seen set stops the walk if the links form a loop.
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
        requireMedia(c, actor, QStringLiteral("Creating a folder"));
        Transaction transaction(c);
        // A fresh uuid is generated here; the database assigns the id.
        auto row = MediaFoldersCompanion::insert(platform::newUuid(), name);
        row.parentUuid = parentUuid;
        // An actor with no uuid leaves created_by null, so the folder belongs to no one.
        row.createdBy = actor.uuid;
        row.createdAt = now;
        row.updatedAt = now;
        const qint64 id = c.insert(row);
        // The row is read back in the same transaction to return what the database stored,
        // including columns not set here.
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
                 {stored.id});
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
    // The new state is the opposite of the caller's copy of the folder, not of the stored row, so
    // two calls with the same stale copy set the same value.
    return database_.run([folder, actor, shared = !folder.sharedAll, now = clock_()](SqlConnection& c) {
        const MediaFolder stored = requireFolderChange(c, actor, folder, QStringLiteral("Sharing a folder"));
        Transaction transaction(c);
        c.update(MediaFoldersCompanion{.sharedAll = shared, .updatedAt = now, .syncStatus = kMediaPending}, kMediaById,
                 {stored.id});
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
        const MediaFolder stored = requireFolderChange(c, actor, folder, QStringLiteral("Deleting a folder"));
        // One time serves as the deletion mark for the folder and its files.
        const std::optional<QDateTime> deleted(now);
        Transaction transaction(c);
        c.update(MediaFoldersCompanion{.updatedAt = now, .deletedAt = deleted, .syncStatus = kMediaPending}, kMediaById,
                 {stored.id});
        // Only live files directly in this folder are trashed with it; subfolders and their files
        // keep their state.
        c.update(MediaFilesCompanion{.updatedAt = now, .deletedAt = deleted, .syncStatus = kMediaPending},
                 QStringLiteral("folder_uuid = ? AND deleted_at IS NULL"), {stored.uuid});
        AuditWriter::write(c, {QStringLiteral("delete"), kMediaFolderEntity, stored.uuid,
                               QStringLiteral("Moved folder to trash: %1").arg(stored.name), actor});
        transaction.commit();
    });
}

QFuture<void> MediaRepository::restoreFolder(const MediaFolder& folder, const Actor& actor) const
{
    return database_.run([folder, actor, now = clock_()](SqlConnection& c) {
        const MediaFolder stored = requireFolderChange(c, actor, folder, QStringLiteral("Restoring a folder"));
        Transaction transaction(c);
        // Only the folder row is restored; the files trashed with it keep their deleted_at.
        c.update(MediaFoldersCompanion{.updatedAt = now,
                                       .deletedAt = std::optional<QDateTime>(),
                                       .syncStatus = kMediaPending},
                 kMediaById, {stored.id});
        AuditWriter::write(c, {QStringLiteral("restore"), kMediaFolderEntity, stored.uuid,
                               QStringLiteral("Restored folder: %1").arg(stored.name), actor});
        transaction.commit();
    });
}

QFuture<std::vector<MediaFolder>> MediaRepository::trashedFolders() const
{
    return database_.run([](SqlConnection& c) {
        // Trashed folders of every place, oldest id first.
        return c.selectRows<MediaFolder>(
            QStringLiteral("SELECT * FROM media_folders WHERE deleted_at IS NOT NULL ORDER BY id"));
    });
}

QFuture<std::vector<MediaFolder>> MediaRepository::destinationFolders() const
{
    return database_.run([](SqlConnection& c) {
        // The name order of this query carries into each children list, so siblings come out in
        // name order.
        const std::vector<MediaFolder> live = c.selectRows<MediaFolder>(
            QStringLiteral("SELECT * FROM media_folders WHERE deleted_at IS NULL ORDER BY name, id"));
        // Children of each place in name order; the root's key is the null string.
        QHash<QString, std::vector<const MediaFolder*>> children;
        // Pointers point into live, which stays alive for the whole walk.
        for (const MediaFolder& folder : live)
            children[folder.parentUuid.value_or(QString())].push_back(&folder);
        std::vector<MediaFolder> walk;
        QSet<QString> listed;
        std::vector<const MediaFolder*> stack;
        const auto pushChildren = [&](const QString& place) {
            const auto found = children.constFind(place);
            if (found == children.constEnd())
                return;
            // Children are pushed in reverse, so the first by name is popped and listed first,
            // giving a depth-first walk in name order.
            for (auto it = found->rbegin(); it != found->rend(); ++it)
                stack.push_back(*it);
        };
        // The walk starts at the root, so a live folder whose parent is trashed or missing is
        // never reached and not listed.
        pushChildren(QString());
        while (!stack.empty()) {
            const MediaFolder* folder = stack.back();
            stack.pop_back();
            // A folder reached twice is listed once, which also ends a loop in the parent links.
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
                                                       const MediaListing& listing) const
{
    return database_.run([folderUuid, listing](SqlConnection& c) {
        SqlParams params;
        QString sql = QStringLiteral("WHERE deleted_at IS NULL AND ");
        // Favourites are listed from the whole library, and the folder is then ignored.
        sql += listing.favoritesOnly ? QStringLiteral("is_favorite = 1")
                                     : mediaPlaceCondition(folderUuid, QStringLiteral("folder_uuid"), params);
        // A blank search after trimming adds no condition.
        const QString search = listing.search.trimmed();
        if (!search.isEmpty()) {
            sql += QStringLiteral(" AND name LIKE ?");
            params.push_back(mediaNamePattern(search));
        }
        MediaFileRows rows(listing.filter);
        // No ORDER BY is sent; MediaFileRows applies the filter while reading and sorts the rows
        // afterwards.
        c.scanRows(MediaFileRows::kSelect + sql, params, [&rows](const RowView& row) { rows.add(row); });
        return rows.sorted(listing.sort);
    });
}

QFuture<MediaStats> MediaRepository::stats(const std::optional<QString>& folderUuid) const
{
    return database_.run([folderUuid](SqlConnection& c) {
        SqlParams folderParams;
        const QString folderPlace = mediaPlaceCondition(folderUuid, QStringLiteral("parent_uuid"), folderParams);
        SqlParams fileParams;
        const QString filePlace = mediaPlaceCondition(folderUuid, QStringLiteral("folder_uuid"), fileParams);
        MediaStats stats;
        // Counts direct subfolders and direct files of the place, live ones only.
        stats.folders = *c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM media_folders "
                                                      "WHERE deleted_at IS NULL AND %1")
                                           .arg(folderPlace),
                                       folderParams)
                             ->integer(u"n");
        // COALESCE turns the NULL that SUM gives over no rows into 0, so an empty place reports 0
        // bytes.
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
    // The AppDatabase is reached through a raw pointer from a pool thread, so it must outlive the
    // returned future.
    AppDatabase* database = &database_;
    const QString storeFolder = storeFolder_;
    // One time for the whole upload: every row of it gets the same created and updated time.
    const QDateTime now = clock_();
    return runMediaWork<UploadResult>([database, storeFolder, paths, folderUuid, actor,
                                       now](QPromise<UploadResult>& promise) {
        // Before any copy: a refused upload leaves neither a row nor a file.
        database->runAndWait([&actor](SqlConnection& c) { requireMedia(c, actor, QStringLiteral("Uploading files")); });
        const QDir store(ensureMediaStore(storeFolder));
        // Progress counts each path once, whether it is uploaded or skipped.
        promise.setProgressRange(0, int(paths.size()));
        UploadResult result;
        MediaUploadBatch batch(*database);
        for (const QString& path : paths) {
            const QFileInfo picked(path);
            const QString extension = media_types::extensionOf(path);
            // A path that is not a regular file, exceeds kMaxUploadBytes or has an extension not
            // allowed is counted as skipped, not as an error.
            if (!picked.isFile() || picked.size() > media_types::kMaxUploadBytes ||
                !media_types::isAllowed(extension)) {
                ++result.skipped;
            } else {
                const QString uuid = platform::newUuid();
                // The stored name is made from a new uuid, so the copy never replaces an existing
                // one.
                const QString stored = stored_name::make(uuid, extension);
                const QString target = store.filePath(stored);
                // QFile::copy writes through a temporary file: a failed copy leaves nothing.
                if (!QFile::copy(path, target)) {
                    // Rows of earlier copies in the batch are written before the throw, so those
                    // copies keep their rows.
                    batch.flush();
                    throw MediaCopyError(QStringLiteral("Cannot copy %1 into the media folder.").arg(path));
                }
                // Both the name and the original name start as the picked file's name.
                auto row = MediaFilesCompanion::insert(uuid, picked.fileName(), picked.fileName(), stored);
                row.folderUuid = folderUuid;
                row.extension = std::optional<QString>(extension);
                row.size = picked.size();
                row.createdBy = actor.uuid;
                row.createdAt = now;
                row.updatedAt = now;
                // The row is only queued; it reaches the database at the next due flush.
                batch.add(std::move(row), target);
                ++result.uploaded;
            }
            batch.flushWhenDue();
            promise.setProgressValue(result.skipped + result.uploaded);
        }
        // Writes whatever is still queued after the last path.
        batch.flush();
        // One audit entry for the whole upload, with no entity uuid. It is written only when the
        // loop finishes, so a failed upload has none.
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
                 {stored.id});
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
        const MediaFile stored = requireFileChange(c, actor, file, QStringLiteral("Moving a file"));
        Transaction transaction(c);
        // The target folder is written as given; a missing uuid moves the file to the root.
        c.update(MediaFilesCompanion{.folderUuid = folderUuid, .updatedAt = now, .syncStatus = kMediaPending},
                 kMediaById, {stored.id});
        AuditWriter::write(c, {QStringLiteral("move"), kMediaFileEntity, stored.uuid,
                               QStringLiteral("Moved file: %1").arg(stored.name), actor});
        transaction.commit();
    });
}

QFuture<void> MediaRepository::toggleFavorite(const MediaFile& file, const Actor& actor) const
{
    // As with sharing, the new state is the opposite of the caller's copy of the file.
    return database_.run([file, actor, favorite = !file.isFavorite, now = clock_()](SqlConnection& c) {
        const MediaFile stored = requireFileChange(c, actor, file, QStringLiteral("Marking a favourite"));
        Transaction transaction(c);
        c.update(MediaFilesCompanion{.isFavorite = favorite, .updatedAt = now, .syncStatus = kMediaPending}, kMediaById,
                 {stored.id});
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
        const MediaFile stored = requireFileChange(c, actor, file, QStringLiteral("Deleting a file"));
        Transaction transaction(c);
        c.update(MediaFilesCompanion{.updatedAt = now,
                                     .deletedAt = std::optional<QDateTime>(now),
                                     .syncStatus = kMediaPending},
                 kMediaById, {stored.id});
        AuditWriter::write(c, {QStringLiteral("delete"), kMediaFileEntity, stored.uuid,
                               QStringLiteral("Moved file to trash: %1").arg(stored.name), actor});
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
            kMediaById, {stored.id});
        AuditWriter::write(c, {QStringLiteral("restore"), kMediaFileEntity, stored.uuid,
                               QStringLiteral("Restored file: %1").arg(stored.name), actor});
        transaction.commit();
    });
}

QFuture<MediaRemoval> MediaRepository::forceDeleteFile(const MediaFile& file, const Actor& actor) const
{
    return database_.run([file, actor, storeFolder = storeFolder_](SqlConnection& c) {
        const MediaFile stored = requireFileChange(c, actor, file, QStringLiteral("Deleting a file for good"));
        // The copy's path is taken from the stored row before that row is deleted.
        const std::optional<QString> copy = mediaCopyPath(storeFolder, stored);
        Transaction transaction(c);
        c.execute(QStringLiteral("DELETE FROM media_files WHERE id = ?"), {stored.id});
        AuditWriter::write(c, {QStringLiteral("force_delete"), kMediaFileEntity, stored.uuid,
                               QStringLiteral("Permanently deleted: %1").arg(stored.name), actor});
        MediaRemoval removal = MediaRemoval::NoCopy;
        // Last before the commit: a copy that cannot be removed keeps the row as well.
        if (copy && QFileInfo::exists(*copy)) {
            if (!QFile::remove(*copy))
                throw MediaCopyError(QStringLiteral("Cannot delete the stored copy of %1.").arg(stored.name));
            removal = MediaRemoval::CopyRemoved;
        }
        transaction.commit();
        return removal;
    });
}

QFuture<std::vector<MediaFile>> MediaRepository::trashedFiles() const
{
    return database_.run([](SqlConnection& c) {
        MediaFileRows rows(MediaFilter::All);
        // The SQL orders by id and inOrder keeps that order.
        c.scanRows(MediaFileRows::kSelect + QStringLiteral("WHERE deleted_at IS NOT NULL ORDER BY id"), {},
                   [&rows](const RowView& row) { rows.add(row); });
        return rows.inOrder();
    });
}

std::optional<QString> MediaRepository::absolutePath(const MediaFile& file) const
{
    // Only builds the path; it does not check that the copy exists.
    return mediaCopyPath(storeFolder_, file);
}

QFuture<void> MediaRepository::exportFile(const MediaFile& file, const QString& destination, const Actor& actor) const
{
    AppDatabase* database = &database_;
    return runMediaWork<void>([database, file, destination, actor, storeFolder = storeFolder_](QPromise<void>&) {
        // Permission and the stored row come from the database. The copy then runs on the pool
        // thread, so the database is not held during the byte copy.
        const MediaFile stored = database->runAndWait([&file, &actor](SqlConnection& c) {
            return requireFileChange(c, actor, file, QStringLiteral("Exporting a file"));
        });
        const std::optional<QString> copy = mediaCopyPath(storeFolder, stored);
        // A row with no usable stored name and a copy missing from disk give the same error.
        if (!copy || !QFileInfo(*copy).isFile())
            throw MediaCopyError(
                QStringLiteral("The stored copy of %1 is missing on this PC; nothing was exported.").arg(stored.name));
        // Writes only the destination chosen by the caller; the stored copy is read, not moved.
        copyMediaBytes(*copy, destination);
        // The export is audited only after the copy committed, so a failed export leaves no entry.
        database->runAndWait([&stored, &actor](SqlConnection& c) {
            AuditWriter::write(c, {QStringLiteral("export"), kMediaFileEntity, stored.uuid,
                                   QStringLiteral("Exported file: %1").arg(stored.name), actor});
        });
    });
}

QFuture<MediaOpening> MediaRepository::open(const MediaFile& file, const Actor& actor,
                                            std::shared_ptr<platform::FileOpener> opener) const
{
    // The copy is found on the database worker; the system's opener is called on the application's
    // thread, as the desktop services want.
    QFuture<std::optional<QString>> copy =
        database_.run([file, actor, storeFolder = storeFolder_](SqlConnection& c) -> std::optional<QString> {
            requireMedia(c, actor, QStringLiteral("Opening a file"));
            // A file no longer in the library gives no path here rather than MediaGoneError, and
            // the result is then Missing.
            const std::optional<MediaFile> stored = storedFileRow(c, file.id);
            return stored ? mediaCopyPath(storeFolder, *stored) : std::nullopt;
        });
    // handOver passes the path on to a step run on applicationReceiver().
    return handOver(std::move(copy))
        .then(applicationReceiver(), [opener = std::move(opener)](const std::optional<QString>& path) {
            // The file is checked again on the application's thread, just before opening.
            if (!path || !QFileInfo(*path).isFile())
                return MediaOpening::Missing;
            return opener->openWithDefaultApp(*path) ? MediaOpening::Opened : MediaOpening::NotOpened;
        });
}

}  // namespace virav
