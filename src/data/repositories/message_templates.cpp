/*
 * Reads and writes message template rows through jobs handed to the database. The listing builds
 * its WHERE clause from the scope it is asked for. Each write first checks that the actor reaches
 * the Templates or Accounts section, then changes the row and writes its audit entry in one
 * transaction. Edits and deletions take their time stamp from the clock when the call is made, not
 * when the job runs.
 */
#include "data/repositories/message_templates.h"

#include "core/platform/uuid.h"
#include "data/database/app_database.h"
#include "data/repositories/actor_permissions.h"
#include "tables/message_templates_table.h"

namespace virav {
namespace {

// The sync status that every edit and deletion leaves on the row.
const QString kPending = QStringLiteral("pending");
const QString kTemplateEntity = QStringLiteral("message_template");

// Either section is enough. Each caller runs this before opening its transaction, so a refusal
// throws with nothing written.
void requireTemplates(SqlConnection& c, const Actor& actor, const QString& operation)
{
    ActorPermissions::requireAnySection(c, actor, {Section::Templates, Section::Accounts}, operation);
}

}  // namespace

MessageTemplatesRepository::MessageTemplatesRepository(AppDatabase& database, platform::Clock clock)
    : database_(database),
      clock_(std::move(clock))
{}

QFuture<std::vector<MessageTemplate>>
MessageTemplatesRepository::templates(const QString& kind, std::optional<qint64> clientId, bool includeGlobal) const
{
    // The job can run after this call returns, so the arguments are copied into it rather than
    // referenced.
    return database_.run([kind, clientId, includeGlobal](SqlConnection& c) {
        QString sql = QStringLiteral("SELECT * FROM message_templates WHERE type = ? AND deleted_at IS NULL AND ");
        SqlParams params{kind};
        // The scope decides the filter. With no client, only global rows match. With client 7 and
        // includeGlobal, the clause becomes "(client_id = ? OR client_id IS NULL)" with params
        // {kind, 7}; the parentheses keep the OR from escaping the ANDs before it.
        if (!clientId) {
            sql += QStringLiteral("client_id IS NULL");
        } else {
            sql += includeGlobal ? QStringLiteral("(client_id = ? OR client_id IS NULL)")
                                 : QStringLiteral("client_id = ?");
            params.push_back(*clientId);
        }
        // SQLite sorts NULL lowest, so descending puts a client's own templates before the global ones.
        sql += QStringLiteral(" ORDER BY client_id DESC, sort_order");
        return c.selectRows<MessageTemplate>(sql, params);
    });
}

QFuture<MessageTemplate> MessageTemplatesRepository::createTemplate(const QString& name, const QString& kind,
                                                                    const QString& body,
                                                                    const std::optional<QString>& category,
                                                                    std::optional<qint64> clientId,
                                                                    const Actor& actor) const
{
    return database_.run([name, kind, body, category, clientId, actor](SqlConnection& c) {
        requireTemplates(c, actor, QStringLiteral("Adding a template"));
        Transaction transaction(c);
        // The new row is read back by the id the insert returned. The caller then gets the values
        // the table filled in, and the audit entry uses the stored uuid. The read runs inside the
        // same transaction, so the row is there to dereference.
        auto row = MessageTemplatesCompanion::insert(platform::newUuid(), name, body);
        row.type = kind;
        row.category = category;
        row.clientId = clientId;
        const qint64 id = c.insert(row);
        MessageTemplate stored =
            *c.selectRow<MessageTemplate>(QStringLiteral("SELECT * FROM message_templates WHERE id = ?"), {id});
        AuditWriter::write(c, {QStringLiteral("create"), kTemplateEntity, stored.uuid,
                               QStringLiteral("New %1 template: %2").arg(kind, name), actor});
        transaction.commit();
        return stored;
    });
}

QFuture<void> MessageTemplatesRepository::updateTemplate(const MessageTemplate& messageTemplate, const QString& name,
                                                         const QString& body, const std::optional<QString>& category,
                                                         const Actor& actor) const
{
    // From the record, only its id and uuid are taken. The row to change is chosen by the id
    // alone.
    return database_.run([id = messageTemplate.id, uuid = messageTemplate.uuid, name, body, category, actor,
                          now = clock_()](SqlConnection& c) {
        requireTemplates(c, actor, QStringLiteral("Editing a template"));
        Transaction transaction(c);
        // The category is written as given, so an empty optional clears the stored one.
        c.update(
            MessageTemplatesCompanion{
                .name = name,
                .category = category,
                .body = body,
                .updatedAt = now,
                .syncStatus = kPending,
            },
            QStringLiteral("id = ?"), {id});
        AuditWriter::write(
            c, {QStringLiteral("update"), kTemplateEntity, uuid, QStringLiteral("Updated template: ") + name, actor});
        transaction.commit();
    });
}

QFuture<void> MessageTemplatesRepository::deleteTemplate(const MessageTemplate& messageTemplate,
                                                         const Actor& actor) const
{
    return database_.run([id = messageTemplate.id, uuid = messageTemplate.uuid, name = messageTemplate.name, actor,
                          now = clock_()](SqlConnection& c) {
        requireTemplates(c, actor, QStringLiteral("Deleting a template"));
        Transaction transaction(c);
        // A soft delete: deleted_at and updatedAt get the same instant. The listing's "deleted_at
        // IS NULL" filter then hides the row.
        c.update(
            MessageTemplatesCompanion{
                .updatedAt = now,
                .deletedAt = std::optional<QDateTime>(now),
                .syncStatus = kPending,
            },
            QStringLiteral("id = ?"), {id});
        AuditWriter::write(
            c, {QStringLiteral("delete"), kTemplateEntity, uuid, QStringLiteral("Deleted template: ") + name, actor});
        transaction.commit();
    });
}

}  // namespace virav
