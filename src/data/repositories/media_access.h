#pragma once

#include "data/database/sql_connection.h"
#include "data/repositories/audit_writer.h"
#include "tables/media_files_table.h"
#include "tables/media_folders_table.h"
#include "tables/users_table.h"

#include <QString>

#include <optional>

namespace virav {

// Who sees and changes which part of the media library. A folder is its maker's until it is
// shared with everyone; a file is hidden with the private folder it lies in, except from its
// uploader. A folder nobody made (one received from a PC that did not say) is everyone's. The
// folder itself (its name, its sharing, the trash) is changed by its maker, and a file is
// deleted for good by its uploader; administrators see and change everything.
class MediaAccess {
public:
    // The viewer as stored now. An actor naming nobody, or a user who may no longer act, sees only
    // what is everyone's.
    static MediaAccess of(SqlConnection& connection, const Actor& actor);
    static MediaAccess of(const User& user);

    // Conditions over an unaliased media_folders or media_files row, their parameters appended.
    QString folderCondition(SqlParams& params) const;
    QString fileCondition(SqlParams& params) const;

    bool sees(const MediaFolder& folder) const;
    bool manages(const MediaFolder& folder) const;
    // Judged by the file's folder as stored now.
    bool sees(SqlConnection& connection, const MediaFile& file) const;
    bool removesForGood(const MediaFile& file) const;

private:
    std::optional<QString> userUuid_;
    bool administrator_ = false;
};

}  // namespace virav
