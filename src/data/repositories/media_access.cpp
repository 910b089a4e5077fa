/*
 * Decides, for one viewer, which media folders and files they see and may change. It gives the
 * rules both as SQL conditions for listings and as checks on single records. A viewer is built
 * from the actor's stored user row. An actor without a uuid, or a deleted or inactive user, gets a
 * default access with no uuid and no administrator flag, so only shared or unowned things pass.
 * The SQL uses IS and IS NOT, so a null creator or a null viewer compares to true or false instead
 * of NULL.
 */
#include "data/repositories/media_access.h"

#include "data/repositories/actor_permissions.h"

namespace virav {

MediaAccess MediaAccess::of(SqlConnection& connection, const Actor& actor)
{
    // No uuid means no user to look up; the default access has neither a uuid nor the
    // administrator flag.
    if (!actor.uuid)
        return {};
    const std::optional<User> stored =
        connection.selectRow<User>(QStringLiteral("SELECT * FROM users WHERE uuid = ? LIMIT 1"), {*actor.uuid});
    // A deleted or inactive user is treated like an actor naming nobody.
    if (!stored || stored->deletedAt || !stored->isActive)
        return {};
    return of(*stored);
}

MediaAccess MediaAccess::of(const User& user)
{
    MediaAccess access;
    access.userUuid_ = user.uuid;
    access.administrator_ = ActorPermissions::isAdministrator(user);
    return access;
}

QString MediaAccess::folderCondition(SqlParams& params) const
{
    if (administrator_)
        return QStringLiteral("1");
    // With no viewer a NULL is bound, and created_by IS NULL then matches only unowned rows, which
    // the middle test already admits.
    params.push_back(userUuid_ ? SqlValue(*userUuid_) : SqlValue());
    return QStringLiteral("(shared_all = 1 OR created_by IS NULL OR created_by IS ?)");
}

QString MediaAccess::fileCondition(SqlParams& params) const
{
    if (administrator_)
        return QStringLiteral("1");
    // The same value is bound twice because the condition holds two placeholders: the uploader
    // test first, then the folder-maker test.
    const SqlValue me = userUuid_ ? SqlValue(*userUuid_) : SqlValue();
    params.push_back(me);
    params.push_back(me);
    // A file shows when the viewer uploaded it, when it lies at the root, or when no private
    // folder of another maker holds it. A folder_uuid naming no stored folder therefore leaves the
    // file visible.
    return QStringLiteral("(created_by IS ? OR folder_uuid IS NULL OR NOT EXISTS (SELECT 1 FROM media_folders AS f "
                          "WHERE f.uuid = media_files.folder_uuid AND f.shared_all = 0 AND f.created_by IS NOT NULL "
                          "AND f.created_by IS NOT ?))");
}

bool MediaAccess::sees(const MediaFolder& folder) const
{
    return administrator_ || folder.sharedAll || !folder.createdBy || folder.createdBy == userUuid_;
}

bool MediaAccess::manages(const MediaFolder& folder) const
{
    return administrator_ || !folder.createdBy || folder.createdBy == userUuid_;
}

bool MediaAccess::sees(SqlConnection& connection, const MediaFile& file) const
{
    // The createdBy check is needed because two empty std::optional values compare equal, so an
    // unowned file would otherwise match a viewer with no uuid.
    if (administrator_ || !file.folderUuid || (file.createdBy && file.createdBy == userUuid_))
        return true;
    const std::optional<MediaFolder> folder = connection.selectRow<MediaFolder>(
        QStringLiteral("SELECT * FROM media_folders WHERE uuid = ? LIMIT 1"), {*file.folderUuid});
    // A folder missing from the table does not hide the file, as in fileCondition's NOT EXISTS.
    return !folder || sees(*folder);
}

bool MediaAccess::removesForGood(const MediaFile& file) const
{
    // As at the uploader test above, an unowned file is removed for good only by an administrator.
    return administrator_ || (file.createdBy && file.createdBy == userUuid_);
}

}  // namespace virav
