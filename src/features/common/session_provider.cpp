#include "features/common/session_provider.h"
#include "core/state/hand_over.h"
#include "tables/users_table.h"

namespace virav {

QFuture<bool> SessionController::login(const QString& username, const QString& password)
{
    error_.reset();
    return handOver(ref().read(authRepositoryProvider)->login(username.trimmed(), password))
        .then(context_.get(), [this](const std::optional<User>& user) {
            if (!user) {
                error_ = kRefusedText;
                return false;
            }
            setState(user);
            return true;
        });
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
