#include "support/audit_log_reader.h"

namespace virav::test {

QStringList auditTrail(AppDatabase& database)
{
    return database.runAndWait([](SqlConnection& c) {
        QStringList lines;
        const auto orNone = [](const std::optional<QString>& text) { return text.value_or(QStringLiteral("-")); };
        for (const AuditLog& entry : c.selectRows<AuditLog>(QStringLiteral("SELECT * FROM audit_logs ORDER BY id"))) {
            lines << QStringList{entry.action, orNone(entry.entity), orNone(entry.entityUuid), orNone(entry.userUuid),
                                 orNone(entry.userName), orNone(entry.details)}
                         .join(QLatin1Char('|'));
        }
        return lines;
    });
}

}  // namespace virav::test
