#include "features/common/session_provider.h"

#include "core/state/hand_over.h"
#include "data/database/app_database.h"
#include "features/common/app_database_provider.h"
#include "tables/users_table.h"

namespace virav {

QFuture<bool> SessionController::login(const QString& username, const QString& password)
{
    error_.reset();
    signOutNotice_.reset();
    return handOver(ref().read(authRepositoryProvider)->login(username.trimmed(), password))
        .then(context_.get(), [this](const std::optional<User>& user) {
            if (!user) {
                error_ = kRefusedText;
                return false;
            }
            watchRefusals();
            setState(user);
            return true;
        });
}

QString SessionController::noticeFor(Refusal reason)
{
    if (reason == Refusal::AccountDeactivated)
        return QObject::tr("You were signed out: your account has been deactivated. Ask an administrator to "
                           "activate it again.");
    return QObject::tr("You were signed out: your account no longer exists on this PC.");
}

// Once, at the first sign-in: the database outlives every session.
void SessionController::watchRefusals()
{
    if (watching_)
        return;
    watching_ = true;
    const AppDatabase* database = ref().read(appDatabaseProvider);
    QObject::connect(&database->failures(), &DatabaseFailures::jobFailed, context_.get(),
                     [this](const std::exception_ptr& error) { takeFailure(error); });
}

void SessionController::takeFailure(const std::exception_ptr& error)
{
    const std::optional<User> user = state();
    if (!user)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const ActorRevokedError& refusal) {
        // Only the signed-in user's own account ends the session; a right they lack does not.
        if (refusal.actorUuid() != user->uuid)
            return;
        signOutNotice_ = noticeFor(refusal.reason());
        // The sign-out entry is kept when it can be written; the session ends either way.
        ref().read(authRepositoryProvider)->logout(*user);
        setState(std::nullopt);
    } catch (...) {
        // Any other failure is the caller's to show.
    }
}

QFuture<void> SessionController::logout()
{
    const std::optional<User> user = state();
    if (!user) {
        setState(std::nullopt);
        return QtFuture::makeReadyFuture();
    }
    return handOver(ref().read(authRepositoryProvider)->logout(*user)).then(context_.get(), [this] {
        setState(std::nullopt);
    });
}

}  // namespace virav
