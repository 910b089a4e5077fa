/*
 * Applies an agent's actions to a collection account: logging activities, consent and
 * Do-Not-Contact flags, status, assignment, promise results, tracker fields, skip-traces, field
 * visits and endorsements. Each public call copies the account id and the clock time on the
 * calling thread, then, in one job on the database worker, checks the acting user and that the
 * account lies in the user's scope, re-reads the stored account and, inside a transaction, writes
 * the account change marked pending sync, any history row and the audit entry. The logActivity
 * overload that takes a connection runs inside the caller's own transaction, so a caller can log
 * many activities in one job.
 */
#include "data/repositories/collections_actions.h"

#include "core/collections/account_status.h"
#include "core/collections/activity_type.h"
#include "core/collections/disposition.h"
#include "core/collections/field_disposition.h"
#include "core/collections/team.h"
#include "core/collections/text_trim.h"
#include "core/collections/visit_status.h"
#include "core/platform/uuid.h"
#include "data/database/account_attempts.h"
#include "data/database/app_database.h"
#include "data/database/column_stamps.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/actor_scope.h"
#include "data/repositories/stored_actor.h"
#include "data/repositories/stored_row.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"
#include "tables/field_visits_table.h"
#include "tables/skiptrace_logs_table.h"

#include <stdexcept>
#include <utility>

namespace virav {
namespace {

// The filter every account update by id uses.
const QString kAccountById = QStringLiteral("id = ?");

// Callers hand in trimmed texts with empty ones as none; a blank that slips through must not
// produce a dangling " — " or ": " in a history text, so it counts as none here as well.
std::optional<QString> given(const std::optional<QString>& text)
{
    // A text with content is returned unchanged, untrimmed; only a missing or blank one becomes
    // none.
    if (!text || isBlankText(*text))
        return std::nullopt;
    return text;
}

CollectionActivity storedActivity(SqlConnection& c, qint64 id)
{
    // Reads the activity row by id, with the message storedRow is given for a row that is gone.
    return storedRow<CollectionActivity>(c, id, QStringLiteral("The activity no longer exists."));
}

// Every account change also marks the row for the next synchronisation.
CollectionAccountsCompanion accountChange(const QDateTime& now)
{
    // Only the stamp and the sync flag are set here; each caller adds the columns it changes.
    return CollectionAccountsCompanion{.updatedAt = now, .syncStatus = kSyncPending};
}

// A miss means the account went away after it was read (the dialer import reads in its own
// job); refusing keeps the history from pointing at an account that is not there.
void updateAccount(SqlConnection& c, const CollectionAccountsCompanion& change, qint64 id)
{
    // A DatabaseError ends the job before commit is reached, so neither the history row nor the
    // audit entry is committed with it.
    if (c.update(change, kAccountById, {id}) == 0)
        throw DatabaseError(QStringLiteral("The account no longer exists."));
}

void audit(SqlConnection& c, const QString& action, const std::optional<QString>& entityUuid, const QString& detail,
           const Actor& actor)
{
    AuditWriter::write(c, {action, kAccountAuditEntity, entityUuid, detail, actor});
}

QString logDetail(const QString& type, const QString& customerName, const std::optional<QString>& disposition)
{
    // The text is the type's label, " on ", and the customer name, then " — " and the
    // disposition's label when one was given, and a closing period.
    QString detail = ActivityType::label(type) + QStringLiteral(" on ") + customerName;
    if (disposition)
        detail += QStringLiteral(" \u2014 ") + Disposition::label(*disposition);
    return detail + QLatin1Char('.');
}

// The status an activity sets; none where it only works one out from what the account holds.
std::optional<QString> statusSet(const QString& type)
{
    // Only a promise and a payment set a status outright; every other type leaves it to putToWork.
    if (type == ActivityType::kPtp)
        return AccountStatus::kPtp;
    if (type == ActivityType::kPayment)
        return AccountStatus::kPaid;
    return std::nullopt;
}

// Any other activity puts a "new" account to work. That is worked out from the record, not set by
// anyone: the status takes a stamp only a second past the one it replaces, so that a status set
// on another PC meanwhile (the account written off a second before this PC's first call reached
// it) outranks it on every PC, while a PC that still holds "new" takes "in_progress".
void putToWork(SqlConnection& c, qint64 id)
{
    // The WHERE on status ?3 ("new") turns the update into a no-op when the row no longer holds
    // "new". The status's own stamp becomes its old stamp plus one, rather than the activity's
    // time.
    c.execute(QStringLiteral("UPDATE collection_accounts SET status = ?1, %1 WHERE id = ?2 AND status = ?3")
                  .arg(ColumnStamps::assignmentSql(ColumnStamps::stampOfSql(QStringLiteral("status")) +
                                                       QStringLiteral(" + 1"),
                                                   {{QStringLiteral("status"), QStringLiteral("1")}})),
              {AccountStatus::kInProgress, id, AccountStatus::kNew});
}

}  // namespace

CollectionsActions::CollectionsActions(AppDatabase& database, platform::Clock clock)
    : database_(database),
      clock_(std::move(clock))
{}

// A promised amount of zero or less throws invalid_argument before the savepoint opens, so nothing
// is written for that activity.
void CollectionsActions::logActivity(SqlConnection& connection, const CollectionAccount& storedAccount,
                                     const Actor& actor, const ActivityInput& input, const QDateTime& now)
{
    // Whatever a dialog let through, a promise of nothing is not one.
    if (input.promisedCents && *input.promisedCents <= 0)
        throw std::invalid_argument("The promised amount must be above zero.");
    // A savepoint inside the caller's transaction: a caller that skips a failed row keeps no
    // activity without its account update.
    Transaction transaction(connection);
    // Only contact attempts take an attempt number and change the account's attempt count and
    // time.
    const bool attempt = ActivityType::isContactAttempt(input.type);
    const auto disposition = given(input.disposition);
    // The count of the account's live attempts with this one, not the stored count plus one: an
    // attempt logged on another PC meanwhile counts too, as it will on every PC.
    const qint64 attempts =
        attempt ? AccountAttempts::count(connection, storedAccount.uuid) + 1 : storedAccount.attempts;

    auto activity = CollectionActivitiesCompanion::insert(platform::newUuid(), storedAccount.uuid);
    StoredActor::nameAgent(connection, actor, activity);
    activity.type = input.type;
    activity.disposition = disposition;
    activity.remarks = given(input.notes);
    // Whether the contact connected and its disposition group are both derived from the
    // disposition, and both stay none without one.
    activity.connected = disposition ? std::optional<bool>(Disposition::isConnected(*disposition)) : std::nullopt;
    activity.dispositionGroup = disposition ? std::optional<QString>(Disposition::group(*disposition)) : std::nullopt;
    activity.attemptNo = attempt ? std::optional<qint64>(attempts) : std::nullopt;
    // Only an empty direction becomes none; the direction is not passed through given.
    activity.direction = input.direction.isEmpty() ? std::nullopt : std::optional<QString>(input.direction);
    activity.responseType = given(input.responseType);
    activity.ptpAmountCents = input.promisedCents;
    activity.ptpDate = input.promisedDate;
    activity.followUpDate = input.followUpDate;
    activity.occurredAt = now;
    // stampedAt gives the row the same now as the account change and occurredAt.
    connection.insert(stampedAt(std::move(activity), now));

    auto change = accountChange(now);
    // lastContactAt is set for every activity type, not only for contact attempts.
    change.lastContactAt = std::optional<QDateTime>(now);
    // Without a disposition, the account keeps its last one.
    if (disposition)
        change.lastDisposition = disposition;
    // An activity never clears a follow-up date.
    if (input.followUpDate)
        change.nextFollowUp = input.followUpDate;
    // A promise is written whole: an amount without a date clears the old date.
    if (input.type == ActivityType::kPtp || input.promisedCents || input.promisedDate) {
        // A promise of 5000 cents with no date stores 5000 and clears ptpDate. Any type that
        // carries an amount or a date writes the pair as well.
        change.ptpAmountCents = input.promisedCents;
        change.ptpDate = input.promisedDate;
    }
    if (attempt) {
        change.attempts = attempts;
        change.lastAttemptAt = std::optional<QDateTime>(now);
    }
    const std::optional<QString> status = statusSet(input.type);
    if (status)
        change.status = *status;
    updateAccount(connection, change, storedAccount.id);
    // This checks the caller's copy of the account; putToWork checks "new" again in SQL against
    // the stored row.
    if (!status && storedAccount.status == AccountStatus::kNew)
        putToWork(connection, storedAccount.id);

    audit(connection, QStringLiteral("log_activity"), storedAccount.uuid,
          logDetail(input.type, storedAccount.customerName, disposition), actor);
    transaction.commit();
}

QFuture<void> CollectionsActions::logActivity(const CollectionAccount& account, const Actor& actor,
                                              const ActivityInput& input) const
{
    // The account is re-read inside the job by id, so the activity works from the stored row and
    // not from the caller's possibly stale copy.
    return database_.run([id = account.id, actor, input, now = clock_()](SqlConnection& c) {
        ActorPermissions::requireLiveActor(c, actor, QStringLiteral("Logging an activity"));
        ActorScope::requireAccountId(c, actor, id, QStringLiteral("Logging an activity"));
        Transaction transaction(c);
        logActivity(c, storedAccount(c, id), actor, input, now);
        transaction.commit();
    });
}

QFuture<void> CollectionsActions::setConsent(const CollectionAccount& account, const Actor& actor,
                                             std::optional<bool> call, std::optional<bool> sms) const
{
    // Each of call and sms is written only when given. With neither given, the stamp, the sync
    // flag and the audit entry are still written.
    return database_.run([id = account.id, actor, call, sms, now = clock_()](SqlConnection& c) {
        ActorPermissions::requireLiveActor(c, actor, QStringLiteral("Changing the consent"));
        ActorScope::requireAccountId(c, actor, id, QStringLiteral("Changing the consent"));
        Transaction transaction(c);
        const CollectionAccount stored = storedAccount(c, id);
        auto change = accountChange(now);
        if (call)
            change.consentCall = *call;
        if (sms)
            change.consentSms = *sms;
        updateAccount(c, change, id);
        audit(c, QStringLiteral("set_consent"), stored.uuid,
              QStringLiteral("Updated consent for %1.").arg(stored.customerName), actor);
        transaction.commit();
    });
}

QFuture<void> CollectionsActions::setDoNotContact(const CollectionAccount& account, bool doNotContact,
                                                  const Actor& actor) const
{
    return database_.run([id = account.id, doNotContact, actor, now = clock_()](SqlConnection& c) {
        ActorPermissions::requireLiveActor(c, actor, QStringLiteral("Changing Do-Not-Contact"));
        ActorScope::requireAccountId(c, actor, id, QStringLiteral("Changing Do-Not-Contact"));
        Transaction transaction(c);
        const CollectionAccount stored = storedAccount(c, id);
        auto change = accountChange(now);
        change.doNotContact = doNotContact;
        updateAccount(c, change, id);
        // The action is set_dnc or clear_dnc according to the requested value, even when the flag
        // already had it.
        audit(c, doNotContact ? QStringLiteral("set_dnc") : QStringLiteral("clear_dnc"), stored.uuid,
              QStringLiteral("%1 Do-Not-Contact for %2.")
                  .arg(doNotContact ? QStringLiteral("Flagged") : QStringLiteral("Cleared"), stored.customerName),
              actor);
        transaction.commit();
    });
}

QFuture<void> CollectionsActions::setStatus(const CollectionAccount& account, const QString& status,
                                            const Actor& actor) const
{
    // The status is stored as passed; the audit text reads as the stored old status's label, an
    // arrow, and the new one's label.
    return database_.run([id = account.id, status, actor, now = clock_()](SqlConnection& c) {
        ActorPermissions::requireLiveActor(c, actor, QStringLiteral("Changing the status"));
        ActorScope::requireAccountId(c, actor, id, QStringLiteral("Changing the status"));
        Transaction transaction(c);
        const CollectionAccount stored = storedAccount(c, id);
        auto change = accountChange(now);
        change.status = status;
        updateAccount(c, change, id);
        audit(c, QStringLiteral("set_status"), stored.uuid,
              AccountStatus::label(stored.status) + QStringLiteral(" \u2192 ") + AccountStatus::label(status), actor);
        transaction.commit();
    });
}

QFuture<void> CollectionsActions::assign(const CollectionAccount& account, const std::optional<QString>& assigneeUuid,
                                         const Actor& actor, const std::optional<QString>& assigneeName) const
{
    // given turns a blank assignee uuid into none, so a blank uuid unassigns the account.
    return database_.run([id = account.id, assigneeUuid = given(assigneeUuid), actor,
                          assigneeName = given(assigneeName), now = clock_()](SqlConnection& c) {
        // Assigning needs the AssignAccounts right, and a named assignee must also pass
        // requireAssignee before anything is written.
        ActorPermissions::requireRight(c, actor, AccessRight::AssignAccounts, QStringLiteral("Assigning an account"));
        ActorScope::requireAccountId(c, actor, id, QStringLiteral("Assigning an account"));
        if (assigneeUuid)
            ActorScope::requireAssignee(c, *assigneeUuid, QStringLiteral("Assigning an account"));
        Transaction transaction(c);
        const CollectionAccount stored = storedAccount(c, id);

        auto change = accountChange(now);
        // Unassigning clears the name as well, whatever name came along.
        change.assignedTo = assigneeUuid;
        change.assignedName = assigneeUuid ? assigneeName : std::nullopt;
        updateAccount(c, change, id);

        // The shown assignee is the name, or else the uuid: uuid "u1" with no name gives "Assigned
        // to u1.", and the account's assigned name is stored as none.
        const std::optional<QString> assignee =
            assigneeUuid ? std::optional<QString>(assigneeName.value_or(*assigneeUuid)) : std::nullopt;
        auto activity = CollectionActivitiesCompanion::insert(platform::newUuid(), stored.uuid);
        StoredActor::nameAgent(c, actor, activity);
        activity.type = ActivityType::kAssign;
        activity.remarks = std::optional<QString>(assignee ? QStringLiteral("Assigned to %1.").arg(*assignee)
                                                           : QStringLiteral("Unassigned."));
        activity.occurredAt = now;
        c.insert(stampedAt(std::move(activity), now));

        audit(c, QStringLiteral("assign"), stored.uuid,
              assignee ? QStringLiteral("Assigned %1 to %2.").arg(stored.customerName, *assignee)
                       : QStringLiteral("Unassigned %1.").arg(stored.customerName),
              actor);
        transaction.commit();
    });
}

QFuture<void> CollectionsActions::markPtp(const CollectionActivity& promise, bool kept, const Actor& actor) const
{
    // The scope check reads the activity before the transaction opens, and the activity is read
    // again inside it for the writes.
    return database_.run([id = promise.id, kept, actor, now = clock_()](SqlConnection& c) {
        ActorPermissions::requireLiveActor(c, actor, QStringLiteral("Marking a promise to pay"));
        ActorScope::requireAccountUuid(c, actor, storedActivity(c, id).accountUuid,
                                       QStringLiteral("Marking a promise to pay"));
        Transaction transaction(c);
        const CollectionActivity stored = storedActivity(c, id);

        c.update(
            CollectionActivitiesCompanion{
                .ptpKept = std::optional<bool>(kept),
                .updatedAt = now,
                .syncStatus = kSyncPending,
            },
            QStringLiteral("id = ?"), {id});

        // A kept promise leaves the account's status as it is; a broken one puts it back to work.
        // Either way the account takes the record's stamp, so that the record brings it back on a
        // PC that removed it meanwhile.
        auto change = accountChange(now);
        // A kept promise sets no status; a broken one sets "in_progress".
        if (!kept)
            change.status = AccountStatus::kInProgress;
        // The activity holds the account's uuid, not its id, so the account is updated by uuid and
        // a miss throws like updateAccount.
        if (c.update(change, QStringLiteral("uuid = ?"), {stored.accountUuid}) == 0)
            throw DatabaseError(QStringLiteral("The account no longer exists."));

        audit(c, QStringLiteral("ptp_result"), stored.accountUuid,
              kept ? QStringLiteral("PTP kept.") : QStringLiteral("PTP broken."), actor);
        transaction.commit();
    });
}

QFuture<void> CollectionsActions::updateTracker(const CollectionAccount& account, const Actor& actor,
                                                const TrackerInput& tracker) const
{
    // Every tracker field is written as passed, and blank texts become none, so a blank field
    // clears the stored value.
    return database_.run([id = account.id, actor, tracker, now = clock_()](SqlConnection& c) {
        ActorPermissions::requireLiveActor(c, actor, QStringLiteral("Updating the tracker"));
        ActorScope::requireAccountId(c, actor, id, QStringLiteral("Updating the tracker"));
        Transaction transaction(c);
        const CollectionAccount stored = storedAccount(c, id);
        const auto statusField = given(tracker.statusField);

        auto change = accountChange(now);
        change.campaign = given(tracker.campaign);
        change.level = given(tracker.level);
        change.plusObCents = tracker.plusObCents;
        change.discountAmountCents = tracker.discountAmountCents;
        change.fieldDate = tracker.fieldDate;
        change.statusField = statusField;
        // The status date tells when the status field last changed, so an unchanged field leaves
        // it as stored (even one that cannot be read, which is not written back).
        if (statusField != stored.statusField)
            change.statusDate = statusField ? std::optional<QDateTime>(now) : std::nullopt;
        updateAccount(c, change, id);

        AuditWriter::write(c, {QStringLiteral("update"), kAccountAuditEntity, std::nullopt,
                               QStringLiteral("Updated tracker fields for %1.").arg(stored.customerName), actor});
        transaction.commit();
    });
}

QFuture<void> CollectionsActions::addSkiptrace(const CollectionAccount& account, const Actor& actor,
                                               const std::optional<QString>& foundAddress,
                                               const std::optional<QString>& foundContact,
                                               const std::optional<QString>& source) const
{
    // The three texts pass through given, so blank ones are stored as none. This call takes no
    // clock time.
    return database_.run([id = account.id, actor, foundAddress = given(foundAddress),
                          foundContact = given(foundContact), source = given(source)](SqlConnection& c) {
        ActorPermissions::requireLiveActor(c, actor, QStringLiteral("Adding a skip-trace"));
        ActorScope::requireAccountId(c, actor, id, QStringLiteral("Adding a skip-trace"));
        Transaction transaction(c);
        const CollectionAccount stored = storedAccount(c, id);

        auto log = SkiptraceLogsCompanion::insert(platform::newUuid(), stored.uuid);
        log.foundContact = foundContact;
        log.foundAddress = foundAddress;
        log.source = source;
        // The log names its agent from the stored actor, as the activity rows do.
        StoredActor::nameAgent(c, actor, log);
        // Only a skip-trace log row and its audit entry are written; the account row itself is not
        // updated.
        c.insert(log);

        audit(c, QStringLiteral("skiptrace"), stored.uuid,
              QStringLiteral("Skiptrace info added for %1.").arg(stored.customerName), actor);
        transaction.commit();
    });
}

QFuture<void> CollectionsActions::scheduleVisit(const CollectionAccount& account, const Actor& actor,
                                                const VisitInput& visit) const
{
    return database_.run([id = account.id, actor, visit, now = clock_()](SqlConnection& c) {
        ActorPermissions::requireLiveActor(c, actor, QStringLiteral("Scheduling a visit"));
        ActorScope::requireAccountId(c, actor, id, QStringLiteral("Scheduling a visit"));
        Transaction transaction(c);
        const CollectionAccount stored = storedAccount(c, id);
        // A given field disposition marks the visit completed and visited now; without one the
        // visit is only scheduled.
        const auto disposition = given(visit.fieldDisposition);
        const auto area = given(visit.area);

        auto row = FieldVisitsCompanion::insert(platform::newUuid(), stored.uuid);
        StoredActor::nameAgent(c, actor, row);
        // A blank area falls back to the account's stored area.
        row.area = area ? area : stored.area;
        row.disposition = disposition;
        row.result = given(visit.result);
        row.scheduledDate = visit.scheduledDate;
        row.signedPtp = visit.signedPromise;
        row.status = disposition ? VisitStatus::kCompleted : VisitStatus::kScheduled;
        row.visitedAt = disposition ? std::optional<QDateTime>(now) : std::nullopt;
        c.insert(stampedAt(std::move(row), now));
        // The account takes the visit's stamp, as with every record of its history.
        updateAccount(c, accountChange(now), id);

        // The audit action follows the same case: field_visit for a visit with a disposition,
        // field_schedule otherwise.
        if (disposition) {
            audit(c, QStringLiteral("field_visit"), stored.uuid,
                  QStringLiteral("Field visit (%1) for %2.")
                      .arg(FieldDisposition::label(*disposition), stored.customerName),
                  actor);
        } else {
            audit(c, QStringLiteral("field_schedule"), stored.uuid,
                  QStringLiteral("Scheduled field visit for %1.").arg(stored.customerName), actor);
        }
        transaction.commit();
    });
}

QFuture<void> CollectionsActions::endorse(const CollectionAccount& account, const QString& team, const Actor& actor,
                                          const std::optional<QString>& notes) const
{
    // given turns blank notes into none, so the remarks then end at the team label.
    return database_.run([id = account.id, team, actor, notes = given(notes), now = clock_()](SqlConnection& c) {
        ActorPermissions::requireLiveActor(c, actor, QStringLiteral("Endorsing an account"));
        ActorScope::requireAccountId(c, actor, id, QStringLiteral("Endorsing an account"));
        Transaction transaction(c);
        const CollectionAccount stored = storedAccount(c, id);
        const QString teamLabel = Team::label(team);

        // The status stays: an endorsed account is still worked, now by another team.
        auto change = accountChange(now);
        change.endorsedTeam = std::optional<QString>(team);
        change.endorsedAt = std::optional<QDateTime>(now);
        updateAccount(c, change, id);

        // With notes "call back" the remarks read "Endorsed to " plus the team's label, ": call
        // back" and a period.
        QString remarks = QStringLiteral("Endorsed to ") + teamLabel;
        if (notes)
            remarks += QStringLiteral(": ") + *notes;
        auto activity = CollectionActivitiesCompanion::insert(platform::newUuid(), stored.uuid);
        StoredActor::nameAgent(c, actor, activity);
        activity.type = ActivityType::kEndorse;
        activity.remarks = std::optional<QString>(remarks + QLatin1Char('.'));
        activity.occurredAt = now;
        c.insert(stampedAt(std::move(activity), now));

        audit(c, QStringLiteral("endorse"), stored.uuid,
              QStringLiteral("Endorsed %1 to %2.").arg(stored.customerName, teamLabel), actor);
        transaction.commit();
    });
}

}  // namespace virav
