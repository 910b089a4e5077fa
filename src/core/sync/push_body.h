#pragma once

#include "core/sync/sync_rows.h"

#include <QByteArray>
#include <QString>

namespace virav {

class SyncCrypto;

// The body of one push request: {"device_id": ..., "changes": {"<table>": [row, ...], ...}} with
// the tables in push-list order and each row plain or, with a sealing object, sealed. Written
// piece by piece, so a large batch never exists twice as a JSON tree.
QByteArray pushBody(const QString& deviceId, const PendingBatch& batch, const SyncCrypto* crypto);

}  // namespace virav
