#include "app/startup_sequence.h"

#include "core/security/encryption_service.h"
#include "core/state/hand_over.h"
#include "data/database/app_database.h"
#include "data/database/key_service.h"
#include "data/repositories/collections_seed.h"
#include "data/repositories/expenses_seed.h"
#include "data/repositories/roles_repository.h"

namespace virav {

StartupSequence::StartupSequence(SecureStore& store, QObject* context, Options options)
    : context_(context),
      options_(std::move(options)),
      runner_(context, options_.stepTimeout),
      store_(store)
{
    if (!options_.makeDatabase)
        options_.makeDatabase = [] { return std::make_shared<AppDatabase>(); };
    if (!options_.databaseUpgrading)
        options_.databaseUpgrading = [](const AppDatabase& database) { return database.isUpgrading(); };
}

std::optional<std::chrono::milliseconds> StartupSequence::timeoutOf(const QString& step) const
{
    const auto found = options_.stepTimeouts.constFind(step);
    return found == options_.stepTimeouts.constEnd() ? std::nullopt : std::optional(*found);
}

QFuture<void> StartupSequence::seedingStep(const QString& name, std::function<QFuture<void>(AppDatabase&)> seed,
                                           const startup::StepRunner::BusyCheck& keepWaiting)
{
    return runner_.step<void>(
        name, [this, seed = std::move(seed)] { return seed(*database_); }, keepWaiting, timeoutOf(name));
}

QFuture<StartedServices> StartupSequence::run()
{
    // The repositories of each step live only for its call: their jobs capture what they need.
    // The secure store runs its jobs on a thread of its own, so the window is built meanwhile.
    const QString keyStep = QStringLiteral("key");
    return handOver(runner_.step<QString>(
                        keyStep, [this] { return KeyService(store_).getOrCreateKey(); }, {}, timeoutOf(keyStep)))
        .then(context_,
              [this](const QString& key) {
                  database_ = options_.makeDatabase();
                  // Not a named step: a key that decodes to fewer than 32 bytes fails here.
                  encryption_ = std::make_shared<const EncryptionService>(KeyService::storedKeyBytes(key));
                  // The first statement opens the file: a large upgrade may take longer than a step.
                  return seedingStep(
                      QStringLiteral("seed-auth"),
                      [seedPassword = options_.seedPassword](AppDatabase& db) {
                          return AuthRepository(db, seedPassword).ensureSeeded();
                      },
                      [this] { return options_.databaseUpgrading(*database_); });
              })
        .unwrap()
        .then(context_,
              [this] {
                  return seedingStep(QStringLiteral("seed-expenses"),
                                     [](AppDatabase& db) { return ExpensesSeed(db).seedCategories(); });
              })
        .unwrap()
        .then(context_,
              [this] {
                  return seedingStep(QStringLiteral("seed-collections"),
                                     [](AppDatabase& db) { return CollectionsSeed(db).seedTemplates(); });
              })
        .unwrap()
        .then(context_,
              [this] {
                  return seedingStep(QStringLiteral("seed-roles"),
                                     [](AppDatabase& db) { return RolesRepository(db).seedRoles(); });
              })
        .unwrap()
        .then(context_, [this] {
            return StartedServices{database_, encryption_};
        });
}

}  // namespace virav
