#pragma once

#include <QtGlobal>

namespace virav {

class SqlConnection;

// A larger page cache for the life of the object, for one transaction that writes rows all over
// big indexes: the pages it dirties stay in memory until the commit instead of being spilled to
// the file and journalled again, and the index pages it reads stay cached for the next one. The
// connection's own size comes back at the end, and with it the memory.
class BulkWriteCache {
public:
    static constexpr qint64 kDefaultKiB = 256 * 1024;

    explicit BulkWriteCache(SqlConnection& connection, qint64 kibibytes = kDefaultKiB);
    ~BulkWriteCache();

    // Makes the cache at least this large, for a write whose size is learnt as it goes.
    void growTo(qint64 kibibytes);
    qint64 kibibytes() const { return kibibytes_; }
    BulkWriteCache(const BulkWriteCache&) = delete;
    BulkWriteCache& operator=(const BulkWriteCache&) = delete;

private:
    SqlConnection& connection_;
    qint64 previous_;  // as PRAGMA cache_size reports it: pages, or KiB when negative
    qint64 kibibytes_;
};

}  // namespace virav
