/*
 * Turns blast sends into activity history. Each job first checks that the actor may blast on the
 * channel, then reads the account, the compliance settings and today's attempt count from the
 * database. checkStored decides whether contact is allowed; recordStored enforces the actor's
 * scope and logs an outgoing activity through CollectionsActions. checkAndRecord runs the two for
 * each entry in one transaction, so later entries see the attempts of earlier ones.
 */
#include "data/repositories/blast_recorder.h"

#include "data/database/app_database.h"
#include "data/database/sql_connection.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/actor_scope.h"
#include "data/repositories/collections_actions.h"
#include "data/repositories/compliance_settings_store.h"
#include "data/repositories/stored_row.h"

namespace virav {
namespace {

// Operation names handed to the permission and scope checks.
const QString kSending = QStringLiteral("Sending a blast message");
const QString kRecording = QStringLiteral("Recording a blast message");

}  // namespace

BlastRecorder::BlastRecorder(AppDatabase& database, platform::Clock clock)
    : database_(database),
      clock_(std::move(clock))
{}

ComplianceResult BlastRecorder::checkStored(SqlConnection& connection, qint64 accountId, const QDateTime& now)
{
    const CollectionAccount account = storedAccount(connection, accountId);
    const ComplianceConfig config = ComplianceSettingsStore::readConfig(connection);
    // Attempts are counted from the start of today in local time: at 14:30 local, everything since
    // 00:00 that day counts toward the daily cap.
    const QDateTime midnight(now.toLocalTime().date(), QTime(0, 0));
    const qint64 attempts = ComplianceSettingsStore::countAttemptsSince(connection, account.uuid, midnight);
    return Compliance::check(account.agingDays, now, attempts, config, account.consentSms, account.doNotContact);
}

void BlastRecorder::recordStored(SqlConnection& connection, const BlastEntry& entry, const QString& channel,
                                 const Actor& actor, const QDateTime& now)
{
    ActivityInput input;
    input.type = channel;
    input.direction = QStringLiteral("out");
    input.notes = entry.note;
    const CollectionAccount account = storedAccount(connection, entry.accountId);
    // The scope check runs here, after the account is read, and throws for an account the actor
    // may not reach.
    ActorScope::requireAccount(connection, actor, account, kRecording);
    CollectionsActions::logActivity(connection, account, actor, input, now);
}

namespace {

// A blast is sent and recorded for whoever reaches the blasting section of its channel.
void requireBlasting(SqlConnection& c, const Actor& actor, const QString& channel, const QString& operation)
{
    // Only the exact string "email" selects Email Blasting; any other channel value checks the SMS
    // section.
    const Section section = channel == QLatin1String("email") ? Section::EmailBlast : Section::SmsBlast;
    ActorPermissions::requireSection(c, actor, section, operation);
}

}  // namespace

QFuture<ComplianceResult> BlastRecorder::check(qint64 accountId, const QString& channel, const Actor& actor) const
{
    return database_.run([accountId, channel, actor, now = clock_()](SqlConnection& c) {
        requireBlasting(c, actor, channel, kSending);
        // Scope is checked before anything is sent; no transaction is opened, since the job only
        // reads.
        ActorScope::requireAccountId(c, actor, accountId, kSending);
        return checkStored(c, accountId, now);
    });
}

QFuture<void> BlastRecorder::record(const BlastEntry& entry, const QString& channel, const Actor& actor) const
{
    return database_.run([entry, channel, actor, now = clock_()](SqlConnection& c) {
        // The section check runs before the transaction; compliance is not checked again here,
        // only scope inside recordStored.
        requireBlasting(c, actor, channel, kRecording);
        Transaction transaction(c);
        recordStored(c, entry, channel, actor, now);
        transaction.commit();
    });
}

QFuture<std::vector<ComplianceResult>> BlastRecorder::checkAndRecord(const std::vector<BlastEntry>& entries,
                                                                     const QString& channel, const Actor& actor) const
{
    return database_.run([entries, channel, actor, now = clock_()](SqlConnection& c) {
        requireBlasting(c, actor, channel, kRecording);
        Transaction transaction(c);
        std::vector<ComplianceResult> results;
        results.reserve(entries.size());
        for (const BlastEntry& entry : entries) {
            results.push_back(checkStored(c, entry.accountId, now));
            // A refused entry gets its result but no activity, so it never reaches the scope
            // check; an allowed entry out of scope throws and leaves the job before commit.
            if (results.back().allowed)
                recordStored(c, entry, channel, actor, now);
        }
        transaction.commit();
        return results;
    });
}

}  // namespace virav
