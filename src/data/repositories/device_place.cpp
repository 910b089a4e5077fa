/*
 * Fingerprints where the database file sits and, when that fingerprint changes, gives the sync
 * state a fresh device id and restarts synchronisation from the beginning. current computes the
 * fingerprint and recordIfUnknown stores a first one. renewIfMoved compares and renews under one
 * transaction. forgetRenewal clears the note of the old id, which renewIfMoved keeps returning
 * until then.
 */
#include "data/repositories/device_place.h"

#include "data/database/sql_connection.h"
#include "data/repositories/sync_hub_memory.h"
#include "data/repositories/sync_state_row.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSysInfo>

#include <sqlite3.h>

namespace virav {
namespace {

const QString kPlaceKey = QStringLiteral("sync_device_place");
const QString kRenewedFromKey = QStringLiteral("sync_device_renewed_from");

}  // namespace

QString DevicePlace::current(SqlConnection& connection)
{
    const char* file = sqlite3_db_filename(connection.handle(), "main");
    QString path = file ? QString::fromUtf8(file) : QString();
    // canonicalFilePath is empty when the file cannot be resolved; the raw name is then hashed as
    // it is.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty())
        path = canonical;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QSysInfo::machineUniqueId());
    // A NUL byte separates the machine id from the path, so the boundary between the two parts is
    // fixed.
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(path.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

void DevicePlace::recordIfUnknown(SqlConnection& connection)
{
    if (!SyncHubMemory::entry(connection, kPlaceKey))
        SyncHubMemory::setEntry(connection, kPlaceKey, current(connection));
}

std::optional<QString> DevicePlace::renewIfMoved(SqlConnection& connection, const QDateTime& now)
{
    Transaction transaction(connection);
    const QString here = current(connection);
    const std::optional<QString> recorded = SyncHubMemory::entry(connection, kPlaceKey);
    if (recorded && *recorded != here) {
        const SyncStateData state = SyncStateRow::read(connection);
        // A new id is drawn again until it differs from the current one, so a renewal always
        // changes the id.
        QString renewed = SyncStateRow::newDeviceId();
        while (renewed == state.deviceId)
            renewed = SyncStateRow::newDeviceId();
        connection.update(SyncStateCompanion{.deviceId = renewed, .lastPulledSeq = 0, .updatedAt = now},
                          QStringLiteral("id = ?"), {state.id});
        SyncHubMemory::setCursorMark(connection, 0, std::nullopt);
        SyncHubMemory::setOwnRowsSeq(connection, std::nullopt);  // the old id's rows are another PC's now
        SyncHubMemory::markAllPending(connection);
        // An earlier renewal not yet told keeps its first id: that is the one the user knows.
        if (!SyncHubMemory::entry(connection, kRenewedFromKey))
            SyncHubMemory::setEntry(connection, kRenewedFromKey, state.deviceId);
    }
    // The place is stored both when none was recorded and when the file moved, so the next call
    // compares against here.
    if (!recorded || *recorded != here)
        SyncHubMemory::setEntry(connection, kPlaceKey, here);
    const std::optional<QString> renewedFrom = SyncHubMemory::entry(connection, kRenewedFromKey);
    transaction.commit();
    return renewedFrom;
}

void DevicePlace::forgetRenewal(SqlConnection& connection)
{
    SyncHubMemory::removeEntry(connection, kRenewedFromKey);
}

}  // namespace virav
