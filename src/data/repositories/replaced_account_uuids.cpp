#include "data/repositories/replaced_account_uuids.h"

#include "data/database/sql_connection.h"

#include <functional>
#include <utility>

namespace virav {

namespace {

constexpr size_t kFirstSlots = 1024;

size_t hashOf(std::string_view number)
{
    return std::hash<std::string_view>{}(number);
}

// The bits of a hash that its place in the table does not already tell.
quint32 tagOf(size_t hash)
{
    return quint32(quint64(hash) >> 32);
}

std::string_view viewOf(QByteArrayView bytes)
{
    return {bytes.data(), size_t(bytes.size())};
}

}  // namespace

ReplacedAccountUuids::ReplacedAccountUuids(SqlConnection& connection, std::optional<qint64> clientId)
    : connection_(connection),
      madeAnew_(connection),
      slots_(kFirstSlots)
{
    // Where several accounts share a number, the first one (the lowest id) keeps it; rows come in
    // no set order. Read in place: only the number and the uuid of each row are kept.
    connection.scanRows(QStringLiteral("SELECT id, account_no, uuid FROM collection_accounts "
                                       "WHERE deleted_at IS NULL AND client_id IS ? AND account_no <> ''"),
                        {clientId ? SqlValue(*clientId) : SqlValue()},
                        [this](const RowView& row) { add(row.integer(0), row.utf8(1), row.utf8(2)); });
}

ReplacedAccountUuids::~ReplacedAccountUuids() = default;

std::string_view ReplacedAccountUuids::numberOf(const Replaced& account) const
{
    return {bytes_.constData() + account.number, size_t(account.numberSize)};
}

ReplacedAccountUuids::Slot& ReplacedAccountUuids::slotOf(std::string_view number, size_t hash)
{
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.account == 0 || (slot.hash == tagOf(hash) && numberOf(accounts_[slot.account - 1]) == number))
            return slot;
    }
}

void ReplacedAccountUuids::add(qint64 id, QByteArrayView number, QByteArrayView uuid)
{
    const size_t hash = hashOf(viewOf(number));
    Slot& slot = slotOf(viewOf(number), hash);
    if (slot.account != 0) {
        Replaced& kept = accounts_[slot.account - 1];
        if (id < kept.id) {
            kept.id = id;
            kept.uuid = bytes_.size();
            kept.uuidSize = int(uuid.size());
            bytes_.append(uuid);
        }
        return;
    }
    Replaced account{.id = id, .number = bytes_.size(), .numberSize = int(number.size())};
    bytes_.append(number);
    account.uuid = bytes_.size();
    account.uuidSize = int(uuid.size());
    bytes_.append(uuid);
    accounts_.push_back(account);
    slot = {quint32(accounts_.size()), tagOf(hash)};
    if (accounts_.size() * 2 > slots_.size())
        growSlots();
}

void ReplacedAccountUuids::growSlots()
{
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.account == 0)
            continue;
        // Every number is in the table once: the first empty place is its own.
        size_t i = hashOf(numberOf(accounts_[slot.account - 1])) & mask;
        while (slots_[i].account != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

QByteArray ReplacedAccountUuids::take(QByteArrayView accountNumber)
{
    if (accountNumber.isEmpty() || accounts_.empty())
        return {};
    const std::string_view number = viewOf(accountNumber);
    const Slot& slot = slotOf(number, hashOf(number));
    if (slot.account == 0)
        return {};
    Replaced& replaced = accounts_[slot.account - 1];
    if (replaced.taken)
        return {};
    replaced.taken = true;
    taken_.push_back(replaced.id);
    // Refers to bytes_, which nothing changes once the accounts are read.
    QByteArray uuid = QByteArray::fromRawData(bytes_.constData() + replaced.uuid, replaced.uuidSize);
    takenUuids_.push_back(uuid);
    return uuid;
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
