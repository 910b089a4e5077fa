#pragma once

#include <QStringList>

namespace virav {

class SqlConnection;

// The indexes that keep the accounts workspace and the account history fast at a few hundred
// thousand accounts. They are not part of any schema version: every opening creates the missing
// ones after the version logic, so files of every version get them and dropping one is harmless.
void createPerformanceIndexes(SqlConnection& connection);

// True when an index of performanceIndexStatements is not in the file yet, so that the opening
// builds it over the existing rows.
bool performanceIndexesMissing(SqlConnection& connection);

// The CREATE INDEX IF NOT EXISTS statements, in the order they run.
const QStringList& performanceIndexStatements();

}  // namespace virav
