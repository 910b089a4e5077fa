#pragma once

#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"
#include "tables/message_templates_table.h"

#include <QFuture>
#include <QString>

#include <optional>
#include <vector>

namespace virav {

class AppDatabase;

// The message-template side of the collections repository: lists one scope of one kind, creates,
// edits and soft-deletes templates. A write needs a live user who reaches the templates, from the
// Templates section or from an account's template chooser (PermissionDeniedError otherwise), and is
// audited under that user.
class MessageTemplatesRepository {
public:
    explicit MessageTemplatesRepository(AppDatabase& database, platform::Clock clock = platform::systemClock());

    // Live templates of a kind ("sms" or "letter"). No client: the global ones only. A client: its
    // own, plus the global ones after them with includeGlobal. By client then sort order.
    QFuture<std::vector<MessageTemplate>> templates(const QString& kind, std::optional<qint64> clientId,
                                                    bool includeGlobal = false) const;
    // Sort order 0, a new uuid; the stored row as read back.
    QFuture<MessageTemplate> createTemplate(const QString& name, const QString& kind, const QString& body,
                                            const std::optional<QString>& category, std::optional<qint64> clientId,
                                            const Actor& actor) const;
    // Changes the texts only (no category clears it); kind and client stay.
    QFuture<void> updateTemplate(const MessageTemplate& messageTemplate, const QString& name, const QString& body,
                                 const std::optional<QString>& category, const Actor& actor) const;
    // Marks the row deleted, stamped as any other change: with the stamp it had, the other PCs'
    // live copies would tie with it and win on content, so the deletion would never show there.
    QFuture<void> deleteTemplate(const MessageTemplate& messageTemplate, const Actor& actor) const;

private:
    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
