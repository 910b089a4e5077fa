/*
 * Turns a start-up error into advice a user can act on, by rethrowing it and matching its type in
 * the order of the catch clauses. A timeout counts only when the step named "key" ran out;
 * keyring, stored-key, damaged-database and seed-password errors each get their own text. Other
 * database errors get advice only for certain SQLite codes and only when the file is known. An
 * empty result means no such advice exists for the error.
 */
#include "app/startup_diagnosis.h"

#include "app/step_runner.h"
#include "core/security/security_errors.h"
#include "data/database/damaged_database_error.h"
#include "data/database/key_service.h"
#include "data/repositories/auth_repository.h"
#include "tables/database_error.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace virav::startup {
namespace {

// Closes each piece of advice below that names a remedy.
const QString kStartAgain = QStringLiteral(" Then start ViRAV again.");
const QString kKeyringRole = QStringLiteral("It holds the key that protects ViRAV's data (the desktop keyring is GNOME "
                                            "Keyring or another Secret Service), and ViRAV cannot start without it. ");

// Whole seconds read as seconds, anything else as milliseconds: 2000 gives "2 seconds", 1000 "1
// second", 1500 "1500 milliseconds".
QString spokenDuration(std::chrono::milliseconds duration)
{
    if (duration.count() % 1000 != 0)
        return QStringLiteral("%1 milliseconds").arg(duration.count());
    const auto seconds = duration.count() / 1000;
    return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

QString keyringTimedOut(const StepTimeoutError& error)
{
    return QStringLiteral("The desktop keyring did not answer within %1. ").arg(spokenDuration(error.timeout())) +
           kKeyringRole +
           QStringLiteral("It is probably locked and waiting for its password, perhaps in a window hidden behind "
                          "others. Unlock the desktop keyring, or start it if it is not running.") +
           kStartAgain;
}

QString keyringFailed(const SecureStoreError& error)
{
    // Only the Locked reason gets unlock advice; every other reason is treated as the keyring
    // being unreachable.
    if (error.reason() == SecureStoreError::Reason::Locked)
        return QStringLiteral("The desktop keyring is locked, or its password window was closed. ") + kKeyringRole +
               QStringLiteral("Unlock the desktop keyring.") + kStartAgain;
    return QStringLiteral("ViRAV could not reach the desktop keyring. ") + kKeyringRole +
           QStringLiteral("Start ViRAV from your desktop session with its keyring running, or start or unlock "
                          "the keyring.") +
           kStartAgain;
}

QString storedKeyUnusable(const StoredKeyError& error)
{
    // Any problem other than NotBase64 is reported as a key that is too short.
    const QString what = error.problem() == StoredKeyError::Problem::NotBase64
                             ? QStringLiteral("it is not Base64 text")
                             : QStringLiteral("it is too short: a key holds 32 bytes, 43 characters of Base64 text");
    // The database is not encrypted with this key, so a new one loses nothing.
    return QStringLiteral("The key that ViRAV keeps in the desktop keyring, in its entry %1, is damaged: %2. ViRAV "
                          "left it untouched. If you changed the entry yourself, put back the key it held. Otherwise "
                          "delete the entry %1 of ViRAV in the keyring's manager (for example Passwords and Keys): "
                          "ViRAV makes a new key at its next start, and its database does not depend on the old "
                          "one.")
               .arg(KeyService::entryName(), what) +
           kStartAgain;
}

QString databaseFailed(const DatabaseError& error, const QString& file)
{
    // Without the file's path the advice could not say which file, so none is given.
    if (file.isEmpty())
        return {};
    const QString shown = QDir::toNativeSeparators(file);
    const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    // Masking with 0xFF turns an extended result code into its primary code, so
    // SQLITE_CANTOPEN_ISDIR (526) matches SQLITE_CANTOPEN (14).
    switch (error.sqliteCode() & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("The file %1 is not a ViRAV database, or it is damaged. ViRAV left it untouched. "
                              "Put back a good copy of it from a backup, or move it to another folder so that "
                              "ViRAV starts with a new, empty database.")
                   .arg(shown) +
               kStartAgain;
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("ViRAV cannot open or write its database file %1: the folder %2 or the file is "
                              "read-only, or belongs to another account. Make them writable for your account.")
                   .arg(shown, folder) +
               kStartAgain;
    case SQLITE_FULL:
        return QStringLiteral("The disk that holds the database file %1 is full. Free some space on it.").arg(shown) +
               kStartAgain;
    // Any other code, busy or I/O errors among them, gets no advice.
    default:
        return {};
    }
}

QString seedPasswordFailed(const SeedPasswordError& error)
{
    const QString account = QStringLiteral("This is ViRAV's first start, and its administrator account \"admin\" "
                                           "needs a first password. ");
    // A missing password gets instructions for supplying one; any other seed problem shows the
    // error's own message after the account sentence.
    if (error.problem() == SeedPasswordError::Problem::Missing)
        return account +
               QStringLiteral("Start ViRAV with scripts/run.sh, which makes one and shows it, or set %1 to 8 "
                              "lower-case letters and digits yourself.")
                   .arg(QLatin1String(kSeedPasswordVariable)) +
               kStartAgain;
    return account + QString::fromUtf8(error.what()) + kStartAgain;
}

}  // namespace

QString explainFailure(const std::exception_ptr& error, const FailureContext& context)
{
    if (!error)
        return {};
    // Clauses are tried in order and the first match wins, so DamagedDatabaseError is checked
    // before the general DatabaseError.
    try {
        std::rethrow_exception(error);
    } catch (const StepTimeoutError& timeout) {
        // A timeout of any other step has no advice for the user.
        return timeout.stepName() == QLatin1String("key") ? keyringTimedOut(timeout) : QString();
    } catch (const SecureStoreError& store) {
        return keyringFailed(store);
    } catch (const StoredKeyError& key) {
        return storedKeyUnusable(key);
    } catch (const DamagedDatabaseError& damaged) {
        // A damaged database carries its own user-facing text, returned as it is.
        return damaged.message();
    } catch (const DatabaseError& database) {
        return databaseFailed(database, context.databaseFile);
    } catch (const SeedPasswordError& seed) {
        return seedPasswordFailed(seed);
    } catch (...) {
        // Errors of any type not listed here get no advice.
        return {};
    }
}

}  // namespace virav::startup
