#include "data/database/sort_helper_threads.h"

#include "data/database/sql_connection.h"

namespace virav {

SortHelperThreads::SortHelperThreads(SqlConnection& connection) : connection_(connection)
{
    const auto row = connection_.selectFirst(QStringLiteral("PRAGMA threads"));
    before_ = row ? row->integer(u"threads").value_or(0) : 0;
    // PRAGMA takes no bound parameters; the value is an integer formatted here.
    connection_.execute(QStringLiteral("PRAGMA threads = %1").arg(kHelpers));
}

SortHelperThreads::~SortHelperThreads()
{
    try {
        connection_.execute(QStringLiteral("PRAGMA threads = %1").arg(before_));
    } catch (...) {
        // Only the speed of later sorts depends on it.
    }
}

}  // namespace virav
