#include "support/temp_database.h"

namespace virav::test {

TempDatabase::TempDatabase() : db_(std::make_unique<AppDatabase>(dir_.filePath(QStringLiteral("virav.db"))))
{}

}  // namespace virav::test
