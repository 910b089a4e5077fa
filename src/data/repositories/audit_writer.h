#pragma once

#include <QString>

#include <optional>

namespace virav {

class SqlConnection;

// Who made a change: the signed-in user's uuid and name, or none when nobody is signed in.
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
// repository can put its change and the entry into one transaction.
class AuditWriter {
public:
    static void write(SqlConnection& connection, const AuditEntry& entry);

    // A name as the audit details quote it: "Ana".
    static QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }
};

}  // namespace virav
