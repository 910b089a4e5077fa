#pragma once

#include "core/compliance/compliance.h"
#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"

#include <QFuture>
#include <QString>

#include <vector>

namespace virav {

class AppDatabase;
class SqlConnection;

// One recipient of a blast with the note its activity will carry.
struct BlastEntry {
    qint64 accountId = 0;
    QString note;
};

// Writes a blast's history: for each recipient the contact rule is checked on the account as
// stored at that moment (a do-not-contact flag set after the list was read, the kill switch, the
// daily cap and the call window all hold), and only an allowed recipient gets its outgoing
// activity of the channel's type. Database failures reach the caller through the future.
// A write needs a live user who reaches the blasting section of its channel (SMS or Email
// Blasting); otherwise it fails with PermissionDeniedError and writes nothing; so does a recipient
// outside the actor's scope (ActorScope), which fails the whole batch.
class BlastRecorder {
public:
    explicit BlastRecorder(AppDatabase& database, platform::Clock clock = platform::systemClock());

    // The rule for the account now. A blast text is a written message: its consent is the SMS one.
    // Asked before a message goes out, so it refuses as record would (PermissionDeniedError) a
    // sender who may not blast on the channel or reach the account: nothing is sent that could not
    // be recorded.
    QFuture<ComplianceResult> check(qint64 accountId, const QString& channel, const Actor& actor) const;

    // Writes the outgoing activity of one recipient that was checked and sent to.
    QFuture<void> record(const BlastEntry& entry, const QString& channel, const Actor& actor) const;

    // Checks and, where allowed, records each entry in order, all in one transaction: on failure
    // nothing of the batch stays. One result per entry; each check sees the activities the
    // entries before it wrote.
    QFuture<std::vector<ComplianceResult>> checkAndRecord(const std::vector<BlastEntry>& entries,
                                                          const QString& channel, const Actor& actor) const;

private:
    static ComplianceResult checkStored(SqlConnection& connection, qint64 accountId, const QDateTime& now);
    static void recordStored(SqlConnection& connection, const BlastEntry& entry, const QString& channel,
                             const Actor& actor, const QDateTime& now);

    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
