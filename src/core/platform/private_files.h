#pragma once

#include <QString>

namespace virav::platform {

// The application's private data (the database and its journal) is for the signed-in account
// alone: folders it creates are readable, writable and searchable by their owner only, files
// readable and writable by their owner only. Where the platform has no such permissions (Windows
// keeps them in access lists that the per-user folders already restrict), these only create.

// Creates the folder and any missing parent, each new one private; folders that exist are left as
// they are. True when the folder exists afterwards.
bool makePrivatePath(const QString& path);

// Creates a new, empty, private file; false when it exists already or cannot be made.
bool createPrivateFile(const QString& path);

// Takes every permission on an existing file away from the group and others, leaving the owner's
// as they are; false when its permissions cannot be changed.
bool makeFilePrivate(const QString& path);

}  // namespace virav::platform
