/*
 * Builds the error raised when SQLite finds the database file unreadable or not a database. The
 * message names the file with the platform's separators, tells the user how to recover, and ends
 * with SQLite's own detail when there is any. The error always carries SQLITE_CORRUPT as its code.
 */
#include "data/database/damaged_database_error.h"

#include <QDir>

#include <sqlite3.h>

namespace virav {
namespace {

QString damageMessage(const QString& filePath, const QString& detail)
{
    return QStringLiteral("The database file %1 is damaged: part of it can no longer be read. ViRAV has stopped "
                          "using it and writes nothing more into it. Close ViRAV, then put back a good copy of the "
                          "file from a backup; or move the damaged file to another folder, and keep it for whoever "
                          "looks after this PC, so that ViRAV starts with a new, empty database and takes back from "
                          "the synchronisation hub what this PC had synchronised.")
               .arg(QDir::toNativeSeparators(filePath)) +
           (detail.isEmpty() ? QString() : QStringLiteral(" (SQLite: %1)").arg(detail));
}

}  // namespace

DamagedDatabaseError::DamagedDatabaseError(const QString& filePath, const QString& detail)
    : DatabaseError(damageMessage(filePath, detail), SQLITE_CORRUPT),
      filePath_(filePath),
      detail_(detail)
{}

bool DamagedDatabaseError::reportsDamage(int sqliteCode)
{
    // An extended result code keeps its primary code in the low byte, so masking with 0xFF lets
    // any corruption variant match the same test as the plain code.
    const int primary = sqliteCode & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace virav
