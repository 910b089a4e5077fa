/*
 * Takes screenshots of the start-up error page, the sign-in page and the main shell for two roles,
 * saving each through the gallery helper. The error-page test builds two pages, each from a
 * message, a backtrace and a log path, and the second also gets an explanation. The shell test
 * themes the application, seeds a temporary database, adds a user with the Agent role, and then
 * drives the session provider through login, logout and login again. Qt Test runs private slots in
 * the order they are declared, and the theme is applied to the whole application and never
 * removed, so the unthemed error page has to come first.
 */
#include "app/startup_diagnosis.h"
#include "app/startup_error_page.h"
#include "app/theme_installer.h"
#include "app/virav_app.h"
#include "core/security/security_errors.h"
#include "core/state/state.h"
#include "features/auth/login_screen.h"
#include "features/common/app_database_provider.h"
#include "features/common/roles_providers.h"
#include "features/common/session_provider.h"
#include "features/shell/app_shell.h"
#include "support/await_future.h"
#include "support/temp_database.h"
#include "support/ui/gallery.h"

#include <QApplication>
#include <QTest>

using namespace virav;

namespace {

// A failed save fails the running test function, but QVERIFY only returns from this helper, so the
// caller goes on to take its later shots.
void render(QWidget& page, const QString& name)
{
    QVERIFY(test::saveGalleryShot(page, name));
}

}  // namespace

class TestGallery : public QObject {
    Q_OBJECT

private slots:
    void startupErrorPage();
    void signInPageAndShells();
};

// First, before anything themes the application: the error page is drawn without the theme.
void TestGallery::startupErrorPage()
{
    // This page has a message, a backtrace and a log path, but no explanation.
    StartupErrorPage page(
        {QStringLiteral("virav::InvalidArgumentError: Encryption key must be at least 256 bits."),
         QStringLiteral(
             "#0 /usr/lib/x86_64-linux-gnu/libQt6Core.so.6(_ZN7QObject5eventEP6QEvent+0x1a) "
             "[0x7f5e1c2d3e4f]\n#1 ./virav(+0x4a2b1) [0x55d0c0a4a2b1]\n#2 ./virav(main+0x91) [0x55d0c0a3f111]"),
         QStringLiteral("/home/agent/.local/state/ViRAV/startup_error.log")});
    render(page, QStringLiteral("startup_error_page"));

    // A failure the user can mend, told in words, and a log that could not be written.
    StartupErrorPage explained(
        {QStringLiteral("virav::SecureStoreError: Could not read \"virav_db_key\" in the secure store: Cannot "
                        "autolaunch D-Bus without X11 $DISPLAY"),
         QStringLiteral("#0 ./virav(+0x4a2b1) [0x55d0c0a4a2b1]\n#1 ./virav(main+0x91) [0x55d0c0a3f111]"), QString(),
         startup::explainFailure(std::make_exception_ptr(SecureStoreError(QStringLiteral("no bus"))), {})});
    // This shot differs from the first because it has an empty log path and an explanation that
    // explainFailure derives from a SecureStoreError.
    render(explained, QStringLiteral("startup_error_page_explained"));
}

void TestGallery::signInPageAndShells()
{
    // The theme is installed on qApp itself, so it stays in force for the rest of the process.
    ThemeInstaller::apply(*qApp, AppTheme::light());
    test::TempDatabase temp;
    // The created user and both sign-ins below use this same password string.
    const auto password = [] { return std::optional<QString>(QStringLiteral("abcd1234")); };
    AuthRepository auth(temp.db(), password);
    test::await(auth.ensureSeeded());
    // The first user after seeding is recorded as the creator of the new account, so the seeding
    // must have produced at least one user.
    const User seeded = test::await(auth.allUsers()).front();
    test::await(auth.createUser({.name = QStringLiteral("Maria Dela Cruz"),
                                 .username = QStringLiteral("maria"),
                                 .password = QStringLiteral("abcd1234"),
                                 .role = AppRole::Agent},
                                {seeded.uuid, seeded.name}));
    // The container's database provider is overridden with the temporary database, so the
    // application reads the users seeded above.
    state::ProviderContainer container({appDatabaseProvider.overrideWithValue(&temp.db())});
    ViravApp root(container);
    render(root, QStringLiteral("sign_in_page"));

    // qWaitFor returns false on timeout. The wait lasts until the root page is an AppShell and the
    // current role has finished loading, so the shot shows the shell for the right role.
    const auto signIn = [&](const QString& username) {
        container.notifier(sessionProvider).login(username, QStringLiteral("abcd1234"));
        return QTest::qWaitFor(
            [&] { return qobject_cast<AppShell*>(root.page()) && !container.read(currentRoleProvider).isLoading(); });
    };
    QVERIFY(signIn(QStringLiteral("admin")));
    render(root, QStringLiteral("shell_super_admin"));

    // The return to the login screen has to be seen before signing in again, because the AppShell
    // from the first session would otherwise satisfy the next wait at once.
    container.notifier(sessionProvider).logout();
    QTRY_VERIFY(qobject_cast<LoginScreen*>(root.page()));
    QVERIFY(signIn(QStringLiteral("maria")));
    render(root, QStringLiteral("shell_agent"));
}

QTEST_MAIN(TestGallery)
#include "tst_gallery.moc"
