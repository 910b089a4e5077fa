#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace virav {

class SqlConnection;

// This PC's client for the client that a pulled record names by uuid and name. A client's number
// is local to the PC that made it and clients themselves never travel, so the number that came
// with the record may name another creditor here, or none.
class PulledClientLinks {
public:
    explicit PulledClientLinks(SqlConnection& connection);

    // The local client with that uuid, else the oldest with that name, else a new active client
    // with that name (and that uuid, when no client here has it yet). Uuids that the upgrade made
    // from account texts ("client-migrated-<n>") are the same on every PC for different clients,
    // so they count only where the names agree too. None when the record named no client, or a
    // client without a name that is not here.
    std::optional<qint64> localClient(std::string_view uuid, std::string_view name);

private:
    std::optional<qint64> find(const QString& uuid, const QString& name);

    SqlConnection& connection_;
    // By uuid and name, for the rest of the page: a page holds many records of one client.
    std::unordered_map<std::string, std::optional<qint64>> known_;
};

}  // namespace virav
