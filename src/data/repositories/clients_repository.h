#pragma once

#include "core/collections/client_fields.h"
#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"
#include "tables/client_field_configs_table.h"
#include "tables/clients_table.h"

#include <QFuture>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace virav {

class AppDatabase;

// The texts of a client as typed in the client form; trimmed before they are stored.
struct ClientInput {
    QString name;
    std::optional<QString> code;
    std::optional<QString> notes;
    std::optional<qint64> targetLeads;
};

// The raw columns of a client's accounts, and how many accounts had raw data that is not a JSON
// object. Such an account still counts in every field's total.
struct FieldDetection {
    std::vector<DetectedField> fields;
    qint64 unreadable = 0;
};

// A raw column to show for a client, under its display label.
struct VisibleField {
    QString key;
    QString label;

    bool operator==(const VisibleField&) const = default;
};

// The agency's creditor clients, the users assigned to them, and how their accounts' raw imported
// columns are shown. Each operation is one job on the database worker. Every change of a client or
// of its assignments writes its audit entry (entity "client", the client's uuid, the acting user)
// in the same transaction, so a change is never kept without its entry; a call that changes
// nothing writes none. The changes check the acting user as stored now, inside their job, and fail
// with PermissionDeniedError, having written nothing: a client's own fields and field settings need
// a user who reaches the Clients section, its assignments the super administrator.
class ClientsRepository {
public:
    explicit ClientsRepository(AppDatabase& database, platform::Clock clock = platform::systemClock());

    // Active clients first, then by name in character-code order.
    QFuture<std::vector<Client>> list(bool includeInactive = true) const;
    QFuture<std::optional<Client>> byId(qint64 id) const;
    // Inserts a new active client and returns the stored row. Audit "create".
    QFuture<Client> create(const ClientInput& input, const Actor& actor) const;
    // Rewrites name, code, notes and target; a blank code or notes clears it. An unknown id
    // changes nothing. Audit "update".
    QFuture<void> update(qint64 id, const ClientInput& input, const Actor& actor) const;
    // Audit "activate" or "deactivate", also when the flag was set already (the user asked).
    QFuture<void> setActive(qint64 id, bool active, const Actor& actor) const;

    // Adds the pair unless it is assigned already. Audit "assign_user" when added.
    QFuture<void> assignUser(qint64 clientId, const QString& userUuid, const Actor& actor) const;
    // Audit "unassign_user" when a pair was removed.
    QFuture<void> unassignUser(qint64 clientId, const QString& userUuid, const Actor& actor) const;
    QFuture<std::set<qint64>> clientIdsForUser(const QString& userUuid) const;
    // The clients of the live accounts assigned to the user (accounts without a client add none):
    // the clients an agent works, who is never assigned to a client.
    QFuture<std::set<qint64>> clientIdsOfAccountsAssignedTo(const QString& userUuid) const;
    QFuture<std::set<QString>> userUuidsForClient(qint64 clientId) const;

    // The configuration rows by sort order.
    QFuture<std::vector<ClientFieldConfig>> fieldConfig(qint64 clientId) const;
    // Replaces the whole configuration in one transaction; on failure the old one stays.
    QFuture<void> saveFieldConfig(qint64 clientId, const std::vector<FieldConfigInput>& fields,
                                  const Actor& actor) const;
    // The raw columns of the client's live accounts in first-seen order. An account whose raw data
    // is not a JSON object is skipped and counted as unreadable instead of failing the whole client.
    QFuture<FieldDetection> detectFields(qint64 clientId) const;
    // The visible configured fields by sort order, or none when the client has no configuration.
    QFuture<std::optional<std::vector<VisibleField>>> visibleFieldsFor(qint64 clientId) const;
    // Live accounts per client id; clients without accounts have no entry.
    QFuture<std::map<qint64, qint64>> accountCounts() const;

private:
    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
