#include "data/repositories/replaced_account_uuids.h"

#include "data/database/sql_connection.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

namespace virav {

ReplacedAccountUuids::ReplacedAccountUuids(SqlConnection& connection, std::optional<qint64> clientId)
    : connection_(connection)
{
    // In id order, so that the first account of a number keeps it where several share it.
    for (const ResultRow& row : connection.select(QStringLiteral("SELECT account_no, uuid FROM collection_accounts "
                                                                 "WHERE deleted_at IS NULL AND client_id IS ? AND "
                                                                 "account_no <> '' ORDER BY id"),
                                                  {clientId ? SqlValue(*clientId) : SqlValue()})) {
        const QByteArray number = row.text(u"account_no").value_or(QString()).toUtf8();
        if (!uuids_.contains(number))
            uuids_.insert(number, row.text(u"uuid").value_or(QString()).toUtf8());
    }
}

ReplacedAccountUuids::~ReplacedAccountUuids() = default;

QByteArray ReplacedAccountUuids::take(QByteArrayView accountNumber)
{
    if (accountNumber.isEmpty() || uuids_.isEmpty())
        return {};
    const auto found = uuids_.constFind(accountNumber.toByteArray());
    if (found == uuids_.constEnd())
        return {};
    QByteArray uuid = found.value();
    uuids_.erase(found);
    taken_.push_back(uuid);
    return uuid;
}

void ReplacedAccountUuids::dropTaken()
{
    if (taken_.isEmpty())
        return;
    if (!drop_) {
        drop_ = std::make_unique<Statement>(
            connection_.handle(),
            QStringLiteral("DELETE FROM collection_accounts WHERE uuid IN (SELECT value FROM json_each(?1))"));
    }
    QJsonArray uuids;
    for (const QByteArray& uuid : std::as_const(taken_))
        uuids.append(QString::fromUtf8(uuid));
    drop_->bindText(1, QJsonDocument(uuids).toJson(QJsonDocument::Compact));
    while (drop_->step()) {
    }
    drop_->reset();
    taken_.clear();
}

}  // namespace virav
