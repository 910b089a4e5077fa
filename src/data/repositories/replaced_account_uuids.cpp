#include "data/repositories/replaced_account_uuids.h"

#include "data/database/sql_connection.h"

#include <utility>

namespace virav {

ReplacedAccountUuids::ReplacedAccountUuids(SqlConnection& connection, std::optional<qint64> clientId)
    : connection_(connection),
      madeAnew_(connection)
{
    // Where several accounts share a number, the first one (the lowest id) keeps it; rows come in
    // no set order. Read in place: only the number and the uuid of each row are kept.
    connection.scanRows(QStringLiteral("SELECT id, account_no, uuid FROM collection_accounts "
                                       "WHERE deleted_at IS NULL AND client_id IS ? AND account_no <> ''"),
                        {clientId ? SqlValue(*clientId) : SqlValue()}, [this](const RowView& row) {
                            const QByteArrayView number = row.utf8(1);
                            const qint64 id = row.integer(0);
                            const auto [found, added] =
                                accounts_.try_emplace(std::string(number.data(), size_t(number.size())));
                            if (added || id < found->second.id)
                                found->second = {id, row.utf8(2).toByteArray()};
                        });
}

ReplacedAccountUuids::~ReplacedAccountUuids() = default;

QByteArray ReplacedAccountUuids::take(QByteArrayView accountNumber)
{
    if (accountNumber.isEmpty() || accounts_.empty())
        return {};
    const auto found = accounts_.find(std::string_view(accountNumber.data(), size_t(accountNumber.size())));
    if (found == accounts_.end())
        return {};
    Replaced replaced = std::move(found->second);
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
}

void ReplacedAccountUuids::noteMadeAnew()
{
    madeAnew_.noteAll(std::exchange(takenUuids_, {}));
}

}  // namespace virav
