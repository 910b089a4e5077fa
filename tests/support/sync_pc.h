#pragma once

#include "core/sync/hub_client.h"
#include "data/repositories/audit_writer.h"
#include "data/repositories/sync_repository.h"
#include "support/memory_secure_store.h"
#include "support/temp_database.h"

#include <QString>

#include <optional>
#include <vector>

namespace virav {

// How QCOMPARE prints a result.
char* toString(const SyncResult& result);

}  // namespace virav

namespace virav::test {

// Stores the actor in the database as a live, active user of the role (a super administrator
// unless named) already synchronised (once), so that the operations that check who acts let it
// through while the rows a test counts in a push stay the test's own.
Actor storeSyncedActor(AppDatabase& database, const Actor& actor, const QString& role = QStringLiteral("super_admin"));
// The PC's operator, stored so, one record on every PC: an administrator who saves the sync
// settings and syncs, and leaves the office's super administrators to the tests.
Actor storeSyncOperator(AppDatabase& database);

// One PC of the office for the synchronisation tests: its own database file, secure store and
// sync repository.
class SyncPc {
public:
    explicit SyncPc(HttpTimeouts timeouts = HubClient::kDefaultTimeouts, PushLimits limits = {},
                    qint64 maxAnswerBytes = HubClient::kDefaultMaxAnswerBytes);
    // A PC set up from a copy of another PC's database file.
    explicit SyncPc(const QString& databaseCopy);

    AppDatabase& db() { return temp_.db(); }
    TempDatabase& temp() { return temp_; }
    MemorySecureStore& secureStore() { return secureStore_; }
    SyncRepository& repository() { return repository_; }

    // The PC's operator: a synchronised administrator who saves the settings and syncs.
    Actor operatorActor();

    // Saves the hub address, token and passphrase as the sync page does (blank ones removed).
    void connect(const QString& hubUrl, const QString& token = {}, const QString& passphrase = {});

    SyncResult sync();
    std::optional<QString> testConnection();
    SyncStateData state();

    // A backup of this PC's database file, and its return: the file goes back, where it lies, to
    // what it held when the backup was made, as restoring a backup over it does.
    void backUpTo(const QString& file);
    void putBackFrom(const QString& file);

    // Every synchronised column but sync_status of every row of the table, by uuid: what must agree
    // between PCs.
    std::vector<std::vector<SqlValue>> syncedContent(const QString& table);
    // The first column of the first row of a counting query.
    int count(const QString& sql);
    // Stores the actor as a live, active super administrator already synchronised (once), so that
    // the operations that check who acts let it through while the rows a test counts in a push stay
    // the test's own.
    Actor storeSyncedActor(const Actor& actor);

private:
    TempDatabase temp_;
    MemorySecureStore secureStore_;
    SyncRepository repository_;
};

}  // namespace virav::test
