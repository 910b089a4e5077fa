#pragma once

#include "core/state/notifier.h"
#include "data/repositories/actor_permissions.h"
#include "features/common/auth_repository_provider.h"
#include "tables/users_table.h"

#include <QFuture>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>

namespace virav {

// The signed-in user, as read at sign-in (its lastLoginAt is the sign-in before), or none. Only
// login and logout change it, so edits of the account reach the session at the next sign-in; but
// once the database refuses a write because the signed-in user's own account was deactivated or
// removed meanwhile (on this PC or through a sync), the session ends at once, whichever screen
// made the write, and signOutNotice() tells the sign-in page why.
class SessionController : public state::Notifier<std::optional<User>> {
public:
    static inline const QString kRefusedText = QStringLiteral("Incorrect username or password.");

    std::optional<User> build() override { return std::nullopt; }

    // True when signed in; false when refused, with error() telling why. Errors of the
    // repository come through the future unchanged and leave the state and error() as they were.
    QFuture<bool> login(const QString& username, const QString& password);
    // Writes the sign-out entry, then clears the session; a failing entry keeps the user signed in.
    QFuture<void> logout();

    // The text of the last refused sign-in; cleared when the next one starts.
    const std::optional<QString>& error() const { return error_; }
    // Why the session ended without the user signing out, in their words; cleared when the next
    // sign-in starts.
    const std::optional<QString>& signOutNotice() const { return signOutNotice_; }

    static QString noticeFor(Refusal reason);

protected:
    // From now on a write refused because the signed-in user's own account was revoked ends the
    // session; login starts it.
    void watchRefusals();

private:
    void takeFailure(const std::exception_ptr& error);

    std::optional<QString> error_;
    std::optional<QString> signOutNotice_;
    bool watching_ = false;
    // Continuations run on the UI thread and are dropped with the controller.
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};

inline const state::NotifierProvider<SessionController> sessionProvider{"sessionProvider"};

}  // namespace virav
