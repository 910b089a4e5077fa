#pragma once

#include <QString>

#include <optional>

namespace virav {

class SqlConnection;

// Who made a change: the signed-in user's uuid and name, or none when nobody is signed in. The
// uuid decides who acts; the name is what the session was given, and no record takes it (records
// name the user as stored, see StoredActor).
struct Actor {
    std::optional<QString> uuid;
    std::optional<QString> name;
};

// One line of the audit trail.
struct AuditEntry {
    QString action;
    QString entity;
    std::optional<QString> entityUuid;
    std::optional<QString> details;
    Actor actor;
};

// Writes audit entries inside a job that is already running on the database worker, so a
// repository can put its change and the entry into one transaction. The entry names the user
// whose row the actor's uuid finds, under the name that row holds in that same job (none when no
// row has the uuid): not the caller's text, which a session keeps from its sign-in and which
// anyone could fill in.
class AuditWriter {
public:
    static void write(SqlConnection& connection, const AuditEntry& entry);

    // A name as the audit details quote it: "Ana".
    static QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }
};

}  // namespace virav
