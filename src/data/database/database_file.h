#pragma once

#include <QString>

namespace virav {

// The database file as the application's private data, checked before SQLite opens it. Its folder
// is created when missing, for the owner alone; the file is created, or its permissions narrowed,
// so that only the owner may read or write it (SQLite gives its journal the same permissions). A
// folder that cannot be created or written to fails here, naming the folder, rather than at the
// first write long after opening: the journal of every write is made next to the file.
class DatabaseFile {
public:
    DatabaseFile() = delete;

    // Throws DatabaseError.
    static void prepare(const QString& path);
};

}  // namespace virav
