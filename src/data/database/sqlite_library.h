#pragma once

namespace virav {

// Sets SQLite's process-wide options. Call it before any other use of SQLite, which takes them
// only until its first use: before opening a connection, or before setting a process-wide
// variable of SQLite's with its own allocator. Later calls do nothing.
void prepareSqliteLibrary();

}  // namespace virav
