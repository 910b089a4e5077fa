#include "core/sync/push_body.h"

#include "core/sync/sync_crypto.h"

namespace virav {

QByteArray pushBody(const QString& deviceId, const PendingBatch& batch, const SyncCrypto* crypto)
{
    std::string body = R"({"device_id":)" + RowMap(deviceId.toStdString()).dump() + R"(,"changes":{)";
    bool firstTable = true;
    for (const PendingTable& table : batch.tables) {
        if (!firstTable)
            body += ',';
        firstTable = false;
        body += RowMap(table.table.toStdString()).dump();
        body += ":[";
        bool firstRow = true;
        for (const RowMap& row : table.rows) {
            if (!firstRow)
                body += ',';
            firstRow = false;
            body += crypto ? crypto->seal(row).dump() : row.dump();
        }
        body += ']';
    }
    body += "}}";
    return QByteArray::fromStdString(body);
}

}  // namespace virav
