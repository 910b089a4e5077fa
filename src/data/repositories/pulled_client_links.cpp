/*
 * Turns the client a pulled record names by uuid and name into this PC's client number, looking up
 * by uuid first, then by the oldest client with that name, and otherwise adding a client; each
 * answer, a none included, is kept in known_ for later records of the same page.
 */
#include "data/repositories/pulled_client_links.h"

#include "core/platform/uuid.h"
#include "data/database/sql_connection.h"
#include "tables/clients_table.h"

namespace virav {
namespace {

bool isMigratedUuid(const QString& uuid)
{
    return uuid.startsWith(QLatin1String("client-migrated-"));
}

QString trimmed(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).trimmed();
}

}  // namespace

PulledClientLinks::PulledClientLinks(SqlConnection& connection) : connection_(connection)
{}

std::optional<qint64> PulledClientLinks::localClient(std::string_view uuid, std::string_view name)
{
    // The raw texts joined by a NUL make the key, so "ab" with "c" and "a" with "bc" stay apart;
    // trimming happens only on a miss.
    std::string key(uuid);
    key += '\0';
    key += name;
    if (const auto found = known_.find(key); found != known_.end())
        return found->second;
    const std::optional<qint64> client = find(trimmed(uuid), trimmed(name));
    known_.emplace(std::move(key), client);
    return client;
}

std::optional<qint64> PulledClientLinks::find(const QString& uuid, const QString& name)
{
    bool uuidTaken = false;
    if (!uuid.isEmpty()) {
        if (const auto row = connection_.selectFirst(
                QStringLiteral("SELECT \"id\", \"name\" FROM \"clients\" WHERE \"uuid\" = ?"), {uuid})) {
            // A migrated uuid whose stored name differs is marked taken, so the client added below
            // gets a fresh uuid instead of reusing it.
            if (!isMigratedUuid(uuid) || row->text(u"name") == name)
                return row->integer(u"id");
            uuidTaken = true;
        }
    }
    if (name.isEmpty())
        return std::nullopt;
    if (const auto row = connection_.selectFirst(
            QStringLiteral("SELECT \"id\" FROM \"clients\" WHERE \"name\" = ? ORDER BY \"id\" LIMIT 1"), {name}))
        return row->integer(u"id");
    const QString newUuid = uuid.isEmpty() || uuidTaken ? platform::newUuid() : uuid;
    return connection_.insert(ClientsCompanion::insert(newUuid, name));
}

}  // namespace virav
