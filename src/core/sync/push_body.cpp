/*
 * Builds one push request body by appending text, so no JSON tree of the batch is built. The
 * device id and each table name go through RowMap dump(), so they come out as quoted, escaped JSON
 * strings. Each row's JSON text is copied in as it stands or, when a sealing object is given,
 * replaced by its sealed text. Commas go between tables and rows, never before the first.
 */
#include "core/sync/push_body.h"

#include "core/sync/sync_crypto.h"

namespace virav {

QByteArray pushBody(const QString& deviceId, const PendingBatch& batch, const SyncCrypto* crypto)
{
    // A starting capacity for reserve(): 64 bytes of envelope, plus each row's text and a comma,
    // doubled when sealing.
    qint64 size = 64;
    for (const PendingTable& table : batch.tables) {
        for (const PendingRow& row : table.rows)
            size += qint64(row.json.size()) * (crypto ? 2 : 1) + 1;
    }
    QByteArray body;
    body.reserve(size);
    body += R"({"device_id":)";
    body += QByteArray::fromStdString(RowMap(deviceId.toStdString()).dump());
    body += R"(,"changes":{)";
    bool firstTable = true;
    for (const PendingTable& table : batch.tables) {
        if (!firstTable)
            body += ',';
        firstTable = false;
        body += QByteArray::fromStdString(RowMap(table.table.toStdString()).dump());
        body += ":[";
        bool firstRow = true;
        for (const PendingRow& row : table.rows) {
            if (!firstRow)
                body += ',';
            firstRow = false;
            // The sealed text is the row's readable members as an object, with the encrypted row
            // added under "enc".
            const std::string text = crypto ? crypto->sealText(row.json, row.readable) : std::string();
            const std::string& written = crypto ? text : row.json;
            body.append(written.data(), qsizetype(written.size()));
        }
        body += ']';
    }
    body += "}}";
    return body;
}

}  // namespace virav
