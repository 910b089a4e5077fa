#include "data/database/account_balances.h"

#include "data/database/column_stamps.h"
#include "data/database/sql_connection.h"
#include "tables/collection_accounts_table.h"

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

// What a PC of an older version meant an account to owe, by account, in the local settings: the
// JSON {"at": stamp, "owed": centavos}. Never synchronised: every PC keeps its own from the rows.
constexpr char kMeantPrefix[] = "balance_meant:";

QByteArray meantKey(std::string_view uuid)
{
    return QByteArray(kMeantPrefix) + QByteArray(uuid.data(), qsizetype(uuid.size()));
}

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
    : connection_(connection),
      recordMissing_(std::make_unique<Statement>(
          connection.handle(),
          QStringLiteral("UPDATE collection_accounts SET balance_before_payments_cents = outstanding_cents + %1 "
                         "WHERE uuid = ?1 AND balance_before_payments_cents IS NULL AND deleted_at IS NULL")
              .arg(kLivePayments))),
      recordMeant_(std::make_unique<Statement>(
          connection.handle(),
          QStringLiteral("UPDATE collection_accounts SET balance_before_payments_cents = ?2 + "
                         "COALESCE((SELECT SUM(p.amount_cents) FROM collection_payments AS p "
                         "WHERE p.account_uuid = ?1 AND p.deleted_at IS NULL AND p.updated_at <= ?3), 0) "
                         "WHERE uuid = ?1 AND deleted_at IS NULL"))),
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

void AccountBalances::recordFromOutstanding(std::string_view accountUuid, qint64 stamp)
{
    if (!outstanding_) {
        outstanding_ = std::make_unique<Statement>(
            connection_.handle(),
            QStringLiteral("SELECT outstanding_cents FROM collection_accounts WHERE uuid = ?1 AND deleted_at IS NULL"));
        keepMeant_ = std::make_unique<Statement>(
            connection_.handle(), QStringLiteral("INSERT INTO app_settings (key, value) VALUES (?1, ?2) "
                                                 "ON CONFLICT (key) DO UPDATE SET value = excluded.value"));
    }
    bindUuid(*outstanding_, accountUuid);
    const bool live = outstanding_->step();
    const Meant meant{.stamp = stamp, .outstandingCents = live ? outstanding_->view().integer(0) : 0};
    outstanding_->reset();
    if (!live)
        return;
    keepMeant_->bindText(1, meantKey(accountUuid));
    keepMeant_->bindText(2, QByteArray("{\"at\":") + QByteArray::number(meant.stamp) +
                                ",\"owed\":" + QByteArray::number(meant.outstandingCents) + '}');
    run(*keepMeant_);
    anyMeant_ = true;
    recordMeant(accountUuid, meant);
}

void AccountBalances::recordMeant(std::string_view accountUuid, const Meant& meant)
{
    bindUuid(*recordMeant_, accountUuid);
    recordMeant_->bindInteger(2, meant.outstandingCents);
    recordMeant_->bindInteger(3, meant.stamp);
    run(*recordMeant_);
}

void AccountBalances::recordAsMeant(std::string_view accountUuid)
{
    if (!anyMeant_) {
        // Most PCs never meet a PC of an older version: one look at the settings' keys, not one per
        // account.
        Statement any(connection_.handle(),
                      QStringLiteral("SELECT 1 FROM app_settings WHERE key >= ?1 AND key < ?2 LIMIT 1"));
        any.bindText(1, QByteArray(kMeantPrefix));
        QByteArray end(kMeantPrefix);
        end.back() = char(end.back() + 1);
        any.bindText(2, end);
        anyMeant_ = any.step();
    }
    if (!*anyMeant_)
        return;
    if (!meant_) {
        meant_ = std::make_unique<Statement>(
            connection_.handle(), QStringLiteral("SELECT json_extract(value, '$.at'), json_extract(value, '$.owed') "
                                                 "FROM app_settings WHERE key = ?1"));
        forgetMeant_ = std::make_unique<Statement>(connection_.handle(),
                                                   QStringLiteral("DELETE FROM app_settings WHERE key = ?1"));
        balanceStamps_ = std::make_unique<Statement>(
            connection_.handle(), QStringLiteral("SELECT field_stamps, updated_at FROM collection_accounts "
                                                 "WHERE uuid = ?1 AND deleted_at IS NULL"));
    }
    const QByteArray key = meantKey(accountUuid);
    meant_->bindText(1, key);
    std::optional<Meant> meant;
    if (meant_->step() && !meant_->view().isNull(0) && !meant_->view().isNull(1))
        meant = Meant{.stamp = meant_->view().integer(0), .outstandingCents = meant_->view().integer(1)};
    meant_->reset();
    if (!meant)
        return;
    bindUuid(*balanceStamps_, accountUuid);
    std::optional<qint64> balanceStamp;
    if (balanceStamps_->step()) {
        const RowView row = balanceStamps_->view();
        const QByteArrayView text = row.utf8(0);
        balanceStamp = ColumnStamps::read(row.isNull(0) ? std::nullopt
                                                        : std::optional<std::string_view>(
                                                              std::string_view(text.data(), size_t(text.size()))),
                                          row.integer(1), &CollectionAccountsTable::definition())
                           .of("balance_before_payments_cents");
    }
    balanceStamps_->reset();
    if (balanceStamp == meant->stamp) {
        recordMeant(accountUuid, *meant);
        return;
    }
    forgetMeant_->bindText(1, key);
    run(*forgetMeant_);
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
