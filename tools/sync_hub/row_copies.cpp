/*
 * Keeps, in a multimap, the log sequence numbers of each stored copy under a hashed table-and-uuid
 * key; keyOf makes the key that add, remove and seqsOf take.
 */
#include "row_copies.h"

#include <QHashFunctions>

namespace hub {

quint64 RowCopies::keyOf(std::string_view table, std::string_view uuid)
{
    const size_t tableHash = qHash(QByteArrayView(table.data(), qsizetype(table.size())));
    // Seeding the uuid hash with the table hash puts one uuid in two tables on different keys.
    return qHash(QByteArrayView(uuid.data(), qsizetype(uuid.size())), tableHash);
}

void RowCopies::add(quint64 key, qint64 seq)
{
    seqs_.emplace(key, seq);
}

void RowCopies::remove(quint64 key, qint64 seq)
{
    // Erases only the first entry holding this sequence number; an absent one is passed over.
    auto [first, last] = seqs_.equal_range(key);
    for (auto copy = first; copy != last; ++copy) {
        if (copy->second == seq) {
            seqs_.erase(copy);
            return;
        }
    }
}

void RowCopies::merge(const RowCopies& other)
{
    // Keys already present keep their entries and gain the other's beside them.
    seqs_.insert(other.seqs_.begin(), other.seqs_.end());
}

std::vector<qint64> RowCopies::seqsOf(quint64 key) const
{
    std::vector<qint64> seqs;
    auto [first, last] = seqs_.equal_range(key);
    for (auto copy = first; copy != last; ++copy)
        seqs.push_back(copy->second);
    return seqs;
}

}  // namespace hub
