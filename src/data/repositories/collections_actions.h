#pragma once

#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <optional>

namespace virav {

class AppDatabase;
class SqlConnection;

// One piece of account work as the log-action dialog, a blast or the dialer hands it in. Texts
// arrive trimmed, empty texts as none; amounts are centavos.
struct ActivityInput {
    QString type;       // an ActivityType code
    QString direction;  // "in" or "out"
    std::optional<QString> notes;
    std::optional<QString> disposition;
    std::optional<qint64> promisedCents;
    std::optional<QDateTime> promisedDate;
    std::optional<QDateTime> followUpDate;
    std::optional<QString> responseType;
};

// The tracker fields of an account as the tracker dialog saves them: absent texts and dates clear
// their columns, the two amounts are always written.
struct TrackerInput {
    std::optional<QString> campaign;
    qint64 discountAmountCents = 0;
    std::optional<QDateTime> fieldDate;
    std::optional<QString> level;
    qint64 plusObCents = 0;
    std::optional<QString> statusField;
};

// A field visit: done when it carries a field disposition, scheduled otherwise.
struct VisitInput {
    std::optional<QString> area;
    std::optional<QString> fieldDisposition;
    std::optional<QString> result;
    std::optional<QDateTime> scheduledDate;
    bool signedPromise = false;
};

// The account actions of the collections engine: each writes the account, its history row and its
// audit entry in one transaction, all or nothing. Values derived from the account (attempt number,
// previous status, stored status field, the name in texts) come from the row as stored when the
// transaction runs, not from the caller's copy, so two actions on one account never lose an update.
// The caller's copy only names the account (by id). Database failures reach the caller through
// the future; an account that no longer exists fails with a clear error and writes nothing.
// A write whose acting user is deactivated, deleted or unknown here fails with PermissionDeniedError
// and writes nothing, as does one that names nobody; so does one on an account outside the actor's
// scope (ActorScope). Assigning also needs the right AssignAccounts (access_right: CRM reached, and
// a role that may assign there), and an assignee who is a stored, active user.
class CollectionsActions {
public:
    explicit CollectionsActions(AppDatabase& database, platform::Clock clock = platform::systemClock());

    QFuture<void> logActivity(const CollectionAccount& account, const Actor& actor, const ActivityInput& input) const;
    QFuture<void> setConsent(const CollectionAccount& account, const Actor& actor, std::optional<bool> call,
                             std::optional<bool> sms) const;
    QFuture<void> setDoNotContact(const CollectionAccount& account, bool doNotContact, const Actor& actor) const;
    // Audited as "<old> → <new>" with the status labels, in the same transaction as the change.
    QFuture<void> setStatus(const CollectionAccount& account, const QString& status, const Actor& actor) const;
    QFuture<void> assign(const CollectionAccount& account, const std::optional<QString>& assigneeUuid,
                         const Actor& actor, const std::optional<QString>& assigneeName) const;
    QFuture<void> markPtp(const CollectionActivity& promise, bool kept, const Actor& actor) const;
    QFuture<void> updateTracker(const CollectionAccount& account, const Actor& actor,
                                const TrackerInput& tracker) const;
    QFuture<void> addSkiptrace(const CollectionAccount& account, const Actor& actor,
                               const std::optional<QString>& foundAddress, const std::optional<QString>& foundContact,
                               const std::optional<QString>& source) const;
    QFuture<void> scheduleVisit(const CollectionAccount& account, const Actor& actor, const VisitInput& visit) const;
    QFuture<void> endorse(const CollectionAccount& account, const QString& team, const Actor& actor,
                          const std::optional<QString>& notes) const;

    // Logging for a job already running on the database worker (the dialer-result import), inside
    // the caller's transaction. storedAccount must be the row as read in that same transaction.
    static void logActivity(SqlConnection& connection, const CollectionAccount& storedAccount, const Actor& actor,
                            const ActivityInput& input, const QDateTime& now);

private:
    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
