#pragma once

#include "app/step_runner.h"
#include "data/repositories/auth_repository.h"

#include <QFuture>
#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace virav {

class AppDatabase;
class EncryptionService;
class SecureStore;

// What a successful start-up hands to the application.
struct StartedServices {
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<const EncryptionService> encryption;
};

// The start-up steps before anything is shown: the database key from the secure store, the
// database object (its file opens with the first statement, inside "seed-auth"), the encryption
// service, and the seeding of the defaults into empty tables, each named step logged and timed.
// The first failure ends the sequence with that error.
class StartupSequence {
public:
    struct Options {
        // Makes the one database object; by default over virav.db in the per-user folder.
        std::function<std::shared_ptr<AppDatabase>()> makeDatabase;
        SeedPasswordSource seedPassword = environmentSeedPassword();
        std::chrono::milliseconds stepTimeout = startup::kStepTimeout;
        // Time-outs of single steps by name, in place of stepTimeout.
        QHash<QString, std::chrono::milliseconds> stepTimeouts;
        // Whether the database's opening is upgrading the file: "seed-auth", which opens it,
        // waits past its time-out for as long as that holds.
        std::function<bool(const AppDatabase&)> databaseUpgrading;
    };

    // store must outlive the sequence; continuations run on context's thread.
    StartupSequence(SecureStore& store, QObject* context, Options options);

    QFuture<StartedServices> run();

    // The database once step "key" has passed, also when a later step failed: whoever owns the
    // sequence keeps it until the end of the run, so a step still running in the background
    // finishes before the worker is joined.
    const std::shared_ptr<AppDatabase>& database() const { return database_; }

private:
    std::optional<std::chrono::milliseconds> timeoutOf(const QString& step) const;
    QFuture<void> seedingStep(const QString& name, std::function<QFuture<void>(AppDatabase&)> seed,
                              const startup::StepRunner::BusyCheck& keepWaiting = {});

    QObject* context_;
    Options options_;
    startup::StepRunner runner_;
    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<const EncryptionService> encryption_;
    SecureStore& store_;
};

}  // namespace virav
