#pragma once

#include "core/sync/sync_rows.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace virav {

class SqlConnection;
struct SyncTable;

// Writes pulled rows into the local tables, last writer winning on `updated_at`, inside a job on
// the database worker (and its transaction). Table and column names reach SQL only from the
// schema's metadata; values are always bound.
class PulledRowsWriter {
public:
    enum class Fate {
        Written,  // inserted, or overwritten a local row that was not newer
        Ignored,  // no uuid, or the local row is newer
        Failed,   // a value that does not fit its column, a uuid that is no text, a refused write
    };

    explicit PulledRowsWriter(SqlConnection& connection);

    // Every row of the page; tables that are not syncable here are passed over, uncounted.
    ApplyOutcome write(const PulledPage& page);

    Fate writeRow(const SyncTable& table, const RowMap& row);

private:
    struct Statements {
        QString localTime;
        QString insert;
        QString update;
    };
    const Statements& statementsFor(const SyncTable& table, const QByteArray& present);

    SqlConnection& connection_;
    // The SQL of each table and set of present columns, built once per page.
    QHash<QByteArray, Statements> statements_;
};

}  // namespace virav
