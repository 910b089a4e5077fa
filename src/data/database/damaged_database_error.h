#pragma once

#include "tables/database_error.h"

namespace virav {

// The database file is damaged: SQLite met a page it cannot read, or a file that is no database.
// Its message names the file and says what to do; the application writes nothing more into it.
class DamagedDatabaseError : public DatabaseError {
public:
    // `detail`: SQLite's own words, kept at the end of the message for whoever repairs the file.
    DamagedDatabaseError(const QString& filePath, const QString& detail);

    const QString& filePath() const { return filePath_; }
    const QString& detail() const { return detail_; }

    // Whether an SQLite result code (extended or not) reports a damaged file.
    static bool reportsDamage(int sqliteCode);

private:
    QString filePath_;
    QString detail_;
};

}  // namespace virav
