#include "data/database/app_database.h"

#include "core/platform/app_paths.h"
#include "data/database/damaged_database_error.h"
#include "data/database/database_file.h"
#include "data/database/schema_migrator.h"
#include "data/database/sqlite_library.h"

#include <QDir>
#include <QStringList>

#include <mutex>

#include <sqlite3.h>

namespace virav {
namespace {

// SQLite's temporary directory is one process-wide setting; it must be set before a file opens.
void setSqliteTemporaryDirectory(const QString& path)
{
    prepareSqliteLibrary();  // before sqlite3_mprintf, SQLite's first use
    static std::mutex guard;
    std::lock_guard lock(guard);
    const QByteArray native = QDir::toNativeSeparators(path).toUtf8();
    if (sqlite3_temp_directory && native == sqlite3_temp_directory)
        return;
    sqlite3_free(sqlite3_temp_directory);
    sqlite3_temp_directory = sqlite3_mprintf("%s", native.constData());
}

}  // namespace

AppDatabase::AppDatabase() : AppTables(this)
{}

AppDatabase::AppDatabase(QString filePath) : AppTables(this), filePath_(std::move(filePath))
{}

AppDatabase::~AppDatabase() = default;

QString AppDatabase::filePath() const
{
    if (filePath_)
        return *filePath_;
    return QDir(platform::applicationSupportDirectory()).filePath(QStringLiteral("virav.db"));
}

void AppDatabase::publishCommittedChanges()
{
    if (!connection_)
        return;
    QSet<QString> tables = connection_->takeCommittedChanges();
    if (tables.isEmpty())
        return;
    // Queued to the notifier's thread; dropped there if the database is gone by then.
    QMetaObject::invokeMethod(
        changes_.get(),
        [notifier = changes_.get(), tables = std::move(tables)] { emit notifier->tablesChanged(tables); },
        Qt::QueuedConnection);
}

SqlConnection& AppDatabase::usableConnection()
{
    if (damaged_.load())
        throw DamagedDatabaseError(filePath(), damage_);
    return openedConnection();
}

std::exception_ptr AppDatabase::noteFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DamagedDatabaseError&) {
        return error;
    } catch (const DatabaseError& failure) {
        if (!DamagedDatabaseError::reportsDamage(failure.sqliteCode()))
            return error;
        damage_ = failure.message();
        if (!damaged_.exchange(true)) {
            QMetaObject::invokeMethod(
                changes_.get(), [notifier = changes_.get(), detail = damage_] { emit notifier->fileDamaged(detail); },
                Qt::QueuedConnection);
        }
        // Found while opening, the failure keeps SQLite's words: the start-up explains a file that
        // cannot be opened at all in its own terms.
        if (!connection_)
            return error;
        return std::make_exception_ptr(DamagedDatabaseError(filePath(), failure.message()));
    } catch (...) {
        return error;
    }
}

QFuture<void> AppDatabase::checkIntegrity()
{
    return run([](SqlConnection& connection) {
        QStringList problems;
        for (const ResultRow& row : connection.select(QStringLiteral("PRAGMA quick_check"))) {
            if (const auto* text = std::get_if<QString>(&row.at(0)))
                problems << *text;
        }
        if (problems != QStringList{QStringLiteral("ok")})
            throw DatabaseError(problems.mid(0, 5).join(QStringLiteral("; ")), SQLITE_CORRUPT);
    });
}

void AppDatabase::publishFailure(std::exception_ptr error)
{
    // Queued like the changes, and dropped the same way when the database is gone by then.
    QMetaObject::invokeMethod(
        failures_.get(), [notifier = failures_.get(), error = std::move(error)] { emit notifier->jobFailed(error); },
        Qt::QueuedConnection);
}

SqlConnection& AppDatabase::openedConnection()
{
    if (connection_)
        return *connection_;
    const QString path = filePath();
    DatabaseFile::prepare(path);
    setSqliteTemporaryDirectory(platform::temporaryDirectory());
    auto connection = std::make_unique<SqlConnection>(path, this);
    // A failure here leaves connection_ empty, so the next job tries the whole opening again.
    SchemaMigrator(*this, &upgrading_).open(*connection);
    connection_ = std::move(connection);
    return *connection_;
}

}  // namespace virav
