#pragma once

#include <QFuture>
#include <QString>

#include <vector>

namespace virav {

class AppDatabase;
class SqlConnection;

// One of the message templates that a new database starts with.
struct DefaultTemplate {
    QString uuid;
    QString name;
    QString type;
    QString category;
    QString body;
};

// The seeding side of the collections repository: the default message templates. They carry fixed
// uuids ("template-seed-<sort order>") rather than random ones: message templates are synchronised,
// and every PC seeds its own, so random uuids would give an office one copy per PC. They are stamped
// at SeedStamp's fixed time, so that no PC's defaults outrank what the office did to them.
class CollectionsSeed {
public:
    explicit CollectionsSeed(AppDatabase& database);

    // Writes the defaults into a message_templates table that has no row at all (soft-deleted rows
    // count, so deleting every template never brings them back). One insert after the other,
    // without a transaction: a failing insert ends the operation and keeps those before it.
    // Writes no audit entry. Defaults stamped by an earlier start with its own time and untouched
    // since take the fixed stamp, whether the table is empty or not.
    QFuture<void> seedTemplates() const;

    // The same inside a job already running on the database worker.
    static void seedTemplates(SqlConnection& connection);

    // In sort order, 0 to 4.
    static const std::vector<DefaultTemplate>& defaultTemplates();

private:
    AppDatabase& database_;
};

}  // namespace virav
