#include "data/repositories/kept_super_admin.h"

#include "data/database/column_stamps.h"
#include "data/database/sql_connection.h"
#include "data/repositories/sync_hub_memory.h"
#include "data/repositories/sync_tables.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <tuple>

namespace virav {
namespace {

const QString kKeptRole = QStringLiteral("super_admin");
// "sync_kept_super_admin:<user uuid>": the office's values of what is kept. The prefix's range of
// the primary key finds them all.
const QString kKeptPrefix = QStringLiteral("sync_kept_super_admin:");
const QString kKeptEnd = QStringLiteral("sync_kept_super_admin;");

// The stamped columns that keeping overrides; removal (deleted_at) is decided for the whole row.
constexpr std::array<const char*, 3> kKeptColumns{"role", "is_active", "role_uuid"};

nlohmann::json keptJson(const SqlValue& value)
{
    if (const auto* integer = std::get_if<qint64>(&value))
        return *integer;
    if (const auto* text = std::get_if<QString>(&value))
        return text->toStdString();
    return nullptr;
}

SqlValue keptValue(const nlohmann::json& value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return SqlValue();
}

// The users row's stamps, as its merge reads them.
ColumnStamps keptStamps(const ResultRow& row)
{
    const std::optional<QString> text = row.text(u"field_stamps");
    const std::string stored = text ? text->toStdString() : std::string();
    return ColumnStamps::read(text ? std::optional<std::string_view>(stored) : std::nullopt,
                              row.integer(u"updated_at").value_or(0), &SyncTables::find(u"users")->definition());
}

const QString kKeptRowSql = QStringLiteral("SELECT name, username, role, is_active, role_uuid, deleted_at, created_at, "
                                           "updated_at, field_stamps FROM users WHERE uuid = ?");

}  // namespace

KeptSuperAdmin::KeptSuperAdmin(SqlConnection& connection) : connection_(connection)
{
    // Noted as this PC shows them, the kept ones included, before the office's values come back.
    for (const ResultRow& row : connection_.select(
             QStringLiteral(
                 "SELECT uuid, role_uuid FROM users WHERE role = ? AND is_active = 1 AND deleted_at IS NULL"),
             {kKeptRole}))
        noted_.push_back({row.text(u"uuid").value_or(QString()), row.text(u"role_uuid")});
    for (const ResultRow& entry :
         connection_.select(QStringLiteral("SELECT key, value FROM app_settings WHERE key >= ? AND key < ?"),
                            {kKeptPrefix, kKeptEnd})) {
        const QString key = entry.text(u"key").value_or(QString());
        restore(key.mid(kKeptPrefix.size()), entry.text(u"value").value_or(QString()));
        SyncHubMemory::removeEntry(connection_, key);
    }
}

void KeptSuperAdmin::restore(const QString& uuid, const QString& entry)
{
    const nlohmann::json office = nlohmann::json::parse(entry.toStdString(), nullptr, false);
    const std::optional<ResultRow> row = connection_.selectFirst(kKeptRowSql, {uuid});
    if (!row || !office.is_object())
        return;
    const ColumnStamps stamps = keptStamps(*row);
    const nlohmann::json officeStamps = office.value("stamps", nlohmann::json::object());
    SqlParams values;
    for (const char* column : kKeptColumns) {
        // A column edited here since it was kept holds that later edit; any other takes the
        // office's value back.
        const qint64 keptAt = officeStamps.value(column, qint64(0));
        const bool editedHere = stamps.of(column) > keptAt;
        values.push_back(editedHere || !office.contains(column) ? row->value(QString::fromLatin1(column))
                                                                : keptValue(office[column]));
    }
    SqlValue deletedAt = row->value(u"deleted_at");
    if (office.contains("deleted_at") && !office["deleted_at"].is_null())
        deletedAt = keptValue(office["deleted_at"]);
    if (!isNull(deletedAt))
        values[1] = qint64(0);  // a removed user is never active
    values.push_back(deletedAt);
    values.push_back(uuid);
    // The office's own values and stamps: nothing here to stamp or to send.
    connection_.execute(
        QStringLiteral("UPDATE users SET role = ?, is_active = ?, role_uuid = ?, deleted_at = ? WHERE uuid = ?"),
        values);
}

std::vector<UserNotice> KeptSuperAdmin::settle()
{
    const bool another =
        connection_
            .selectFirst(QStringLiteral("SELECT 1 FROM users WHERE role = ? AND is_active = 1 AND deleted_at IS NULL "
                                        "LIMIT 1"),
                         {kKeptRole})
            .has_value();
    if (another || noted_.empty())
        return {};
    // Whom to keep, the same choice whatever order the rows came in: one the office still counts
    // among its people before one it removed, an active one before one made inactive, then the
    // one made first.
    using Rank = std::tuple<bool, bool, qint64, QString>;
    std::optional<std::pair<Rank, const Noted*>> chosen;
    for (const Noted& noted : noted_) {
        const std::optional<ResultRow> row = connection_.selectFirst(kKeptRowSql, {noted.uuid});
        if (!row)
            continue;
        const Rank rank(!isNull(row->value(u"deleted_at")), row->integer(u"is_active").value_or(0) != 1,
                        row->integer(u"created_at").value_or(0), noted.uuid);
        if (!chosen || rank < chosen->first)
            chosen.emplace(rank, &noted);
    }
    if (!chosen)
        return {};
    keep(*chosen->second);
    const std::optional<ResultRow> kept = connection_.selectFirst(kKeptRowSql, {chosen->second->uuid});
    return {{UserNotice::Kind::SuperAdminKept, kept->text(u"name").value_or(QString()),
             kept->text(u"username").value_or(QString()), QString()}};
}

void KeptSuperAdmin::keep(const Noted& noted)
{
    const ResultRow row = *connection_.selectFirst(kKeptRowSql, {noted.uuid});
    const ColumnStamps stamps = keptStamps(row);
    nlohmann::json office = nlohmann::json::object();
    nlohmann::json officeStamps = nlohmann::json::object();
    for (const char* column : kKeptColumns) {
        office[column] = keptJson(row.value(QString::fromLatin1(column)));
        officeStamps[column] = stamps.of(column);
    }
    office["deleted_at"] = keptJson(row.value(u"deleted_at"));
    office["stamps"] = std::move(officeStamps);
    SyncHubMemory::setEntry(connection_, kKeptPrefix + noted.uuid, QString::fromStdString(office.dump()));
    SqlParams values{kKeptRole, noted.roleUuid ? SqlValue(*noted.roleUuid) : SqlValue(), noted.uuid};
    // Neither stamped nor pending: this PC's view alone, which no other PC is to take.
    connection_.execute(
        QStringLiteral("UPDATE users SET role = ?, is_active = 1, role_uuid = ?, deleted_at = NULL WHERE uuid = ?"),
        values);
}

QString KeptSuperAdmin::notKeptSql()
{
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM app_settings WHERE app_settings.key = '%1' || \"users\".\"uuid\")")
        .arg(kKeptPrefix);
}

}  // namespace virav
