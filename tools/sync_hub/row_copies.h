#pragma once

#include <QtGlobal>

#include <string_view>
#include <unordered_map>
#include <vector>

namespace hub {

// Where the copies of each record lie in the log: the sequence numbers of every row pushed for a
// (table, uuid), kept in memory. A removal finds the copies it replaces here; an index in the log's
// file did the same but made every push rewrite index pages all over the file.
//
// Records are told apart by a 64-bit hash of table and uuid, so two records may share a key: a
// caller checks each sequence number's row before acting on it.
class RowCopies {
public:
    static quint64 keyOf(std::string_view table, std::string_view uuid);

    void add(quint64 key, qint64 seq);
    void remove(quint64 key, qint64 seq);
    void merge(const RowCopies& other);
    std::vector<qint64> seqsOf(quint64 key) const;
    void reserve(size_t copies) { seqs_.reserve(copies); }

private:
    std::unordered_multimap<quint64, qint64> seqs_;
};

}  // namespace hub
