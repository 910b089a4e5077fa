#include "data/database/database_file.h"

#include "core/platform/private_files.h"
#include "tables/database_error.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

namespace virav {

// Both failures carry SQLite's code for a file it cannot open, so that they are explained as such.
void DatabaseFile::prepare(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QString shownFolder = QDir::toNativeSeparators(folder);
    if (!platform::makePrivatePath(folder)) {
        throw DatabaseError(QStringLiteral("The database folder %1 cannot be created. Check that it can be made there, "
                                           "or free the name if a file holds it.")
                                .arg(shownFolder),
                            SQLITE_CANTOPEN);
    }
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".virav-write-check-XXXXXX")));
    if (!probe.open()) {
        throw DatabaseError(
            QStringLiteral("The database folder %1 cannot be written to (%2). Check its permissions: the database "
                           "and its journal are kept there.")
                .arg(shownFolder, probe.errorString()),
            SQLITE_CANTOPEN);
    }
    // Failures here are left to SQLite, which names the file when it cannot open it.
    if (QFileInfo::exists(path))
        platform::makeFilePrivate(path);
    else
        platform::createPrivateFile(path);
}

}  // namespace virav
