#pragma once

#include "core/collections/cf_rates.h"
#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"
#include "tables/collection_accounts_table.h"
#include "tables/payment_arrangements_table.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <optional>

namespace virav {

class AppDatabase;
class SqlConnection;

// Payments on collection accounts with the collection fee they earn, and payment arrangements
// with their statuses.
//
// Each write runs as one job in one transaction: the rows and the audit entry are all written or
// none. Values derived from an account or an arrangement (balance, bucket, assignee, customer
// name, signing time) come from the row as stored when the transaction runs, not from the
// caller's copy, which only names the row by id; so two payments taken from one stale copy still
// lower the balance twice. A row that no longer exists fails with a clear error and writes
// nothing; so does an amount that is not above zero. Database failures reach the caller through
// the future.
// A write whose acting user is deactivated, deleted or unknown here fails with PermissionDeniedError
// and writes nothing, as does one that names nobody; so does one on an account outside the actor's
// scope (ActorScope).
class CollectionsPayments {
public:
    explicit CollectionsPayments(AppDatabase& database, platform::Clock clock = platform::systemClock());

    // The rates of the "cf_rates_bps" settings row; the defaults when it is missing or unreadable.
    QFuture<CfRates> cfRates() const;

    // Stores the payment at the rate of the account's bucket, credited to the account's assignee
    // (the actor where the account has none), lowers the balance (never below 0), sets the status
    // to "paid" at a zero balance and "in_progress" otherwise, logs a "payment" activity dated
    // paymentDate under the actor, and audits "record_payment".
    QFuture<void> recordPayment(const CollectionAccount& account, const Actor& actor, qint64 amountCents,
                                const QDateTime& paymentDate, const QString& method,
                                const std::optional<QString>& remarks) const;

    // Stores a signed arrangement (status "signed", signed now) or a proposed one ("pending"),
    // and audits "record_arrangement". The account itself is not changed.
    QFuture<void> recordArrangement(const CollectionAccount& account, const Actor& actor, qint64 amountCents,
                                    const std::optional<QDateTime>& firstDueDate, const std::optional<QString>& notes,
                                    const std::optional<QString>& schedule, bool isSigned) const;

    // Any status may follow any other. Every status but "pending" counts as signed; the first
    // signing time is kept for good, even when the arrangement goes back to "pending".
    QFuture<void> setArrangementStatus(const PaymentArrangement& arrangement, const QString& status,
                                       const Actor& actor) const;

    // The rates as read by a job already running on the database worker.
    static CfRates readRates(SqlConnection& connection);

private:
    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
