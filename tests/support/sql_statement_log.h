#pragma once

#include "data/database/app_database.h"

#include <QString>
#include <QStringList>

#include <mutex>

namespace virav::test {

// Records the SQL text of every statement the database runs while the log lives, so a test can
// tell how often a query really ran, not just what its result was.
class SqlStatementLog {
public:
    explicit SqlStatementLog(AppDatabase& database);
    ~SqlStatementLog();
    SqlStatementLog(const SqlStatementLog&) = delete;
    SqlStatementLog& operator=(const SqlStatementLog&) = delete;

    // Statements run so far whose text contains the fragment.
    int count(QStringView fragment) const;
    // The position of the first statement run so far whose text contains the fragment; -1 when none.
    qsizetype indexOf(QStringView fragment) const;
    // Every statement run so far, in order, as written (parameters unbound).
    QStringList statements() const;
    void clear();

private:
    static int onStatement(unsigned type, void* self, void* statement, void* text);

    AppDatabase& database_;
    mutable std::mutex mutex_;
    QStringList statements_;
};

}  // namespace virav::test
