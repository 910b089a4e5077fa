/*
 * Reads and writes the compliance settings row, counts an account's contact attempts since local
 * midnight, and combines both into a contact decision. Each public method queues one job on the
 * database worker. The static readConfig and countAttemptsSince are the pieces those jobs share,
 * and contactRule calls both inside the same job. The clock is read on the calling thread when a
 * job is queued, so "now" and "today" are the moment of the call, not of the job.
 */
#include "data/repositories/compliance_settings_store.h"

#include "data/database/app_database.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/actor_scope.h"
#include "tables/app_settings_table.h"
#include "tables/collection_accounts_table.h"

#include <stdexcept>
#include <utility>

namespace virav {
namespace {

QDateTime startOfLocalDay(const QDateTime& now)
{
    // Midnight at the start of now's local calendar day, in local time: 15:30 local gives 00:00 of
    // the same local date.
    return QDateTime(now.toLocalTime().date(), QTime(0, 0));
}

QString auditDetail(const ComplianceConfig& config)
{
    return config.killSwitch ? QStringLiteral("Updated compliance settings (KILL SWITCH ON).")
                             : QStringLiteral("Updated compliance settings.");
}

}  // namespace

ComplianceSettingsStore::ComplianceSettingsStore(AppDatabase& database, platform::Clock clock)
    : database_(database),
      clock_(std::move(clock))
{}

ComplianceConfig ComplianceSettingsStore::readConfig(SqlConnection& connection)
{
    const auto row =
        connection.selectRow<AppSetting>(QStringLiteral("SELECT * FROM app_settings WHERE key = ?"), {kSettingsKey});
    // A missing row passes nullopt, which fromJson turns into the defaults, as it does with text
    // it cannot read.
    return ComplianceConfig::fromJson(row ? row->value : std::nullopt);
}

qint64 ComplianceSettingsStore::countAttemptsSince(SqlConnection& connection, const QString& accountUuid,
                                                   const QDateTime& since)
{
    // Only calls, texts and field visits that are not soft-deleted are counted. occurred_at is
    // compared as seconds since the epoch, so since must be an instant.
    const auto row = connection.selectFirst(
        QStringLiteral("SELECT COUNT(id) AS n FROM collection_activities WHERE account_uuid = ? "
                       "AND deleted_at IS NULL AND type IN ('call', 'sms', 'field') AND occurred_at >= ?"),
        {accountUuid, since.toSecsSinceEpoch()});
    return row ? row->integer(u"n").value_or(0) : 0;
}

QFuture<ComplianceConfig> ComplianceSettingsStore::complianceConfig() const
{
    return database_.run([](SqlConnection& c) { return readConfig(c); });
}

QFuture<void> ComplianceSettingsStore::setComplianceConfig(const ComplianceConfig& config, const Actor& actor) const
{
    return database_.run(
        [config, json = config.toJsonText(), detail = auditDetail(config), now = clock_(), actor](SqlConnection& c) {
            // The right is checked and the settings validated before the transaction opens, so a
            // refusal throws with nothing written.
            ActorPermissions::requireRight(c, actor, AccessRight::ChangeCompliance,
                                           QStringLiteral("Changing the compliance settings"));
            if (const auto error = config.validationError())
                throw std::invalid_argument(error->toStdString());
            Transaction transaction(c);
            c.insertOrUpdate(AppSettingsCompanion{.key = kSettingsKey, .value = json, .updatedAt = now});
            AuditWriter::write(
                c, {QStringLiteral("compliance_config"), QStringLiteral("system"), std::nullopt, detail, actor});
            transaction.commit();
        });
}

QFuture<qint64> ComplianceSettingsStore::attemptsToday(const QString& accountUuid) const
{
    // since is taken from the clock at call time, so a job that runs after midnight still counts
    // from the day the call was made.
    return database_.run([accountUuid, since = startOfLocalDay(clock_())](SqlConnection& c) {
        return countAttemptsSince(c, accountUuid, since);
    });
}

ComplianceResult ComplianceSettingsStore::contactRule(SqlConnection& c, const CollectionAccount& account, bool sms,
                                                      const QDateTime& now)
{
    const ComplianceConfig config = readConfig(c);
    const qint64 attempts = countAttemptsSince(c, account.uuid, startOfLocalDay(now));
    // sms only picks which consent flag is passed; the do-not-contact flag is passed either way.
    return Compliance::check(account.agingDays, now, attempts, config, sms ? account.consentSms : account.consentCall,
                             account.doNotContact);
}

QFuture<ComplianceResult> ComplianceSettingsStore::checkContact(const CollectionAccount& account, bool sms) const
{
    return database_.run(
        [account, sms, now = clock_()](SqlConnection& c) { return contactRule(c, account, sms, now); });
}

QFuture<ComplianceResult> ComplianceSettingsStore::checkOutgoingSms(const CollectionAccount& account,
                                                                    const Actor& actor) const
{
    return database_.run([account, actor, now = clock_()](SqlConnection& c) {
        const QString operation = QStringLiteral("Sending an SMS");
        // The actor checks run first, so a refused actor gets PermissionDeniedError and no rule is
        // evaluated.
        ActorPermissions::requireLiveActor(c, actor, operation);
        ActorScope::requireAccountId(c, actor, account.id, operation);
        return contactRule(c, account, true, now);
    });
}

}  // namespace virav
