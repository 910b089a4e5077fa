/*
 * Settles user-name clashes for pulled users rows before they are written, so every PC renames the
 * same user the same way. beforeWrite frees the values made for the previous row, then
 * shareOutUsername looks for another local user holding the incoming user name and ranks the two.
 * If the local user yields, it is renamed in the table at once. If the incoming row yields, its
 * username value is swapped for one owned here, which stays valid until the next beforeWrite.
 * Rename notices pile up until takeNotices hands them over.
 */
#include "data/repositories/pulled_user_rules.h"

#include "data/database/sql_connection.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/sync_tables.h"

#include <tuple>
#include <utility>

namespace virav {
namespace {

// A null member or one of another kind reads as empty, and shareOutUsername then passes the row
// over.
QString textOf(const RowMember* member)
{
    return member && member->kind == RowMember::Kind::Text
               ? QString::fromUtf8(member->text.data(), qsizetype(member->text.size()))
               : QString();
}

// `values` is indexed by the column order of `users`, so a column the table lacks gives nullptr.
const RowMember* valueOf(const SyncTable& users, const std::vector<const RowMember*>& values, std::string_view key)
{
    const int index = users.indexOf(key);
    return index >= 0 ? values[size_t(index)] : nullptr;
}

qsizetype longestUsername()
{
    const SyncTable* users = SyncTables::find(u"users");
    const std::optional<int> longest = users->columns()[size_t(users->indexOf("username"))]->maxLength;
    // 60 applies only when the username column declares no maximum length.
    return longest ? qsizetype(*longest) : 60;
}

}  // namespace

PulledUserRules::PulledUserRules(SqlConnection& connection) : connection_(connection)
{}

PulledUserRules::~PulledUserRules() = default;

QString PulledUserRules::yieldedUsername(const QString& username, const QString& uuid)
{
    // Example: uuid "3F9A2B7C-..." gives "-3f9a2b"; with a limit of 60, a 58-character name is cut
    // to 53 characters so that the name with its suffix still fits.
    const QString suffix = QLatin1Char('-') + QString(uuid).remove(QLatin1Char('-')).left(6).toLower();
    return username.left(longestUsername() - suffix.size()) + suffix;
}

void PulledUserRules::beforeWrite(const SyncTable& users, std::string_view uuid, std::vector<const RowMember*>& values)
{
    // Pointers that the previous call placed in `values` dangle after this.
    owned_.clear();
    ownedTexts_.clear();
    shareOutUsername(users, uuid, values);
}

std::vector<UserNotice> PulledUserRules::takeNotices()
{
    return std::exchange(notices_, {});
}

void PulledUserRules::shareOutUsername(const SyncTable& users, std::string_view uuid,
                                       std::vector<const RowMember*>& values)
{
    const QString username = textOf(valueOf(users, values, "username"));
    if (username.isEmpty() || username == kFirstAdministratorUsername)
        return;
    const QString incomingUuid = QString::fromUtf8(uuid.data(), qsizetype(uuid.size()));
    // Leaving out the incoming uuid keeps the row from clashing with its own local copy.
    const auto local = connection_.selectFirst(
        QStringLiteral("SELECT uuid, name, deleted_at IS NOT NULL AS removed, created_at FROM users "
                       "WHERE username = ? AND uuid <> ?"),
        {username, incomingUuid});
    if (!local)
        return;
    const RowMember* deletedAt = valueOf(users, values, "deleted_at");
    const RowMember* createdAt = valueOf(users, values, "created_at");
    // Any deleted_at that is not Null counts as removed; a created_at that is missing or not an
    // integer ranks as 0.
    const Holder incoming{
        .uuid = incomingUuid,
        .name = textOf(valueOf(users, values, "name")),
        .removed = deletedAt && deletedAt->kind != RowMember::Kind::Null,
        .createdAt = createdAt && createdAt->kind == RowMember::Kind::Integer ? createdAt->integer : 0,
    };
    const Holder here{
        .uuid = local->text(u"uuid").value_or(QString()),
        .name = local->text(u"name").value_or(QString()),
        .removed = local->integer(u"removed").value_or(0) == 1,
        .createdAt = local->integer(u"created_at").value_or(0),
    };
    // Tuples compare in order: live (false) before removed, then the earlier created_at, then the
    // lesser uuid. The lower rank keeps the name, so for two live users made at 100 and 200, the
    // one made at 100 keeps it.
    const auto rank = [](const Holder& holder) { return std::tuple(holder.removed, holder.createdAt, holder.uuid); };
    const bool incomingKeeps = rank(incoming) < rank(here);
    const Holder& yields = incomingKeeps ? here : incoming;
    const QString renamed = freeUsername(username, yields.uuid, incomingKeeps ? incoming.uuid : here.uuid);
    if (incomingKeeps)
        connection_.execute(QStringLiteral("UPDATE users SET username = ? WHERE uuid = ?"), {renamed, here.uuid});
    else
        values[size_t(users.indexOf("username"))] = own("username", RowMember::Kind::Text, 0, renamed);
    // Said once: a later copy of a user renamed here before yields again, to the same name.
    const bool renamedBefore = !incomingKeeps && connection_
                                                     .selectFirst(QStringLiteral("SELECT 1 FROM users WHERE uuid = ? "
                                                                                 "AND username = ?"),
                                                                  {incoming.uuid, renamed})
                                                     .has_value();
    if (!yields.removed && !renamedBefore)
        notices_.push_back({UserNotice::Kind::Renamed, yields.name, username, renamed});
}

QString PulledUserRules::freeUsername(const QString& username, const QString& uuid, const QString& exceptUuid)
{
    // Both uuids are excluded: the yielder may already hold the candidate, and the keeper holds
    // the original name.
    const auto taken = [this, &uuid, &exceptUuid](const QString& candidate) {
        return connection_
            .selectFirst(QStringLiteral("SELECT 1 FROM users WHERE username = ? AND uuid <> ? AND uuid <> ?"),
                         {candidate, uuid, exceptUuid})
            .has_value();
    };
    const QString renamed = yieldedUsername(username, uuid);
    if (!taken(renamed))
        return renamed;
    // Six characters of two uuids alike: the whole uuid tells them apart.
    const QString whole = QLatin1Char('-') + QString(uuid).remove(QLatin1Char('-')).toLower();
    return username.left(longestUsername() - whole.size()) + whole;
}

const RowMember* PulledUserRules::own(std::string_view key, RowMember::Kind kind, qint64 integer, const QString& text)
{
    // The text lives in ownedTexts_ behind a unique_ptr, so its address stays fixed as that vector
    // grows.
    auto member = std::make_unique<RowMember>(RowMember{.key = key, .kind = kind, .integer = integer});
    if (kind == RowMember::Kind::Text) {
        const std::string& stored = *ownedTexts_.emplace_back(std::make_unique<std::string>(text.toStdString()));
        member->text = stored;
    }
    return owned_.emplace_back(std::move(member)).get();
}

}  // namespace virav
