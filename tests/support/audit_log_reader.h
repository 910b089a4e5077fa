#pragma once

#include "data/database/app_database.h"

#include <QString>
#include <QStringList>

namespace virav::test {

// The audit trail in insertion order, one line per entry:
// "action|entity|entity_uuid|user_uuid|user_name|details" with "-" for NULL.
QStringList auditTrail(AppDatabase& database);

// From now on every audit insert fails with "audit refused", as a full disk or a broken trail
// would; with an action, only the inserts of that action. Shows that a change and its audit
// entry are written together or not at all.
void refuseAuditEntries(AppDatabase& database, const QString& onlyAction = {});

}  // namespace virav::test
