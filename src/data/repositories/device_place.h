#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace virav {

class SqlConnection;

// Where this database file lives: the machine and the file's path. The device id in the sync state
// travels with the file; a file copied to another PC (a quick way to set one up) would go on
// synchronising under the first PC's id, and the hub never hands a device its own rows, so the two
// would never exchange a record. Used inside jobs on the database worker.
class DevicePlace {
public:
    // A digest of this machine's identity and the open file's path.
    static QString current(SqlConnection& connection);

    // Records where the file is when nothing is recorded yet: the device id belongs here.
    static void recordIfUnknown(SqlConnection& connection);

    // When the file is no longer where its device id was recorded, it takes a new device id, every
    // row of the push list goes pending again and the cursor starts again from 0 (the old id's
    // cursor passed over the other PC's rows), and the old id is noted until a synchronisation
    // succeeds. Answers the noted old id, if any: this call's or an earlier one's.
    static std::optional<QString> renewIfMoved(SqlConnection& connection, const QDateTime& now);

    // The synchronisation after a renewal succeeded: the note goes.
    static void forgetRenewal(SqlConnection& connection);
};

}  // namespace virav
