#include "data/database/bulk_write_cache.h"

#include "data/database/sql_connection.h"

namespace virav {
namespace {

// PRAGMA takes no bound parameters; the value is an integer formatted here.
void setCacheSize(SqlConnection& connection, qint64 size)
{
    connection.execute(QStringLiteral("PRAGMA cache_size = %1").arg(size));
}

}  // namespace

BulkWriteCache::BulkWriteCache(SqlConnection& connection, qint64 kibibytes)
    : connection_(connection),
      previous_(connection.selectFirst(QStringLiteral("PRAGMA cache_size"))->integer(u"cache_size").value_or(0)),
      kibibytes_(kibibytes)
{
    setCacheSize(connection_, -kibibytes_);
}

void BulkWriteCache::growTo(qint64 kibibytes)
{
    if (kibibytes <= kibibytes_)
        return;
    kibibytes_ = kibibytes;
    setCacheSize(connection_, -kibibytes_);
}

BulkWriteCache::~BulkWriteCache()
{
    try {
        setCacheSize(connection_, previous_);
    } catch (...) {
        // The larger cache only costs memory until the connection closes.
    }
}

}  // namespace virav
