#pragma once

#include "core/sync/packed_row.h"
#include "core/sync/sync_rows.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace virav {

class SqlConnection;
class SyncTable;

// What a pulled user row meets here besides the last writer winning, inside the page's job and
// transaction. The rule looks only at the rows, so every PC decides alike whatever the order in
// which the rows reach it.
//
// One user name, one person: when a pulled user and another user of this PC share a user name, a
// live user keeps it over a removed one, then the one made first, then the lesser uuid. The other
// takes "<user name>-<the first 6 characters of its uuid>", here and on every PC that meets the
// two, and signs in under it with the same password. (The first administrator that each PC makes
// for itself is left to the table's uniqueness: each PC keeps its own.)
//
// The last active super administrator of this PC is judged on the whole page (KeptSuperAdmin).
class PulledUserRules {
public:
    explicit PulledUserRules(SqlConnection& connection);
    ~PulledUserRules();
    PulledUserRules(const PulledUserRules&) = delete;
    PulledUserRules& operator=(const PulledUserRules&) = delete;

    // Right before a users row is written: `values` are its members by column of `users` (none for
    // a column it lacks); a value may be replaced by one that the rules own until the next call.
    void beforeWrite(const SyncTable& users, std::string_view uuid, std::vector<const RowMember*>& values);

    // What the rules did since the last call, for the user to read.
    std::vector<UserNotice> takeNotices();

    // The user name that a user who gives up `username` takes.
    static QString yieldedUsername(const QString& username, const QString& uuid);

private:
    struct Holder {
        QString uuid;
        QString name;
        bool removed = false;
        qint64 createdAt = 0;
    };
    void shareOutUsername(const SyncTable& users, std::string_view uuid, std::vector<const RowMember*>& values);
    // A value for `values`, owned here.
    const RowMember* own(std::string_view key, RowMember::Kind kind, qint64 integer, const QString& text = {});
    QString freeUsername(const QString& username, const QString& uuid, const QString& exceptUuid);

    SqlConnection& connection_;
    std::vector<std::unique_ptr<RowMember>> owned_;
    std::vector<std::unique_ptr<std::string>> ownedTexts_;
    std::vector<UserNotice> notices_;
};

}  // namespace virav
