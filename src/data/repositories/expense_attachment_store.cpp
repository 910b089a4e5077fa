/*
 * Copies files chosen for an expense into a private folder under uuid-based names and reports each
 * copy's original and stored name. copyFiles creates the folder through ensureFolder only once it
 * meets an existing file, and it removes its own copies when any copy fails.
 */
#include "data/repositories/expense_attachment_store.h"

#include "core/platform/app_paths.h"
#include "core/platform/private_files.h"
#include "core/platform/uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace virav {

ExpenseAttachmentStore ExpenseAttachmentStore::standard()
{
    return ExpenseAttachmentStore(
        QDir(platform::applicationSupportDirectory()).filePath(QStringLiteral("expense_attachments")));
}

QString ExpenseAttachmentStore::ensureFolder() const
{
    if (!platform::makePrivatePath(folder_))
        throw std::runtime_error(QStringLiteral("Cannot create the attachment folder %1.").arg(folder_).toStdString());
    return folder_;
}

ExpenseAttachments ExpenseAttachmentStore::copyFiles(const QStringList& paths) const
{
    ExpenseAttachments copied;
    QStringList made;
    try {
        for (const QString& path : paths) {
            const QFileInfo source(path);
            if (!source.isFile())
                continue;
            // The folder is made per existing file, so an empty list, or one naming no existing
            // file, creates no folder.
            const QDir folder(ensureFolder());
            const QString storedName = ExpenseAttachmentsJson::storedNameFor(path, platform::newUuid());
            const QString target = folder.filePath(storedName);
            // QFile::copy refuses to overwrite an existing file, so anything already at the target
            // name is removed first.
            QFile::remove(target);
            QFile file(path);
            if (!file.copy(target)) {
                throw std::runtime_error(
                    QStringLiteral("Cannot copy %1: %2").arg(source.fileName(), file.errorString()).toStdString());
            }
            // A target is recorded only after a successful copy, so the cleanup removes exactly
            // the files this call created.
            made << target;
            copied.push_back({source.fileName(), storedName});
        }
    } catch (...) {
        // Nothing of this call is listed anywhere, so its copies would only be litter.
        for (const QString& target : made)
            QFile::remove(target);
        throw;
    }
    return copied;
}

}  // namespace virav
