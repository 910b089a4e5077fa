#pragma once

#include "core/compliance/compliance.h"
#include "core/compliance/compliance_config.h"
#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"
#include "tables/collection_accounts_table.h"

#include <QFuture>
#include <QString>

namespace virav {

class AppDatabase;
class SqlConnection;

// The compliance settings in the "compliance_config" row of app_settings, today's contact
// attempts on an account, and the contact check built from both. The row stays on this PC: it is
// not synchronised. Database failures reach the caller through the future.
class ComplianceSettingsStore {
public:
    static inline const QString kSettingsKey = QStringLiteral("compliance_config");

    explicit ComplianceSettingsStore(AppDatabase& database, platform::Clock clock = platform::systemClock());

    // The stored settings; the defaults when there is no row or its text is unreadable.
    QFuture<ComplianceConfig> complianceConfig() const;

    // Replaces the row and writes the audit entry in one transaction: both or neither. Only the
    // super administrator and administrators may, judged by the actor's stored user row
    // (PermissionDeniedError otherwise); settings with a validationError() are refused with
    // std::invalid_argument carrying that message. A refused call writes nothing.
    QFuture<void> setComplianceConfig(const ComplianceConfig& config, const Actor& actor) const;

    // Today's calls, texts and field visits on the account, by any agent, not soft-deleted,
    // logged at or after local midnight.
    QFuture<qint64> attemptsToday(const QString& accountUuid) const;

    // The rule for contacting the account now: sms picks the SMS consent, otherwise the call
    // consent. The settings and the count are read afresh in one job, so both see the same data.
    QFuture<ComplianceResult> checkContact(const CollectionAccount& account, bool sms) const;
    // The SMS rule as checkContact gives it, asked before a text goes out: the actor is refused
    // (PermissionDeniedError) as logging the text would refuse them, a user who may no longer act or
    // an account outside their scope, so nothing is sent that could not be logged.
    QFuture<ComplianceResult> checkOutgoingSms(const CollectionAccount& account, const Actor& actor) const;

    // The parts of the jobs above, for a caller already running on the database worker.
    static ComplianceConfig readConfig(SqlConnection& connection);
    static qint64 countAttemptsSince(SqlConnection& connection, const QString& accountUuid, const QDateTime& since);

private:
    static ComplianceResult contactRule(SqlConnection& connection, const CollectionAccount& account, bool sms,
                                        const QDateTime& now);

    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
