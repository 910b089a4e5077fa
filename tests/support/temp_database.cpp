/*
 * Opens an AppDatabase on a file of its own in a new temporary folder, either empty or copied from
 * another file.
 */
#include "support/temp_database.h"

#include <QFile>

#include <stdexcept>

namespace virav::test {

TempDatabase::TempDatabase() : db_(std::make_unique<AppDatabase>(dir_.filePath(QStringLiteral("virav.db"))))
{}

TempDatabase::TempDatabase(const QString& copyOf)
{
    // The folder is new, so no file stands in the copy's way.
    if (!QFile::copy(copyOf, path()))
        throw std::runtime_error("cannot copy the database file " + copyOf.toStdString());
    db_ = std::make_unique<AppDatabase>(path());
}

}  // namespace virav::test
