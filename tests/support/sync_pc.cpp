/*
 * Drives one PC's SyncRepository in synchronisation tests and seeds that PC's database. Every
 * repository call is awaited on the UI thread, so each method returns the finished result. The
 * backup methods and the content queries run directly on the PC's database connection.
 * storeSyncedActor and storeSyncOperator insert users already marked synced, with a fixed creation
 * time, so one user stored on several PCs is the same record on each.
 */
#include "support/sync_pc.h"

#include "data/repositories/sync_tables.h"
#include "support/ui_await.h"
#include "tables/users_table.h"

#include <QDateTime>
#include <QTest>

#include <sqlite3.h>

#include <stdexcept>

namespace virav {

char* toString(const SyncResult& result)
{
    // QString::arg fills the lowest-numbered placeholder that is left, so message goes into %7 and
    // refused into %8, matching their labels although the text shows %8 first.
    return QTest::toString(QStringLiteral("SyncResult(ok %1, pushed %2, pulled %3, serverSeq %4, skipped %5, "
                                          "unopened %6, refused %8, message \"%7\")")
                               .arg(result.ok)
                               .arg(result.pushed)
                               .arg(result.pulled)
                               .arg(result.serverSeq)
                               .arg(result.skipped)
                               .arg(result.unopened)
                               .arg(result.message)
                               .arg(result.refused));
}

}  // namespace virav

namespace virav::test {

// temp_ and secureStore_ are declared before repository_, so both exist when the repository takes
// them.
SyncPc::SyncPc(HttpTimeouts timeouts, PushLimits limits, qint64 maxAnswerBytes)
    : repository_(temp_.db(), secureStore_, HubClient(timeouts, maxAnswerBytes), platform::systemClock(), limits)
{}

// The file is copied first, then the repository is built on it without a client, clock or limits
// given.
SyncPc::SyncPc(const QString& databaseCopy) : temp_(databaseCopy), repository_(temp_.db(), secureStore_)
{}

void SyncPc::connect(const QString& hubUrl, const QString& token, const QString& passphrase)
{
    // The operator is stored, if absent, before the first save, because each save checks who acts.
    const Actor actor = operatorActor();
    awaitOnUiThread(repository_.setServerUrl(hubUrl, actor));
    awaitOnUiThread(repository_.secrets().setToken(token, actor));
    awaitOnUiThread(repository_.secrets().setPassphrase(passphrase, actor));
}

Actor SyncPc::operatorActor()
{
    return storeSyncOperator(temp_.db());
}

SyncResult SyncPc::sync()
{
    // Waits up to 60 seconds for a whole sync; testConnection allows 30.
    return awaitOnUiThread(repository_.syncNow(operatorActor()), 60000);
}

std::optional<QString> SyncPc::testConnection()
{
    return awaitOnUiThread(repository_.testConnection(), 30000);
}

SyncStateData SyncPc::state()
{
    return awaitOnUiThread(repository_.state());
}

void SyncPc::backUpTo(const QString& file)
{
    // SQLite writes a compacted copy of the live database to the file; VACUUM INTO fails when that
    // file already exists and is not empty.
    temp_.run([file](SqlConnection& c) { c.execute(QStringLiteral("VACUUM INTO ?"), {file}); });
}

void SyncPc::putBackFrom(const QString& file)
{
    temp_.run([file](SqlConnection& c) {
        sqlite3* backup = nullptr;
        // sqlite3_open_v2 can leave a handle even when it fails, so the handle is closed before
        // throwing.
        if (sqlite3_open_v2(file.toUtf8().constData(), &backup, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(backup);
            throw std::runtime_error("cannot open the backup");
        }
        // Copies the backup's main database over this connection's main database; a step count of
        // -1 copies every remaining page at once, and a complete copy answers SQLITE_DONE.
        sqlite3_backup* copy = sqlite3_backup_init(c.handle(), "main", backup, "main");
        const int stepped = copy ? sqlite3_backup_step(copy, -1) : SQLITE_ERROR;
        // Both handles are released before the check, so none is left open when it throws.
        sqlite3_backup_finish(copy);
        sqlite3_close(backup);
        if (stepped != SQLITE_DONE)
            throw std::runtime_error("cannot put the backup back");
    });
}

std::vector<std::vector<SqlValue>> SyncPc::syncedContent(const QString& table)
{
    QStringList columns;
    for (const ColumnDef* column : SyncTables::find(table)->columns()) {
        if (column->sqlName != QLatin1String("sync_status"))
            columns << quoteIdentifier(column->sqlName);
    }
    // Ordering by uuid lets the row lists of two PCs be compared element by element.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY uuid").arg(columns.join(u','), table);
    return temp_.run([sql](SqlConnection& c) {
        std::vector<std::vector<SqlValue>> rows;
        for (const ResultRow& row : c.select(sql)) {
            std::vector<SqlValue> values;
            for (int i = 0; i < row.size(); ++i)
                values.push_back(row.at(i));
            rows.push_back(std::move(values));
        }
        return rows;
    });
}

int SyncPc::count(const QString& sql)
{
    // The query's first value must be an integer, since std::get throws on any other type.
    return temp_.run([sql](SqlConnection& c) { return int(std::get<qint64>(c.selectFirst(sql)->at(0))); });
}

Actor SyncPc::storeSyncedActor(const Actor& actor)
{
    return test::storeSyncedActor(temp_.db(), actor);
}

Actor storeSyncOperator(AppDatabase& database)
{
    return storeSyncedActor(database,
                            {QStringLiteral("0f0e0d0c-0000-4000-8000-00000000000a"), QStringLiteral("PC operator")},
                            QStringLiteral("admin"));
}

Actor storeSyncedActor(AppDatabase& database, const Actor& actor, const QString& role)
{
    database.runAndWait([&actor, &role](SqlConnection& c) {
        // A user already stored under that uuid is left as it is, so storing the same actor twice
        // keeps one row.
        if (c.selectFirst(QStringLiteral("SELECT id FROM users WHERE uuid = ?"), {*actor.uuid}))
            return;
        auto row = UsersCompanion::insert(*actor.uuid, *actor.name, *actor.uuid, QStringLiteral("*"));
        row.role = role;
        // One instant on every PC: the copies that each PC stores are then the same record.
        const QDateTime made = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
        row.createdAt = made;
        row.updatedAt = made;
        // Marked synced, so the row is not counted among the PC's own changes in a push.
        row.syncStatus = QStringLiteral("synced");
        c.insert(row);
    });
    return actor;
}

}  // namespace virav::test
