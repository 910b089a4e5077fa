#include "data/database/account_balances.h"

#include "data/database/column_stamps.h"
#include "data/database/sql_connection.h"

namespace virav {
namespace {

// The live payments of the account that the statement is on, as an amount (0 without any).
const QString kLivePayments =
    QStringLiteral("COALESCE((SELECT SUM(p.amount_cents) FROM collection_payments AS p "
                   "WHERE p.account_uuid = collection_accounts.uuid AND p.deleted_at IS NULL), 0)");

// Every account's live payments added up, for the statements that record many accounts at once.
const QString kPaidPerAccount =
    QStringLiteral("(SELECT account_uuid, SUM(amount_cents) AS paid FROM collection_payments WHERE deleted_at IS NULL "
                   "GROUP BY account_uuid)");

// One account's balance before payments less its live payments, never below 0, and how many
// there are. Without a live payment it is what was set, a credit balance (below 0) included.
const QString kOwedSelect = QStringLiteral(
    "SELECT a.id AS id, CASE WHEN COUNT(p.id) = 0 THEN a.balance_before_payments_cents "
    "ELSE MAX(0, a.balance_before_payments_cents - SUM(p.amount_cents)) END AS owed, "
    "COUNT(p.id) AS payments FROM collection_accounts AS a "
    "LEFT JOIN collection_payments AS p ON p.account_uuid = a.uuid AND p.deleted_at IS NULL "
    "WHERE a.uuid = ?1 AND a.balance_before_payments_cents IS NOT NULL AND a.deleted_at IS NULL GROUP BY a.id");

// What following the payments makes of one account: its balance, its status and the stamp the
// status takes, that of the latest record followed (the balance as set, a payment made or
// removed). A status set later than that stays; one set earlier gives way to what the payments
// say. The balance keeps its stamp: every PC works it out again from the same records.
const QString kFollowSelect =
    QStringLiteral("SELECT o.id AS id, o.owed AS owed, CASE "
                   "WHEN %1 > o.cause THEN a.status "
                   "WHEN o.owed = 0 AND o.payments > 0 THEN 'paid' "
                   "WHEN a.status IN ('paid', 'new') AND o.owed > 0 AND o.payments > 0 THEN 'in_progress' "
                   "ELSE a.status END AS status, o.cause AS cause "
                   "FROM (SELECT f.id AS id, f.owed AS owed, f.payments AS payments, MAX(%2, "
                   "COALESCE((SELECT MAX(q.updated_at) FROM collection_payments AS q WHERE q.account_uuid = ?1), 0)) "
                   "AS cause FROM (%3) AS f JOIN collection_accounts AS b ON b.id = f.id) AS o "
                   "JOIN collection_accounts AS a ON a.id = o.id")
        .arg(ColumnStamps::stampOfSql(QStringLiteral("status"), QStringLiteral("a")),
             ColumnStamps::stampOfSql(QStringLiteral("balance_before_payments_cents"), QStringLiteral("b")),
             kOwedSelect);

void bindUuid(Statement& statement, std::string_view uuid)
{
    statement.bindText(1, QByteArrayView(uuid.data(), qsizetype(uuid.size())));
}

void run(Statement& statement)
{
    while (statement.step()) {
    }
    statement.reset();
}

}  // namespace

AccountBalances::AccountBalances(SqlConnection& connection)
    : recordMissing_(std::make_unique<Statement>(
          connection.handle(),
          QStringLiteral("UPDATE collection_accounts SET balance_before_payments_cents = outstanding_cents + %1 "
                         "WHERE uuid = ?1 AND balance_before_payments_cents IS NULL AND deleted_at IS NULL")
              .arg(kLivePayments))),
      recordFromOutstanding_(std::make_unique<Statement>(
          connection.handle(),
          QStringLiteral("UPDATE collection_accounts SET balance_before_payments_cents = outstanding_cents + %1 "
                         "WHERE uuid = ?1 AND deleted_at IS NULL")
              .arg(kLivePayments))),
      follow_(std::make_unique<Statement>(
          connection.handle(),
          QStringLiteral("UPDATE collection_accounts SET outstanding_cents = f.owed, status = f.status, %1 "
                         "FROM (%2) AS f WHERE collection_accounts.id = f.id "
                         "AND (collection_accounts.outstanding_cents IS NOT f.owed "
                         "OR collection_accounts.status IS NOT f.status)")
              .arg(ColumnStamps::assignmentSql(
                       QStringLiteral("f.cause"),
                       {{QStringLiteral("status"), QStringLiteral("collection_accounts.status IS NOT f.status")}},
                       QStringLiteral("collection_accounts")),
                   kFollowSelect))),
      owed_(std::make_unique<Statement>(connection.handle(), kOwedSelect))
{}

AccountBalances::~AccountBalances() = default;

void AccountBalances::recordMissing(std::string_view accountUuid)
{
    bindUuid(*recordMissing_, accountUuid);
    run(*recordMissing_);
}

void AccountBalances::recordFromOutstanding(std::string_view accountUuid)
{
    bindUuid(*recordFromOutstanding_, accountUuid);
    run(*recordFromOutstanding_);
}

void AccountBalances::follow(std::string_view accountUuid)
{
    bindUuid(*follow_, accountUuid);
    run(*follow_);
}

std::optional<AccountBalances::Owed> AccountBalances::owed(std::string_view accountUuid)
{
    bindUuid(*owed_, accountUuid);
    std::optional<Owed> owed;
    if (owed_->step())
        owed = Owed{.cents = owed_->view().integer(1), .payments = owed_->view().integer(2)};
    owed_->reset();
    return owed;
}

void AccountBalances::recordAllMissing(SqlConnection& connection)
{
    // Set-based: one pass over the payments instead of a look-up per account, which an older file
    // has no index for yet.
    connection.execute(QStringLiteral("UPDATE collection_accounts SET balance_before_payments_cents = "
                                      "outstanding_cents + t.paid FROM %1 AS t "
                                      "WHERE collection_accounts.uuid = t.account_uuid "
                                      "AND collection_accounts.balance_before_payments_cents IS NULL")
                           .arg(kPaidPerAccount));
    connection.execute(QStringLiteral("UPDATE collection_accounts SET balance_before_payments_cents = "
                                      "outstanding_cents WHERE balance_before_payments_cents IS NULL"));
}

}  // namespace virav
