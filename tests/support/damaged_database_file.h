#pragma once

#include <QString>

namespace virav::test {

// Where a database file is damaged.
enum class DamagedPage { Table, Index };

// Makes a database file at `path` with a few thousand accounts, and overwrites one page of the
// accounts table (a leaf in the middle of it) or of one of its indexes with bytes SQLite cannot
// read, as a failing disk or an interrupted copy leaves it. Returns "" when done, else what failed.
QString makeDamagedDatabase(const QString& path, DamagedPage page, const QString& seedPassword);

}  // namespace virav::test
