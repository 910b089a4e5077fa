#pragma once

#include <QString>

namespace virav::test {

// Writes a database file as an older build left it at `version`: the first version's tables, then
// the same steps that build ran, then the columns that later steps add taken away again.
void makeOldDatabaseFile(const QString& path, int version);

}  // namespace virav::test
