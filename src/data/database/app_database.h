#pragma once

#include "data/database/database_changes.h"
#include "data/database/database_failures.h"
#include "data/database/database_worker.h"
#include "data/database/schema_migrator.h"
#include "data/database/sql_connection.h"
#include "tables/app_tables.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace virav {

// The one database of the application: the table objects, and a worker thread that owns the
// SQLite connection. The file opens (and is created or upgraded) with the first job; every job
// waits for that. Jobs run one at a time in the order they were submitted.
//
// Once SQLite reports the file damaged, whatever the job, the job fails with DamagedDatabaseError,
// changes() says so once, and every later job fails the same way without touching the file.
class AppDatabase : public AppTables {
public:
    static constexpr int kSchemaVersion = SchemaMigrator::kSchemaVersion;

    // The file virav.db in the per-user application-support directory.
    AppDatabase();
    // Another file (tests, tools).
    explicit AppDatabase(QString filePath);
    ~AppDatabase();
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    int schemaVersion() const { return kSchemaVersion; }

    // Runs job(SqlConnection&) on the database worker. A repository operation is one job, so a
    // Transaction inside it is plain RAII and nothing interleaves with it. Exceptions thrown by
    // the job (or by opening the file) arrive through the future.
    template <class Job>
    auto run(Job job) -> QFuture<std::invoke_result_t<Job&, SqlConnection&>>
    {
        using Result = std::invoke_result_t<Job&, SqlConnection&>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        worker_.post(std::packaged_task<void()>([this, promise, job = std::move(job)]() mutable {
            try {
                SqlConnection& connection = usableConnection();
                if constexpr (std::is_void_v<Result>) {
                    job(connection);
                } else {
                    promise->addResult(job(connection));
                }
            } catch (...) {
                const std::exception_ptr failure = noteFailure(std::current_exception());
                promise->setException(failure);
                publishFailure(failure);
            }
            // Also after a failure: a job may have committed some batches before it failed.
            publishCommittedChanges();
            promise->finish();
        }));
        return future;
    }

    // Runs a job and waits for it. For start-up steps, tools and tests; never on the UI thread
    // while it serves the window.
    template <class Job>
    auto runAndWait(Job job) -> std::invoke_result_t<Job&, SqlConnection&>
    {
        auto future = run(std::move(job));
        future.waitForFinished();  // rethrows what the job threw
        if constexpr (!std::is_void_v<std::invoke_result_t<Job&, SqlConnection&>>)
            return future.result();
    }

    // The path of the database file (resolved when the file is opened).
    QString filePath() const;

    // Which tables each job changed, told on the thread that made the database.
    const DatabaseChanges& changes() const { return *changes_; }
    // Which jobs failed, and with what, told on the thread that made the database.
    const DatabaseFailures& failures() const { return *failures_; }

    // True, from any thread, while the opening upgrades the file's schema or builds an index over
    // its rows: work that grows with the data, unlike the rest of an opening.
    bool isUpgrading() const { return upgrading_.load(); }

    // True, from any thread, once SQLite has reported the file damaged.
    bool isDamaged() const { return damaged_.load(); }

    // SQLite's quick check of the whole file, as a job after those already queued: a damage it
    // finds is reported as any other (the future fails with DamagedDatabaseError).
    QFuture<void> checkIntegrity();

private:
    // The open connection; DamagedDatabaseError once the file is known to be damaged.
    SqlConnection& usableConnection();
    SqlConnection& openedConnection();
    // What a failed job reports: a damage SQLite found becomes DamagedDatabaseError (and is told
    // once); any other failure is passed on as it is.
    std::exception_ptr noteFailure(std::exception_ptr error);
    void publishCommittedChanges();
    void publishFailure(std::exception_ptr error);

    std::optional<QString> filePath_;
    std::unique_ptr<SqlConnection> connection_;
    std::unique_ptr<DatabaseChanges> changes_ = std::make_unique<DatabaseChanges>();
    std::unique_ptr<DatabaseFailures> failures_ = std::make_unique<DatabaseFailures>();
    std::atomic<bool> upgrading_{false};
    std::atomic<bool> damaged_{false};
    QString damage_;         // SQLite's words for the damage; the worker's alone
    DatabaseWorker worker_;  // last: stopped and joined before the connection closes
};

}  // namespace virav
