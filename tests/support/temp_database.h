#pragma once

#include "data/database/app_database.h"

#include <QTemporaryDir>

#include <memory>

namespace virav::test {

// A database file of its own in a temporary folder, removed with the fixture.
class TempDatabase {
public:
    TempDatabase();
    // A copy of another database file, as a person would copy one to set up another PC.
    explicit TempDatabase(const QString& copyOf);

    QString path() const { return dir_.filePath(QStringLiteral("virav.db")); }
    AppDatabase& db() { return *db_; }

    template <class Job>
    auto run(Job job)
    {
        return db_->runAndWait(std::move(job));
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<AppDatabase> db_;
};

}  // namespace virav::test
