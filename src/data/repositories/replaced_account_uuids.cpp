#include "data/repositories/replaced_account_uuids.h"

#include "data/database/sql_connection.h"

#include <utility>

namespace virav {

ReplacedAccountUuids::ReplacedAccountUuids(SqlConnection& connection, std::optional<qint64> clientId)
    : connection_(connection),
      madeAnew_(connection)
{
    // In id order, so that the first account of a number keeps it where several share it. Read in
    // place: the whole table goes by, and only the number and the uuid of each row are kept.
    connection.scanRows(QStringLiteral("SELECT id, account_no, uuid FROM collection_accounts "
                                       "WHERE deleted_at IS NULL AND client_id IS ? AND account_no <> '' ORDER BY id"),
                        {clientId ? SqlValue(*clientId) : SqlValue()}, [this](const RowView& row) {
                            const QByteArray number = row.utf8(1).toByteArray();
                            if (!accounts_.contains(number))
                                accounts_.insert(number, {row.integer(0), row.utf8(2).toByteArray()});
                        });
}

ReplacedAccountUuids::~ReplacedAccountUuids() = default;

QByteArray ReplacedAccountUuids::take(QByteArrayView accountNumber)
{
    if (accountNumber.isEmpty() || accounts_.isEmpty())
        return {};
    const auto found = accounts_.constFind(accountNumber.toByteArray());
    if (found == accounts_.constEnd())
        return {};
    const Replaced replaced = found.value();
    accounts_.erase(found);
    taken_.push_back(replaced.id);
    takenUuids_.push_back(replaced.uuid);
    return replaced.uuid;
}

void ReplacedAccountUuids::dropTaken()
{
    if (taken_.isEmpty())
        return;
    // By id, in their order: the table's pages are reached one after another, and no index is
    // read to find them.
    if (!drop_) {
        drop_ = std::make_unique<Statement>(
            connection_.handle(),
            QStringLiteral("DELETE FROM collection_accounts WHERE id IN (SELECT value FROM json_each(?1))"));
    }
    QByteArray ids = "[";
    for (const qint64 id : std::as_const(taken_)) {
        if (ids.size() > 1)
            ids += ',';
        ids += QByteArray::number(id);
    }
    ids += ']';
    drop_->bindText(1, ids);
    while (drop_->step()) {
    }
    drop_->reset();
    taken_.clear();
    madeAnew_.noteAll(std::exchange(takenUuids_, {}));
}

}  // namespace virav
