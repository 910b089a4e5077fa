/*
 * Runs every client query and change as one job on the database worker through database_.run, each
 * returning a future. A change checks the acting user first: the Clients section for a client's
 * own rows and field settings, the super administrator for assignments. It then opens a
 * Transaction, writes the rows and the audit entry, and commits; the early returns in update,
 * setActive, assignUser and unassignUser come before commit and write no audit entry. Field
 * detection parses each live account's raw_data as a JSON object and tallies its keys, while
 * visibleFieldsFor turns the saved field configuration into the columns to show.
 */
#include "data/repositories/clients_repository.h"

#include "core/collections/text_trim.h"
#include "core/platform/uuid.h"
#include "data/database/app_database.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/audit_writer.h"
#include "tables/client_assignments_table.h"
#include "tables/client_field_configs_table.h"
#include "tables/clients_table.h"

#include <nlohmann/json.hpp>

namespace virav {
namespace {

// The operation text for the super-administrator check, shared by assignUser and unassignUser.
const QString kAssigningManagers = QStringLiteral("Assigning managers to a client");

// Gives none both for a missing text and for one that trims to empty: "  " becomes none and " A1 "
// becomes "A1". This is how a blank code, notes or label clears the stored value instead of
// storing spaces.
std::optional<QString> trimmedOrNone(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = trimText(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// The text form of a raw JSON value, or none for a JSON null.
std::optional<QString> jsonValueText(const nlohmann::ordered_json& value)
{
    // A JSON null gives none, so countRawKeys does not count it as filled.
    if (value.is_null())
        return std::nullopt;
    // A string is taken without its JSON quotes.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Any other value uses its JSON text: the number 0 becomes "0" and false becomes "false", so
    // both count as filled.
    return QString::fromStdString(value.dump());
}

// Counts the keys of one account's raw data into the detection, as filled when their value is not
// blank (a key that is always blank is still offered, at 0 %); false when the text is not a JSON
// object.
bool countRawKeys(const QString& raw, std::vector<DetectedField>& fields)
{
    // The key tally runs only after a successful parse, so a parse failure leaves fields exactly
    // as it was.
    nlohmann::ordered_json object;
    try {
        object = nlohmann::ordered_json::parse(raw.toStdString());
    } catch (const nlohmann::json::parse_error&) {
        return false;
    }
    // Valid JSON that is not an object, such as an array or a bare number, is unreadable too.
    if (!object.is_object())
        return false;
    // ordered_json keeps the keys in their text order, so a key first met in this account is
    // appended after every key already seen, giving the first-seen order across accounts.
    for (const auto& [key, value] : object.items()) {
        const QString name = QString::fromStdString(key);
        // A linear search by key; every key appears once in fields, however many accounts carry
        // it.
        auto it = std::find_if(fields.begin(), fields.end(), [&name](const DetectedField& f) { return f.key == name; });
        // A new key starts at filled 0 and total 0; detectFields sets total once all accounts are
        // read.
        if (it == fields.end())
            it = fields.insert(fields.end(), DetectedField{name, 0, 0});
        const auto text = jsonValueText(value);
        // With {"a":"","b":null,"c":0}, all three keys are listed, but only "c" gains a filled
        // count.
        if (text && !isBlankText(*text))
            ++it->filled;
    }
    return true;
}

// None when no client has the id.
std::optional<Client> selectClientById(SqlConnection& c, qint64 id)
{
    return c.selectRow<Client>(QStringLiteral("SELECT * FROM clients WHERE id = ?"), {id});
}

// The clients pages' writes follow the Clients section, as the sidebar shows it.
void requireClients(SqlConnection& c, const Actor& actor, const QString& operation)
{
    ActorPermissions::requireSection(c, actor, Section::Clients, operation);
}

void writeClientAudit(SqlConnection& c, const QString& action, const Client& client, const QString& details,
                      const Actor& actor)
{
    // Every client audit entry uses entity "client" and the client's uuid.
    AuditWriter::write(c, {action, QStringLiteral("client"), client.uuid, details, actor});
}

// An assignment names its user and client in the details: a user by name with the uuid, a client
// by name; a client id that no client has (the assignment table does not insist) by its number.
void writeAssignmentAudit(SqlConnection& c, const QString& action, qint64 clientId, const QString& pattern,
                          const QString& userUuid, const Actor& actor)
{
    // With a stored user whose name is N, the text reads "N (uuid)"; with no such user it is the
    // bare uuid. A client id 7 that no client has reads "#7", and the entry then carries no entity
    // uuid.
    const auto client = selectClientById(c, clientId);
    const QString clientName = client ? client->name : QStringLiteral("#%1").arg(clientId);
    const auto user = c.selectFirst(QStringLiteral("SELECT name FROM users WHERE uuid = ? LIMIT 1"), {userUuid});
    const auto userName = user ? user->text(u"name") : std::nullopt;
    const QString userText = userName ? QStringLiteral("%1 (%2)").arg(*userName, userUuid) : userUuid;
    AuditWriter::write(c,
                       {action, QStringLiteral("client"), client ? std::optional<QString>(client->uuid) : std::nullopt,
                        pattern.arg(userText, clientName), actor});
}

std::vector<ClientFieldConfig> readFieldConfig(SqlConnection& c, qint64 clientId)
{
    // Ordering by id after sort_order keeps rows with equal sort orders in a fixed order on every
    // read.
    return c.selectRows<ClientFieldConfig>(
        QStringLiteral("SELECT * FROM client_field_configs WHERE client_id = ? ORDER BY sort_order, id"), {clientId});
}

}  // namespace

// Only a reference to the database is kept, so the database must outlive the repository.
ClientsRepository::ClientsRepository(AppDatabase& database, platform::Clock clock)
    : database_(database),
      clock_(std::move(clock))
{}

QFuture<std::vector<Client>> ClientsRepository::list(bool includeInactive) const
{
    // The SQL is chosen on the calling thread and copied into the job. With inactive clients
    // included, is_active DESC puts active rows (1) ahead of inactive ones (0) before ordering by
    // name.
    const QString sql = includeInactive ? QStringLiteral("SELECT * FROM clients ORDER BY is_active DESC, name, id")
                                        : QStringLiteral("SELECT * FROM clients WHERE is_active = 1 ORDER BY name, id");
    return database_.run([sql](SqlConnection& c) { return c.selectRows<Client>(sql); });
}

QFuture<std::optional<Client>> ClientsRepository::byId(qint64 id) const
{
    return database_.run([id](SqlConnection& c) { return selectClientById(c, id); });
}

QFuture<Client> ClientsRepository::create(const ClientInput& input, const Actor& actor) const
{
    // The row is built on the calling thread with a fresh uuid and a trimmed name; fields left
    // unset take the table's defaults.
    auto row = ClientsCompanion::insert(platform::newUuid(), trimText(input.name));
    row.code = trimmedOrNone(input.code);
    row.notes = trimmedOrNone(input.notes);
    row.targetLeads = input.targetLeads;
    return database_.run([row, actor](SqlConnection& c) {
        // The permission check runs before the transaction opens, so a refused call writes
        // nothing.
        requireClients(c, actor, QStringLiteral("Creating a client"));
        Transaction transaction(c);
        const qint64 id = c.insert(row);
        // The inserted row is read back by its new id, so the returned Client carries the values
        // the table filled in, such as its id.
        Client created = *selectClientById(c, id);
        writeClientAudit(c, QStringLiteral("create"), created, QStringLiteral("Created client %1.").arg(created.name),
                         actor);
        transaction.commit();
        return created;
    });
}

QFuture<void> ClientsRepository::update(qint64 id, const ClientInput& input, const Actor& actor) const
{
    // The timestamp comes from clock_ when update is called, not when the job runs. A blank code
    // or notes becomes none and so clears the stored value.
    const ClientsCompanion row{
        .name = trimText(input.name),
        .code = trimmedOrNone(input.code),
        .targetLeads = input.targetLeads,
        .notes = trimmedOrNone(input.notes),
        .updatedAt = clock_(),
    };
    return database_.run([row, id, actor](SqlConnection& c) {
        requireClients(c, actor, QStringLiteral("Editing a client"));
        Transaction transaction(c);
        c.update(row, QStringLiteral("id = ?"), {id});
        const auto updated = selectClientById(c, id);
        // No row for the id: the job returns before the audit entry and the commit.
        if (!updated)
            return;
        writeClientAudit(c, QStringLiteral("update"), *updated, QStringLiteral("Updated client %1.").arg(updated->name),
                         actor);
        transaction.commit();
    });
}

QFuture<void> ClientsRepository::setActive(qint64 id, bool active, const Actor& actor) const
{
    // Only the flag and updatedAt are written. Because updatedAt always changes, the audit entry
    // is written even when the flag already had this value.
    const ClientsCompanion row{.isActive = active, .updatedAt = clock_()};
    return database_.run([row, id, active, actor](SqlConnection& c) {
        requireClients(c, actor,
                       active ? QStringLiteral("Activating a client") : QStringLiteral("Deactivating a client"));
        Transaction transaction(c);
        c.update(row, QStringLiteral("id = ?"), {id});
        const auto client = selectClientById(c, id);
        if (!client)
            return;
        writeClientAudit(c, active ? QStringLiteral("activate") : QStringLiteral("deactivate"), *client,
                         (active ? QStringLiteral("Activated client %1.") : QStringLiteral("Deactivated client %1."))
                             .arg(client->name),
                         actor);
        transaction.commit();
    });
}

QFuture<void> ClientsRepository::assignUser(qint64 clientId, const QString& userUuid, const Actor& actor) const
{
    return database_.run([clientId, userUuid, actor](SqlConnection& c) {
        ActorPermissions::requireSuperAdmin(c, actor, kAssigningManagers);
        // One job: nothing can slip in between the look-up and the insert.
        Transaction transaction(c);
        // The look-up and the insert run inside the same transaction, so a pair that is already
        // present is neither inserted again nor audited.
        const auto existing = c.selectFirst(
            QStringLiteral("SELECT id FROM client_assignments WHERE client_id = ? AND user_uuid = ? LIMIT 1"),
            {clientId, userUuid});
        if (existing)
            return;
        c.insert(ClientAssignmentsCompanion::insert(platform::newUuid(), clientId, userUuid));
        writeAssignmentAudit(c, QStringLiteral("assign_user"), clientId,
                             QStringLiteral("Assigned user %1 to client %2."), userUuid, actor);
        transaction.commit();
    });
}

QFuture<void> ClientsRepository::unassignUser(qint64 clientId, const QString& userUuid, const Actor& actor) const
{
    return database_.run([clientId, userUuid, actor](SqlConnection& c) {
        ActorPermissions::requireSuperAdmin(c, actor, kAssigningManagers);
        Transaction transaction(c);
        c.execute(QStringLiteral("DELETE FROM client_assignments WHERE client_id = ? AND user_uuid = ?"),
                  {clientId, userUuid});
        // No row matched the pair, so nothing changed and no audit entry is written.
        if (c.changes() == 0)
            return;
        writeAssignmentAudit(c, QStringLiteral("unassign_user"), clientId,
                             QStringLiteral("Removed user %1 from client %2."), userUuid, actor);
        transaction.commit();
    });
}

QFuture<std::set<qint64>> ClientsRepository::clientIdsForUser(const QString& userUuid) const
{
    return database_.run([userUuid](SqlConnection& c) {
        std::set<qint64> ids;
        // The set drops repeated pairs; a missing client_id would enter the set as 0.
        c.forEachRow(QStringLiteral("SELECT client_id FROM client_assignments WHERE user_uuid = ?"), {userUuid},
                     [&ids](const ResultRow& row) { ids.insert(row.integer(u"client_id").value_or(0)); });
        return ids;
    });
}

QFuture<std::set<qint64>> ClientsRepository::clientIdsOfAccountsAssignedTo(const QString& userUuid) const
{
    return database_.run([userUuid](SqlConnection& c) {
        std::set<qint64> ids;
        // Read from the index of the user's accounts (performance_indexes.cpp), not the table.
        c.forEachRow(QStringLiteral("SELECT DISTINCT client_id FROM collection_accounts "
                                    "WHERE assigned_to = ? AND deleted_at IS NULL AND client_id IS NOT NULL"),
                     {userUuid}, [&ids](const ResultRow& row) { ids.insert(row.integer(u"client_id").value_or(0)); });
        return ids;
    });
}

QFuture<std::set<QString>> ClientsRepository::userUuidsForClient(qint64 clientId) const
{
    return database_.run([clientId](SqlConnection& c) {
        std::set<QString> uuids;
        c.forEachRow(QStringLiteral("SELECT user_uuid FROM client_assignments WHERE client_id = ?"), {clientId},
                     [&uuids](const ResultRow& row) { uuids.insert(row.text(u"user_uuid").value_or(QString())); });
        return uuids;
    });
}

QFuture<std::vector<ClientFieldConfig>> ClientsRepository::fieldConfig(qint64 clientId) const
{
    return database_.run([clientId](SqlConnection& c) { return readFieldConfig(c, clientId); });
}

QFuture<void> ClientsRepository::saveFieldConfig(qint64 clientId, const std::vector<FieldConfigInput>& fields,
                                                 const Actor& actor) const
{
    // now is taken once at call time, so every replacement row shares the same updatedAt. The old
    // rows are deleted and the new list inserted; an empty list leaves the client with no
    // configuration, which visibleFieldsFor reports as none.
    return database_.run([clientId, fields, actor, now = clock_()](SqlConnection& c) {
        requireClients(c, actor, QStringLiteral("Changing a client's fields"));
        Transaction transaction(c);
        c.execute(QStringLiteral("DELETE FROM client_field_configs WHERE client_id = ?"), {clientId});
        for (const FieldConfigInput& field : fields) {
            auto row = ClientFieldConfigsCompanion::insert(clientId, field.fieldKey);
            // A blank label is stored as none, so visibleFieldsFor shows the raw key instead.
            row.label = trimmedOrNone(field.label);
            row.visible = field.visible;
            row.sortOrder = field.sortOrder;
            row.updatedAt = now;
            c.insert(row);
        }
        // The audit entry is written only when the client exists, but the new configuration is
        // committed either way.
        if (const auto client = selectClientById(c, clientId))
            writeClientAudit(c, QStringLiteral("update"), *client,
                             QStringLiteral("Changed the account fields of client %1.").arg(client->name), actor);
        transaction.commit();
    });
}

QFuture<FieldDetection> ClientsRepository::detectFields(qint64 clientId) const
{
    return database_.run([clientId](SqlConnection& c) {
        FieldDetection detection;
        qint64 total = 0;
        // total counts every live account of the client, including those with empty or unreadable
        // raw data. With 4 accounts, one with empty raw_data and one holding "[1]", unreadable is
        // 1 and each field's total is 4.
        c.forEachRow(
            QStringLiteral("SELECT raw_data FROM collection_accounts WHERE client_id = ? AND deleted_at IS NULL"),
            {clientId}, [&](const ResultRow& row) {
                ++total;
                const auto raw = row.text(u"raw_data");
                // Missing or empty raw data is neither tallied nor counted as unreadable.
                if (!raw || raw->isEmpty())
                    return;
                if (!countRawKeys(*raw, detection.fields))
                    ++detection.unreadable;
            });
        // The total is known only after the scan, so it is copied into every field afterwards.
        for (DetectedField& field : detection.fields)
            field.total = total;
        return detection;
    });
}

QFuture<std::optional<std::vector<VisibleField>>> ClientsRepository::visibleFieldsFor(qint64 clientId) const
{
    return database_.run([clientId](SqlConnection& c) -> std::optional<std::vector<VisibleField>> {
        const auto rows = readFieldConfig(c, clientId);
        // No rows gives none, which differs from an empty list: a configuration in which every
        // field is hidden.
        if (rows.empty())
            return std::nullopt;
        std::vector<VisibleField> visible;
        for (const ClientFieldConfig& row : rows) {
            if (!row.visible)
                continue;
            // A blank label falls back to the key, so key "acct_no" with label "  " shows as
            // "acct_no".
            const auto label = trimmedOrNone(row.label);
            visible.push_back({row.fieldKey, label.value_or(row.fieldKey)});
        }
        return visible;
    });
}

QFuture<std::map<qint64, qint64>> ClientsRepository::accountCounts() const
{
    return database_.run([](SqlConnection& c) {
        std::map<qint64, qint64> counts;
        // Only live accounts that have a client are grouped, one count per client_id.
        c.forEachRow(QStringLiteral("SELECT client_id, COUNT(*) AS n FROM collection_accounts "
                                    "WHERE deleted_at IS NULL AND client_id IS NOT NULL GROUP BY client_id"),
                     {}, [&counts](const ResultRow& row) {
                         counts[row.integer(u"client_id").value_or(0)] = row.integer(u"n").value_or(0);
                     });
        return counts;
    });
}

}  // namespace virav
