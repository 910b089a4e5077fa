#include "data/database/sqlite_library.h"

#include <QtGlobal>

#include <sqlite3.h>

namespace virav {

void prepareSqliteLibrary()
{
    // SQLite counts every allocation it makes under one process-wide mutex, for statistics (memory
    // used, the soft heap limit) this application never reads: every statement of every
    // connection would take that mutex for each value it allocates.
    static const int once = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(once);
}

}  // namespace virav
