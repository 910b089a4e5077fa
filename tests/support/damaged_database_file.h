#pragma once

#include <QString>

namespace virav::test {

// Where a database file is damaged.
enum class DamagedPage { Table, Index };

// Makes a database file at `path` with its administrator and a few thousand accounts. Returns ""
// when done, else what failed.
QString makeAccountsDatabase(const QString& path, const QString& seedPassword);

// Overwrites one page of the accounts table of such a file (a leaf in the middle of it) or of one
// of its indexes with bytes SQLite cannot read, as a failing disk or an interrupted copy leaves
// it. Returns "" when done, else what failed.
QString damagePage(const QString& path, DamagedPage page);

// Both of the above.
QString makeDamagedDatabase(const QString& path, DamagedPage page, const QString& seedPassword);

}  // namespace virav::test
