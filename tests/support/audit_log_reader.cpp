/*
 * Test helpers around the audit_logs table: one reads the whole trail back as comparable text
 * lines, the other installs an SQLite trigger that makes audit inserts fail. Both run their SQL
 * through the database's runAndWait, so they return only once the work is done.
 */
#include "support/audit_log_reader.h"
#include "tables/audit_logs_table.h"

namespace virav::test {

QStringList auditTrail(AppDatabase& database)
{
    return database.runAndWait([](SqlConnection& c) {
        QStringList lines;
        // Missing optional columns print as "-", so a NULL and an empty string give different
        // lines.
        const auto orNone = [](const std::optional<QString>& text) { return text.value_or(QStringLiteral("-")); };
        // Ordering by id gives the order of insertion.
        for (const AuditLog& entry : c.selectRows<AuditLog>(QStringLiteral("SELECT * FROM audit_logs ORDER BY id"))) {
            lines << QStringList{entry.action,           orNone(entry.entity),   orNone(entry.entityUuid),
                                 orNone(entry.userUuid), orNone(entry.userName), orNone(entry.details)}
                         .join(QLatin1Char('|'));
        }
        return lines;
    });
}

void refuseAuditEntries(AppDatabase& database, const QString& onlyAction)
{
    // A trigger takes no bound parameters; the action is a test's own literal, quoted as SQL text.
    QString when;
    if (!onlyAction.isEmpty()) {
        // Doubling each single quote keeps the literal intact; for example "it's" becomes 'it''s'.
        const QString quoted = QString(onlyAction).replace(QStringLiteral("'"), QStringLiteral("''"));
        when = QStringLiteral("WHEN NEW.action = '%1' ").arg(quoted);
    }
    // RAISE(ABORT) in a BEFORE INSERT trigger aborts the insert statement, so the insert and the
    // change made with it fail together.
    const QString sql = QStringLiteral("CREATE TRIGGER refuse_audit BEFORE INSERT ON audit_logs %1"
                                       "BEGIN SELECT RAISE(ABORT, 'audit refused'); END")
                            .arg(when);
    database.runAndWait([sql](SqlConnection& c) { c.execute(sql); });
}

}  // namespace virav::test
