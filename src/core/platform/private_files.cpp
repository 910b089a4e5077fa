/*
 * Creates folders and files that only their owner can use, and strips the group's and others'
 * permissions from existing files. It does this by handing Qt's permission flags to mkdir, to a
 * new-only file open and to setPermissions.
 */
#include "core/platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace virav::platform {
namespace {

constexpr QFile::Permissions kPrivateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;

}  // namespace

bool makePrivatePath(const QString& path)
{
    // The missing folders, from the innermost out; then made from the outermost in.
    QStringList missing;
    for (QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath()); !QFileInfo(folder).exists();) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).path();
        // At the filesystem root the parent equals the folder itself, which ends the walk.
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const QString& folder : missing) {
        // A failed mkdir still passes when the folder exists anyway, as when it appeared in the
        // meantime.
        if (!QDir().mkdir(folder, kPrivateFolder) && !QFileInfo(folder).isDir())
            return false;
    }
    return QFileInfo(path).isDir();
}

bool createPrivateFile(const QString& path)
{
    QFile file(path);
    // NewOnly makes the open fail on an existing file, so an existing file's permissions are never
    // loosened or replaced here.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFile);
}

bool makeFilePrivate(const QString& path)
{
    constexpr QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    constexpr QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions current = QFile::permissions(path);
    // Nothing is changed when the group and others hold no bit. Otherwise only the owner's bits
    // are kept, so 0644 becomes 0600.
    return (current & others) == 0 || QFile::setPermissions(path, current & owner);
}

}  // namespace virav::platform
