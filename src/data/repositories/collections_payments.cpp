#include "data/repositories/collections_payments.h"

#include "core/collections/account_status.h"
#include "core/collections/activity_type.h"
#include "core/collections/arrangement_status.h"
#include "core/platform/uuid.h"
#include "data/database/account_balances.h"
#include "data/database/app_database.h"
#include "data/repositories/account_assignees.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/actor_scope.h"
#include "data/repositories/stored_actor.h"
#include "data/repositories/stored_row.h"
#include "tables/app_settings_table.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"
#include "tables/collection_payments_table.h"
#include "tables/payment_arrangements_table.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace virav {
namespace {

const QString kPaidDisposition = QStringLiteral("paid");

// Checked inside the job, before the transaction opens, so that the refusal arrives through the
// future like every other failure and nothing is written.
void requirePositive(qint64 amountCents)
{
    if (amountCents <= 0)
        throw std::invalid_argument("The amount must be above zero.");
}

PaymentArrangement storedArrangement(SqlConnection& c, qint64 id)
{
    return storedRow<PaymentArrangement>(c, id, QStringLiteral("The arrangement no longer exists."));
}

void touchAccount(SqlConnection& c, const QString& where, const SqlParams& params, const QDateTime& now)
{
    c.update(CollectionAccountsCompanion{.updatedAt = now, .syncStatus = kSyncPending}, where, params);
}

// Written so that no subtraction can overflow, whatever the stored balance.
qint64 balanceAfter(qint64 outstandingCents, qint64 amountCents)
{
    return outstandingCents <= amountCents ? 0 : outstandingCents - amountCents;
}

}  // namespace

CollectionsPayments::CollectionsPayments(AppDatabase& database, platform::Clock clock)
    : database_(database),
      clock_(std::move(clock))
{}

CfRates CollectionsPayments::readRates(SqlConnection& connection)
{
    const auto row = connection.selectRow<AppSetting>(QStringLiteral("SELECT * FROM app_settings WHERE key = ?"),
                                                      {CfRates::kSettingsKey});
    return CfRates::fromJson(row ? row->value : std::nullopt);
}

QFuture<CfRates> CollectionsPayments::cfRates() const
{
    return database_.run([](SqlConnection& c) { return readRates(c); });
}

QFuture<void> CollectionsPayments::recordPayment(const CollectionAccount& account, const Actor& actor,
                                                 qint64 amountCents, const QDateTime& paymentDate,
                                                 const QString& method, const std::optional<QString>& remarks) const
{
    return database_.run([id = account.id, actor, amountCents, paymentDate, method, remarks,
                          now = clock_()](SqlConnection& c) {
        ActorPermissions::requireLiveActor(c, actor, QStringLiteral("Recording a payment"));
        ActorScope::requireAccountId(c, actor, id, QStringLiteral("Recording a payment"));
        requirePositive(amountCents);
        Transaction transaction(c);
        const CollectionAccount stored = storedAccount(c, id);

        // Credited to the account's assignee; an account that is nobody's work (never dealt, or
        // dealt to a user since removed or not known here) credits whoever records the payment,
        // never a user who no longer exists. Each column falls back on its own.
        CollectionAccount credited = stored;
        AccountAssignees::showNobodysAsUnassigned(c, credited);
        const RecordedUser recorder = StoredActor::recorded(c, actor);
        auto payment = CollectionPaymentsCompanion::insert(platform::newUuid(), stored.uuid, paymentDate);
        payment.agentUuid = credited.assignedTo ? credited.assignedTo : recorder.uuid;
        payment.agentName = credited.assignedName ? credited.assignedName : recorder.name;
        payment.amountCents = amountCents;
        payment.cfRateBps = qint64(readRates(c).rateFor(stored.dpdBucket));
        payment.dpdBucket = std::optional<QString>(stored.dpdBucket);
        payment.method = method;
        payment.remarks = remarks;
        // The balance follows every live payment, those another PC recorded included, so that a
        // payment here never drops one that arrived from elsewhere.
        AccountBalances balances(c);
        const std::string uuid = stored.uuid.toStdString();
        balances.recordMissing(uuid);
        // The payment takes the account's stamp, past the account's own as every change of it does:
        // a balance another PC set later by its clock must not count a payment made after it here.
        const QDateTime stamp = std::max(now, stored.updatedAt.addSecs(1));
        c.insert(stampedAt(std::move(payment), stamp));
        const auto owed = balances.owed(uuid);
        const qint64 outstanding = owed ? owed->cents : balanceAfter(stored.outstandingCents, amountCents);
        c.update(
            CollectionAccountsCompanion{
                .outstandingCents = outstanding,
                .lastPaymentDate = std::optional<QDateTime>(paymentDate),
                .lastPaymentCents = amountCents,
                .status = outstanding == 0 ? AccountStatus::kPaid : AccountStatus::kInProgress,
                .lastContactAt = std::optional<QDateTime>(now),
                .updatedAt = now,
                .syncStatus = kSyncPending,
            },
            QStringLiteral("id = ?"), {id});

        // Dated on the payment day, so a back-dated payment shows in the history and in
        // date-range reports where it belongs. No attempt number: a payment is not a contact.
        auto activity = CollectionActivitiesCompanion::insert(platform::newUuid(), stored.uuid);
        StoredActor::nameAgent(c, actor, activity);
        activity.type = ActivityType::kPayment;
        activity.disposition = std::optional<QString>(kPaidDisposition);
        activity.remarks = remarks;
        activity.occurredAt = paymentDate;
        c.insert(stampedAt(std::move(activity), stamp));

        AuditWriter::write(
            c, {QStringLiteral("record_payment"), kAccountAuditEntity, stored.uuid,
                QStringLiteral("Payment recorded for %1 (%2 DPD).").arg(stored.customerName, stored.dpdBucket), actor});
        transaction.commit();
    });
}

QFuture<void> CollectionsPayments::recordArrangement(const CollectionAccount& account, const Actor& actor,
                                                     qint64 amountCents, const std::optional<QDateTime>& firstDueDate,
                                                     const std::optional<QString>& notes,
                                                     const std::optional<QString>& schedule, bool isSigned) const
{
    return database_.run([id = account.id, actor, amountCents, firstDueDate, notes, schedule, isSigned,
                          now = clock_()](SqlConnection& c) {
        ActorPermissions::requireLiveActor(c, actor, QStringLiteral("Recording an arrangement"));
        ActorScope::requireAccountId(c, actor, id, QStringLiteral("Recording an arrangement"));
        requirePositive(amountCents);
        Transaction transaction(c);
        const CollectionAccount stored = storedAccount(c, id);

        auto arrangement = PaymentArrangementsCompanion::insert(platform::newUuid(), stored.uuid);
        arrangement.amountCents = amountCents;
        arrangement.schedule = schedule;
        arrangement.firstDueDate = firstDueDate;
        arrangement.notes = notes;
        arrangement.isSigned = isSigned;
        arrangement.signedAt = isSigned ? std::optional<QDateTime>(now) : std::nullopt;
        arrangement.status = isSigned ? ArrangementStatus::kSigned : ArrangementStatus::kPending;
        arrangement.createdBy = actor.uuid;
        c.insert(stampedAt(std::move(arrangement), now));
        // The account carries the stamp of its latest record, so that a record made here after
        // another PC removed the account brings it back with its history.
        touchAccount(c, QStringLiteral("id = ?"), {id}, now);

        AuditWriter::write(
            c, {QStringLiteral("record_arrangement"), kAccountAuditEntity, stored.uuid,
                QStringLiteral("Payment arrangement %1 for %2.")
                    .arg(isSigned ? QStringLiteral("signed") : QStringLiteral("proposed"), stored.customerName),
                actor});
        transaction.commit();
    });
}

QFuture<void> CollectionsPayments::setArrangementStatus(const PaymentArrangement& arrangement, const QString& status,
                                                        const Actor& actor) const
{
    return database_.run([id = arrangement.id, status, actor, now = clock_()](SqlConnection& c) {
        ActorPermissions::requireLiveActor(c, actor, QStringLiteral("Changing an arrangement"));
        ActorScope::requireAccountUuid(c, actor, storedArrangement(c, id).accountUuid,
                                       QStringLiteral("Changing an arrangement"));
        Transaction transaction(c);
        const PaymentArrangement stored = storedArrangement(c, id);

        const bool isSigned = status != ArrangementStatus::kPending;
        PaymentArrangementsCompanion update{
            .isSigned = isSigned,
            .status = status,
            .updatedAt = now,
            .syncStatus = kSyncPending,
        };
        // The first signing time stays for good, whatever the status does afterwards.
        if (isSigned && !stored.signedAt)
            update.signedAt = std::optional<QDateTime>(now);
        c.update(update, QStringLiteral("id = ?"), {id});
        touchAccount(c, QStringLiteral("uuid = ?"), {stored.accountUuid}, now);

        AuditWriter::write(c, {QStringLiteral("arrangement_status"), kAccountAuditEntity, stored.accountUuid,
                               QStringLiteral("Arrangement \u2192 %1.").arg(ArrangementStatus::label(status)), actor});
        transaction.commit();
    });
}

}  // namespace virav
