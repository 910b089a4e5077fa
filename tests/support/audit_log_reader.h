#pragma once

#include "data/database/app_database.h"

#include <QString>
#include <QStringList>

namespace virav::test {

// The audit trail in insertion order, one line per entry:
// "action|entity|entity_uuid|user_uuid|user_name|details" with "-" for NULL.
QStringList auditTrail(AppDatabase& database);

}  // namespace virav::test
