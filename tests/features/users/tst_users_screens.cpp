/*
 * UI tests for the users and roles screens and for their user form, password, role form and
 * confirm dialogs. They run against a temporary database and a test session. Each test builds a
 * UsersFixture, which stores a super admin and an agent and signs the admin in. The tests then
 * drive widgets found by object name and read users, roles and audit rows straight from the
 * database to check what was written and what was not. Writes land after the click that asks for
 * them, so checks wait with QTRY macros or drain the database first.
 */
#include "core/state/state.h"
#include "features/common/app_database_provider.h"
#include "features/common/busy_button.h"
#include "features/common/confirm_dialog.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/pill.h"
#include "features/common/roles_providers.h"
#include "features/common/tile_list.h"
#include "features/users/password_dialog.h"
#include "features/users/role_form_dialog.h"
#include "features/users/roles_screen.h"
#include "features/users/user_form_dialog.h"
#include "features/users/users_providers.h"
#include "features/users/users_screen.h"
#include "support/temp_database.h"
#include "support/ui/gallery.h"
#include "support/ui/shown_widget.h"
#include "support/ui/test_session.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "support/user_rows.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using namespace virav;

namespace {

// Members are set up in declaration order. temp must come before container, whose database
// override takes &temp.db(), and before the two users that are stored into it.
struct UsersFixture {
    test::TempDatabase temp;
    // The database provider is pointed at the temporary database, and the session provider is
    // replaced with a TestSession that signIn can drive.
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()),
         sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); })}};
    // The only super admin stored and active, which the last-super-admin refusals depend on.
    User admin = test::storeUser(
        temp.db(),
        {.username = QStringLiteral("admin"), .role = AppRole::SuperAdmin, .name = QStringLiteral("Ada Admin")});
    User agent = test::storeUser(
        temp.db(), {.username = QStringLiteral("ana"), .role = AppRole::Agent, .name = QStringLiteral("Ana Agent")});

    UsersFixture()
    {
        // Hooked up before any screen exists; the tests rely on lists updating after writes, for
        // example the user count rising from 2 to 3.
        refreshOnDatabaseChanges(container, temp.db());
        signIn(admin);
    }

    void signIn(const User& user)
    {
        // The cast holds only because sessionProvider is overridden above with a TestSession.
        static_cast<test::TestSession&>(container.notifier(sessionProvider)).signIn(user.uuid, user.role, user.name);
    }

    // Has no deleted_at filter, so a deleted user is still found and its deletedAt can be checked.
    std::optional<User> stored(const QString& username)
    {
        return temp.run([username](SqlConnection& c) {
            return c.selectRow<User>(QStringLiteral("SELECT * FROM users WHERE username = ?"), {username});
        });
    }
    // Each entry reads "action:entity", in id order, with nothing after the colon when the entity
    // is null, for example "create:user".
    QStringList auditActions()
    {
        return temp.run([](SqlConnection& c) {
            QStringList actions;
            for (const AuditLog& entry : c.selectRows<AuditLog>(QStringLiteral("SELECT * FROM audit_logs ORDER BY id")))
                actions << entry.action + QLatin1Char(':') + entry.entity.value_or(QString());
            return actions;
        });
    }
    // Leaves out soft-deleted roles, so a deleted role no longer counts.
    std::vector<Role> storedRoles()
    {
        return temp.run([](SqlConnection& c) {
            return c.selectRows<Role>(QStringLiteral("SELECT * FROM roles WHERE deleted_at IS NULL ORDER BY id"));
        });
    }
};

// The screen is returned owned, so it stays alive until the test ends.
template <class Screen>
std::unique_ptr<Screen> showScreen(state::ProviderContainer& container)
{
    auto screen = std::make_unique<Screen>(container);
    screen->resize(1100, 750);
    screen->show();
    return screen;
}

// Clears the field first, so the text replaces what was there. keyClicks types one character at a
// time, as a user would.
void typeInto(QWidget& dialog, const char* name, const QString& text)
{
    QLineEdit* field = test::child<QLineEdit>(dialog, QString::fromLatin1(name));
    field->clear();
    QTest::keyClicks(field, text);
}

// The button's name carries the user's id. Every action with a matching object name is triggered;
// if none matches, nothing happens and no check fails here.
void triggerUserAction(QWidget& screen, const User& user, const char* action)
{
    auto* button = test::child<QPushButton>(screen, QStringLiteral("userActions%1").arg(user.id));
    for (QAction* each : button->menu()->actions()) {
        if (each->objectName() == QString::fromLatin1(action))
            each->trigger();
    }
}

// Returns false if the list is not showing content within 5000 ms.
bool usersShown(QWidget& screen)
{
    auto* state = test::child<LoadStateView>(screen, QStringLiteral("usersState"));
    return QTest::qWaitFor([state] { return state->showing() == LoadStateView::Showing::Content; }, 5000);
}

}  // namespace

// Each slot builds its own fixture, so no data passes from one test to the next.
class TestUsersScreens : public QObject {
    Q_OBJECT

private slots:
    void aNewUserIsStoredWithItsAuditEntry();
    void theFormRefusesWhatItCannotTake_data();
    void theFormRefusesWhatItCannotTake();
    void anEditKeepsTheUserNameAndClearsTheAccessRoleOfASuperAdmin();
    void theLastSuperAdminCannotBeDemotedAndTheFormStaysUsable();
    void theUserFormFitsItsWindow_data();
    void theUserFormFitsItsWindow();
    void deletionRefusesOneselfAndTheLastSuperAdmin();
    void deletionAsksFirstAndNoWritesNothing();
    void aResetPasswordIsStoredAndAnnounced();
    void aWrongOldPasswordIsRefused();
    void aNonSuperAdminCannotCreateUsersOrRoles();
    void aRoleKeepsTheOrderItsSectionsWereTicked();
    void aBlankRoleNameDoesNothing();
    void savingARoleGivesTheFocusBackToItsCard();
    void aRoleWithStaffIsDeletedAndItsStaffKeepTheirAccounts();
    void eachUsersControlsAreInTheTree_data();
    void eachUsersControlsAreInTheTree();
    void tabToAnActionsButtonShowsItsUser();
};

void TestUsersScreens::aNewUserIsStoredWithItsAuditEntry()
{
    UsersFixture f;
    auto screen = showScreen<UsersScreen>(f.container);
    QVERIFY(usersShown(*screen));
    // The list shows the admin and the agent before the new user is added.
    QTest::mouseClick(test::child<QPushButton>(*screen, QStringLiteral("newUserButton")), Qt::LeftButton);
    QPointer<UserFormDialog> dialog = test::shownChild<UserFormDialog>(*screen);
    QVERIFY(dialog);
    // The password field must be masked.
    QCOMPARE(test::child<QLineEdit>(*dialog, QStringLiteral("password"))->echoMode(), QLineEdit::Password);
    // The surrounding spaces must not reach the stored name.
    typeInto(*dialog, "fullName", QStringLiteral("  Mia Manager "));
    typeInto(*dialog, "username", QStringLiteral("mia"));
    typeInto(*dialog, "password", QStringLiteral("s3cret-pass"));
    typeInto(*dialog, "email", QStringLiteral("mia@example.com"));
    auto* role = test::child<QComboBox>(*dialog, QStringLiteral("role"));
    role->setCurrentIndex(role->findText(QStringLiteral("Manager")));
    QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
    // QTRY because the user is stored some time after the click.
    QTRY_VERIFY(f.stored(QStringLiteral("mia")).has_value());
    const User mia = *f.stored(QStringLiteral("mia"));
    QCOMPARE(mia.name, QStringLiteral("Mia Manager"));
    // The combo shows the label, "Manager", but the stored role is its key, "manager".
    QCOMPARE(mia.role, QStringLiteral("manager"));
    QCOMPARE(mia.email, std::optional<QString>(QStringLiteral("mia@example.com")));
    // A field left empty is stored as no value, not as an empty string.
    QCOMPARE(mia.jobTitle, std::optional<QString>());
    // Only a hash is stored, never the typed password.
    QVERIFY(!mia.passwordHash.contains(QStringLiteral("s3cret-pass")));
    QVERIFY(f.auditActions().contains(QStringLiteral("create:user")));
    // Two fixture users plus the new one.
    QTRY_COMPARE(test::child<TileListView>(*screen, QStringLiteral("userList"))->tiles().rowCount(), 3);
}

void TestUsersScreens::theFormRefusesWhatItCannotTake_data()
{
    // An empty problemLine means the refusal comes from the store through the message bar rather
    // than from a label under a field.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("problemLine");
    QTest::addColumn<QString>("atFault");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank name") << "  "
                                << "mia"
                                << "123456"
                                << "fullNameProblem"
                                << "fullName"
                                << "Required";
    // Trimmed, " ab " is 2 characters, below the 3 needed; untrimmed it would be 4 and would pass.
    QTest::newRow("short user name") << "Mia"
                                     << " ab "
                                     << "123456"
                                     << "usernameProblem"
                                     << "username"
                                     << "Required (3+ chars)";
    // Five characters, one below the six needed.
    QTest::newRow("short password") << "Mia"
                                    << "mia"
                                    << "12345"
                                    << "passwordProblem"
                                    << "password"
                                    << "Required (6+ chars)";
    // 121 characters, one over the 120 limit; the next row is likewise 61 against 60.
    QTest::newRow("name longer than an account holds") << QString(121, QLatin1Char('M')) << "mia"
                                                       << "123456"
                                                       << "fullNameProblem"
                                                       << "fullName"
                                                       << "At most 120 characters";
    QTest::newRow("user name longer than an account holds") << "Mia" << QString(61, QLatin1Char('m')) << "123456"
                                                            << "usernameProblem"
                                                            << "username"
                                                            << "At most 60 characters";
    // "ana" is the fixture agent's user name, so only the store can find the clash.
    QTest::newRow("taken user name") << "Mia"
                                     << "ana"
                                     << "123456"
                                     << ""
                                     << "username"
                                     << "That username is already taken.";
}

void TestUsersScreens::theFormRefusesWhatItCannotTake()
{
    QFETCH(QString, name);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QString, problemLine);
    QFETCH(QString, atFault);
    QFETCH(QString, message);
    UsersFixture f;
    UserFormDialog dialog(f.container, std::nullopt);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    typeInto(dialog, "fullName", name);
    typeInto(dialog, "username", username);
    typeInto(dialog, "password", password);
    // Taken before the click, so that any entry a refusal wrongly writes shows up as a difference.
    const QStringList before = f.auditActions();
    QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
    if (problemLine.isEmpty()) {
        QTRY_COMPARE(dialog.messageBar().lastText(), message);
    } else {
        auto* problem = test::child<QLabel>(dialog, problemLine);
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(), message);
    }
    // Whatever the source of the refusal, the dialog must leave its busy state and stay open.
    QTRY_VERIFY(!dialog.isBusy());
    QVERIFY(dialog.isVisible());
    // Spoken with the field at fault, which has the focus.
    auto* field = test::child<QLineEdit>(dialog, atFault);
    // The focus moves to the field at fault, and its accessible description carries the same
    // message.
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QCOMPARE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description), message);
    // Drained so that a late write would already be in the audit log and in the users table.
    test::drainDatabase(f.temp.db());
    QCOMPARE(f.auditActions(), before);
    QVERIFY(!f.stored(QStringLiteral("mia")).has_value());
}

void TestUsersScreens::anEditKeepsTheUserNameAndClearsTheAccessRoleOfASuperAdmin()
{
    UsersFixture f;
    // The agent is given an access role first, so the test can check that it is cleared.
    const Role collector = test::awaitOnUiThread(
        f.container.read(rolesRepositoryProvider)
            ->createRole({QStringLiteral("Collector"), {}, std::nullopt, true}, test::actorOf(f.admin)));
    test::awaitOnUiThread(f.container.read(authRepositoryProvider)
                              ->updateUser(f.agent, {f.agent.name, AppRole::Agent, true, {}, {}, {}, collector.uuid},
                                           test::actorOf(f.admin)));
    const User agent = *f.stored(QStringLiteral("ana"));
    UserFormDialog dialog(f.container, agent);
    dialog.show();
    // The user name cannot be changed in an edit.
    QVERIFY(!test::child<QLineEdit>(dialog, QStringLiteral("username"))->isEnabled());
    auto* access = test::child<QComboBox>(dialog, QStringLiteral("accessRole"));
    // QTRY because the access role list is filled after the dialog opens.
    QTRY_COMPARE(access->currentText(), QStringLiteral("Collector"));
    QVERIFY(access->isVisibleTo(&dialog));
    auto* role = test::child<QComboBox>(dialog, QStringLiteral("role"));
    // Choosing Super Admin hides the access role field.
    role->setCurrentIndex(role->findText(QStringLiteral("Super Admin")));
    QVERIFY(!access->isVisibleTo(&dialog));
    typeInto(dialog, "fullName", QStringLiteral("Ana Boss"));
    QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
    QTRY_COMPARE(f.stored(QStringLiteral("ana"))->name, QStringLiteral("Ana Boss"));
    const User saved = *f.stored(QStringLiteral("ana"));
    QCOMPARE(saved.role, QStringLiteral("super_admin"));
    // Saving as Super Admin drops the stored access role, not just its field.
    QCOMPARE(saved.roleUuid, std::optional<QString>());
    QCOMPARE(saved.username, QStringLiteral("ana"));
    QVERIFY(f.auditActions().contains(QStringLiteral("update:user")));
}

void TestUsersScreens::theLastSuperAdminCannotBeDemotedAndTheFormStaysUsable()
{
    UsersFixture f;
    // The admin is the only active super admin, so both a demotion and a deactivation are refused.
    UserFormDialog dialog(f.container, f.admin);
    dialog.show();
    auto* role = test::child<QComboBox>(dialog, QStringLiteral("role"));
    role->setCurrentIndex(role->findText(QStringLiteral("Agent")));
    QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
    // The store's reason is shown with an "Error: " prefix, and the dialog stays open and usable.
    QTRY_COMPARE(dialog.messageBar().lastText(),
                 QStringLiteral("Error: The last active Super Admin cannot be demoted or deactivated."));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.primaryButton().isEnabled());
    QCOMPARE(f.stored(QStringLiteral("admin"))->role, QStringLiteral("super_admin"));
    // Deactivating is refused the same way.
    role->setCurrentIndex(role->findText(QStringLiteral("Super Admin")));
    test::child<QCheckBox>(dialog, QStringLiteral("active"))->setChecked(false);
    QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
    QTRY_VERIFY(dialog.primaryButton().isEnabled());
    // Drained so that a late write would be seen before isActive is read.
    test::drainDatabase(f.temp.db());
    QVERIFY(f.stored(QStringLiteral("admin"))->isActive);
}

void TestUsersScreens::theUserFormFitsItsWindow_data()
{
    // "error" is an edit of the admin that the store refuses; "new" and "refused" are the blank
    // new form.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QSize>("window");
    QTest::newRow("new, smallest window") << "new" << QSize(960, 600);
    QTest::newRow("new and refused, smallest window") << "refused" << QSize(960, 600);
    QTest::newRow("edit with an error, smallest window") << "error" << QSize(960, 600);
    QTest::newRow("edit with an error, larger window") << "error" << QSize(1280, 800);
}

void TestUsersScreens::theUserFormFitsItsWindow()
{
    QFETCH(QString, state);
    QFETCH(QSize, window);
    UsersFixture f;
    QWidget parent;
    parent.resize(window);
    parent.show();
    // Only the "error" rows edit a user, the admin.
    const bool edit = state == QStringLiteral("error");
    UserFormDialog dialog(f.container, edit ? std::optional(f.admin) : std::nullopt, &parent);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* access = test::child<QComboBox>(dialog, QStringLiteral("accessRole"));
    // Setting the role to Agent makes the store refuse the save, which adds the message bar to the
    // layout.
    if (edit) {
        // The last super admin cannot be demoted: the store's refusal shows in the dialog.
        auto* role = test::child<QComboBox>(dialog, QStringLiteral("role"));
        role->setCurrentIndex(role->findText(QStringLiteral("Agent")));
        QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog.messageBar().text().startsWith(QStringLiteral("Error: ")));
        QTRY_VERIFY(dialog.primaryButton().isEnabled());
    }
    // The access role field must be on show in every row, since it is the field the scroll check
    // below reaches for.
    QTRY_VERIFY(access->isVisibleTo(&dialog));
    if (state == QStringLiteral("refused")) {
        QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
        QVERIFY(test::child<QLabel>(dialog, QStringLiteral("fullNameProblem"))->isVisible());
    }
    // Layouts are settled before anything is measured.
    test::settleLayouts();

    // The height is printed on failure to show by how much the dialog overflows.
    QVERIFY2(dialog.height() <= window.height(), qPrintable(QString::number(dialog.height())));
    QVERIFY(dialog.width() <= window.width());
    // The widget's rectangle in the dialog's coordinates, found by mapping its top-left corner.
    const auto inDialog = [&dialog](const QWidget& widget) {
        return QRect(widget.mapTo(&dialog, QPoint(0, 0)), widget.size());
    };
    QVERIFY(dialog.rect().contains(inDialog(dialog.primaryButton())));
    QVERIFY(dialog.rect().contains(inDialog(dialog.cancelButton())));
    if (edit)
        QVERIFY(dialog.rect().contains(inDialog(dialog.messageBar())));
    // The last field is within reach: the body scrolls to it, whole.
    auto* scroll = test::child<QScrollArea>(dialog, QStringLiteral("formScroll"));
    // Zero margins, so the field itself, not the space around it, must fit in the viewport.
    scroll->ensureWidgetVisible(access, 0, 0);
    const QRect shown(access->mapTo(scroll->viewport(), QPoint(0, 0)), access->size());
    QVERIFY(scroll->viewport()->rect().contains(shown));
    // The field must not be squashed below its own height to make the form fit.
    QCOMPARE(access->height(), access->sizeHint().height());
}

void TestUsersScreens::deletionRefusesOneselfAndTheLastSuperAdmin()
{
    UsersFixture f;
    // A second super admin, but an inactive one.
    const User other = test::storeUser(f.temp.db(), {.username = QStringLiteral("old"),
                                                     .role = AppRole::SuperAdmin,
                                                     .name = QStringLiteral("Old Admin"),
                                                     .isActive = false});
    auto screen = showScreen<UsersScreen>(f.container);
    QVERIFY(usersShown(*screen));
    MessageBar& bar = screen->messageBar();
    // Deleting oneself is refused at once, before any store call; QCOMPARE needs no wait.
    triggerUserAction(*screen, f.admin, "deleteUser");
    QCOMPARE(bar.lastText(), QStringLiteral("You cannot delete your own account."));
    QCOMPARE(bar.tone(), MessageBar::Tone::Warning);
    // Even though a second super admin row exists, deleting it is refused as the last Super Admin.
    // That answer arrives later, hence QTRY.
    triggerUserAction(*screen, other, "deleteUser");
    QTRY_COMPARE(bar.lastText(), QStringLiteral("You cannot delete the last Super Admin."));
    QCOMPARE(bar.tone(), MessageBar::Tone::Warning);
    // No confirmation may appear within 100 ms for either refusal.
    QVERIFY(!test::shownChild<ConfirmDialog>(*screen, 100));
    QVERIFY(!f.stored(QStringLiteral("old"))->deletedAt);
}

void TestUsersScreens::deletionAsksFirstAndNoWritesNothing()
{
    UsersFixture f;
    auto screen = showScreen<UsersScreen>(f.container);
    QVERIFY(usersShown(*screen));
    triggerUserAction(*screen, f.agent, "deleteUser");
    QPointer<ConfirmDialog> confirm = test::shownChild<ConfirmDialog>(*screen);
    QVERIFY(confirm);
    // The confirmation shows the name in quotes followed by @ and the user name, and its cancel
    // button reads "No".
    QCOMPARE(confirm->text(), QStringLiteral("\"Ana Agent\" (@ana)"));
    QCOMPARE(confirm->cancelButton().text(), QStringLiteral("No"));
    QTest::mouseClick(&confirm->cancelButton(), Qt::LeftButton);
    // Drained so that a delete wrongly sent on "No" would already be stored.
    test::drainDatabase(f.temp.db());
    QVERIFY(!f.stored(QStringLiteral("ana"))->deletedAt);

    triggerUserAction(*screen, f.agent, "deleteUser");
    confirm = test::shownChild<ConfirmDialog>(*screen);
    QVERIFY(confirm);
    QTest::mouseClick(&confirm->confirmButton(), Qt::LeftButton);
    // Deletion is soft: the row stays, with deletedAt set and the user made inactive.
    QTRY_VERIFY(f.stored(QStringLiteral("ana"))->deletedAt.has_value());
    QVERIFY(!f.stored(QStringLiteral("ana"))->isActive);
    // The deleted user leaves the list, so 2 rows become 1.
    QTRY_COMPARE(test::child<TileListView>(*screen, QStringLiteral("userList"))->tiles().rowCount(), 1);
    QVERIFY(f.auditActions().contains(QStringLiteral("delete:user")));
}

void TestUsersScreens::aResetPasswordIsStoredAndAnnounced()
{
    UsersFixture f;
    const QString before = f.stored(QStringLiteral("ana"))->passwordHash;
    auto screen = showScreen<UsersScreen>(f.container);
    QVERIFY(usersShown(*screen));
    triggerUserAction(*screen, f.agent, "resetPassword");
    QPointer<PasswordDialog> dialog = test::shownChild<PasswordDialog>(*screen);
    QVERIFY(dialog);
    // Resetting another user's password asks for no old password.
    QVERIFY(dialog->findChildren<QLineEdit*>(QStringLiteral("oldPassword")).isEmpty());
    QCOMPARE(test::child<QLineEdit>(*dialog, QStringLiteral("newPassword"))->echoMode(), QLineEdit::Password);
    typeInto(*dialog, "newPassword", QStringLiteral("12345"));
    QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
    // Five characters are refused by the form at once, without a store call, so no wait is needed.
    QCOMPARE(test::child<QLabel>(*dialog, QStringLiteral("newPasswordProblem"))->text(),
             QStringLiteral("Required (6+ chars)"));
    typeInto(*dialog, "newPassword", QStringLiteral("fresh-pass"));
    QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
    // On success the dialog reports on the screen's bar, not on its own.
    QTRY_COMPARE(screen->messageBar().lastText(), QStringLiteral("Password changed."));
    QCOMPARE(screen->messageBar().tone(), MessageBar::Tone::Success);
    const QString after = f.stored(QStringLiteral("ana"))->passwordHash;
    QVERIFY(after != before);
    QVERIFY(!after.contains(QStringLiteral("fresh-pass")));
    QVERIFY(f.auditActions().contains(QStringLiteral("password_change:user")));
}

void TestUsersScreens::aWrongOldPasswordIsRefused()
{
    UsersFixture f;
    auto screen = showScreen<UsersScreen>(f.container);
    // The admin changing their own password, so the old password is asked for.
    QTest::mouseClick(test::child<QPushButton>(*screen, QStringLiteral("changeMyPasswordButton")), Qt::LeftButton);
    QPointer<PasswordDialog> dialog = test::shownChild<PasswordDialog>(*screen);
    QVERIFY(dialog);
    QCOMPARE(test::child<QLineEdit>(*dialog, QStringLiteral("oldPassword"))->echoMode(), QLineEdit::Password);
    const QString before = f.stored(QStringLiteral("admin"))->passwordHash;
    typeInto(*dialog, "oldPassword", QStringLiteral("not-it"));
    typeInto(*dialog, "newPassword", QStringLiteral("fresh-pass"));
    QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
    QTRY_COMPARE(dialog->messageBar().lastText(), QStringLiteral("Error: The old password is incorrect."));
    QVERIFY(dialog->isVisible());
    // Told with the old password, which takes the focus, until it is typed again.
    auto* old = test::child<QLineEdit>(*dialog, QStringLiteral("oldPassword"));
    // The store's refusal is tied to the old password field: it takes the focus and carries the
    // message as its description.
    QTRY_COMPARE(QApplication::focusWidget(), old);
    QCOMPARE(QAccessible::queryAccessibleInterface(old)->text(QAccessible::Description),
             QStringLiteral("Error: The old password is incorrect."));
    QVERIFY(dialog->messageBar().isVisible());
    // One typed character clears the description and hides the bar.
    QTest::keyClicks(old, QStringLiteral("x"));
    QCOMPARE(QAccessible::queryAccessibleInterface(old)->text(QAccessible::Description), QString());
    QVERIFY(!dialog->messageBar().isVisible());
    // The refused change leaves the stored hash as it was.
    QCOMPARE(f.stored(QStringLiteral("admin"))->passwordHash, before);
}

void TestUsersScreens::aNonSuperAdminCannotCreateUsersOrRoles()
{
    UsersFixture f;
    // The agent can open both forms; the refusal comes from the store, not from the form.
    f.signIn(f.agent);
    UserFormDialog users(f.container, std::nullopt);
    users.show();
    typeInto(users, "fullName", QStringLiteral("Mia"));
    typeInto(users, "username", QStringLiteral("mia"));
    typeInto(users, "password", QStringLiteral("123456"));
    QTest::mouseClick(&users.primaryButton(), Qt::LeftButton);
    QTRY_VERIFY(users.messageBar().lastText().startsWith(QStringLiteral("Error: ")));
    QVERIFY(!f.stored(QStringLiteral("mia")));

    RoleFormDialog roles(f.container, std::nullopt);
    roles.show();
    typeInto(roles, "roleName", QStringLiteral("Sneaky"));
    QTest::mouseClick(&roles.primaryButton(), Qt::LeftButton);
    QTRY_VERIFY(roles.messageBar().lastText().startsWith(QStringLiteral("Error: ")));
    // After the refusal the role form is usable again.
    QVERIFY(roles.primaryButton().isEnabled());
    QVERIFY(f.storedRoles().empty());
}

void TestUsersScreens::aRoleKeepsTheOrderItsSectionsWereTicked()
{
    UsersFixture f;
    auto screen = showScreen<RolesScreen>(f.container);
    // No roles exist yet, so the list shows its empty state.
    QTRY_COMPARE(test::child<LoadStateView>(*screen, QStringLiteral("rolesState"))->showing(),
                 LoadStateView::Showing::Empty);
    QTest::mouseClick(test::child<QPushButton>(*screen, QStringLiteral("addRoleButton")), Qt::LeftButton);
    QPointer<RoleFormDialog> dialog = test::shownChild<RoleFormDialog>(*screen);
    QVERIFY(dialog);
    // The surrounding spaces must not reach the stored name.
    typeInto(*dialog, "roleName", QStringLiteral(" Cashier "));
    // Labels show as they stand: the ampersand is drawn, not taken as a shortcut mark.
    QCOMPARE(QAccessible::queryAccessibleInterface(test::child<QCheckBox>(*dialog, QStringLiteral("section_templates")))
                 ->text(QAccessible::Name),
             QStringLiteral("Letter & SMS Templates"));
    // Cashflow is ticked before dashboard, and the stored permissions keep that order rather than
    // the order of the boxes.
    test::child<QCheckBox>(*dialog, QStringLiteral("section_cashflow"))->click();
    test::child<QCheckBox>(*dialog, QStringLiteral("section_dashboard"))->click();
    QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
    QTRY_COMPARE(f.storedRoles().size(), size_t(1));
    const Role role = f.storedRoles()[0];
    QCOMPARE(role.name, QStringLiteral("Cashier"));
    QCOMPARE(RolesRepository::decodePerms(role.permissions),
             (QStringList{QStringLiteral("cashflow"), QStringLiteral("dashboard")}));
    // The card is built after the save, so the test waits for its label to exist before reading
    // it.
    QTRY_VERIFY(screen->findChild<QLabel*>(QStringLiteral("roleCounts")));
    QTRY_COMPARE(test::child<QLabel>(*screen, QStringLiteral("roleCounts"))->text(),
                 QStringLiteral("0 staff \u00B7 2 section(s)"));
}

// The cards are made anew when a role is saved, while its dialog is still open: the focus went on
// to the window's first control once the dialog closed.
void TestUsersScreens::savingARoleGivesTheFocusBackToItsCard()
{
    UsersFixture f;
    // Both roles are created directly, so their cards exist when the screen opens.
    for (const QString& name : {QStringLiteral("Cashier"), QStringLiteral("Collector")}) {
        test::awaitOnUiThread(f.container.read(rolesRepositoryProvider)
                                  ->createRole({name, {}, std::nullopt, true}, test::actorOf(f.admin)));
    }
    auto screen = showScreen<RolesScreen>(f.container);
    // Made the active window, so that focus and key events reach it.
    QApplication::setActiveWindow(screen.get());
    QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    // Matches the accessible name "Edit " plus the role name. Only a visible button counts, so an
    // edit button that is not on show is passed over.
    const auto editOf = [&screen](const QString& name) -> QToolButton* {
        for (QToolButton* edit : screen->findChildren<QToolButton*>(QStringLiteral("editRole"))) {
            if (edit->accessibleName() == QStringLiteral("Edit ") + name && edit->isVisible())
                return edit;
        }
        return nullptr;
    };
    QTRY_VERIFY(editOf(QStringLiteral("Collector")));
    QToolButton* edit = editOf(QStringLiteral("Collector"));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Space presses the focused button as a keyboard user would.
    QTest::keyClick(edit, Qt::Key_Space);
    QPointer<RoleFormDialog> dialog = test::shownChild<RoleFormDialog>(*screen);
    QVERIFY(dialog);
    QTRY_COMPARE(QApplication::activeWindow(), dialog.data());
    typeInto(*dialog, "roleName", QStringLiteral("Field collector"));
    // Return in the name field saves the role.
    QTest::keyClick(test::child<QLineEdit>(*dialog, QStringLiteral("roleName")), Qt::Key_Return);
    // The QPointer is null if the dialog was deleted, so either a deleted or a hidden dialog
    // passes.
    QTRY_VERIFY(!dialog || !dialog->isVisible());
    // As the window manager does once the dialog is gone.
    QApplication::setActiveWindow(screen.get());
    QTRY_COMPARE(QApplication::activeWindow(), screen.get());
    QTRY_VERIFY(editOf(QStringLiteral("Field collector")));
    // The focus lands on the edit button of the renamed card, which is built anew, not on the
    // window's first control.
    QTRY_COMPARE(QApplication::focusWidget(), editOf(QStringLiteral("Field collector")));
}

void TestUsersScreens::aBlankRoleNameDoesNothing()
{
    UsersFixture f;
    RoleFormDialog dialog(f.container, std::nullopt);
    dialog.show();
    typeInto(dialog, "roleName", QStringLiteral("   "));
    // A name that is blank once trimmed is neither stored nor answered with a message, and the
    // dialog stays open.
    QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
    test::drainDatabase(f.temp.db());
    QVERIFY(dialog.isVisible());
    QVERIFY(f.storedRoles().empty());

    // A name longer than a role holds is refused in the form, which stays usable.
    typeInto(dialog, "roleName", QString(81, QLatin1Char('R')));
    QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
    QTRY_COMPARE(dialog.messageBar().lastText(), QStringLiteral("Role Name: at most 80 characters."));
    test::drainDatabase(f.temp.db());
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.primaryButton().isEnabled());
    QVERIFY(f.storedRoles().empty());
}

void TestUsersScreens::aRoleWithStaffIsDeletedAndItsStaffKeepTheirAccounts()
{
    UsersFixture f;
    // The role holds a known section and a key that has no label.
    const Role role = test::awaitOnUiThread(f.container.read(rolesRepositoryProvider)
                                                ->createRole({QStringLiteral("Collector"),
                                                              {QStringLiteral("accounts"), QStringLiteral("old_key")},
                                                              std::nullopt,
                                                              true},
                                                             test::actorOf(f.admin)));
    test::awaitOnUiThread(
        f.container.read(authRepositoryProvider)
            ->updateUser(f.agent, {f.agent.name, AppRole::Agent, true, {}, {}, {}, role.uuid}, test::actorOf(f.admin)));
    auto screen = showScreen<RolesScreen>(f.container);
    QTRY_VERIFY(screen->findChild<QLabel*>(QStringLiteral("roleCounts")));
    // One staff member (the agent) and both sections.
    QTRY_COMPARE(test::child<QLabel>(*screen, QStringLiteral("roleCounts"))->text(),
                 QStringLiteral("1 staff \u00B7 2 section(s)"));
    QStringList chips;
    for (const Pill* chip : screen->findChildren<Pill*>(QStringLiteral("sectionChip")))
        chips << chip->text();
    // A known key is shown by its label and an unknown key as it stands, in stored order.
    QCOMPARE(chips, (QStringList{QStringLiteral("CRM (Collection Accounts)"), QStringLiteral("old_key")}));
    QTest::mouseClick(test::child<QToolButton>(*screen, QStringLiteral("deleteRole")), Qt::LeftButton);
    QPointer<ConfirmDialog> confirm = test::shownChild<ConfirmDialog>(*screen);
    QVERIFY(confirm);
    QCOMPARE(confirm->text(),
             QStringLiteral("\"Collector\" \u2014 staff assigned to it will fall back to their built-in role."));
    // The agent must not be deleted along with the role.
    QTest::mouseClick(&confirm->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(f.storedRoles().empty());
    // The agent's stored access role still names the deleted role; deleting the role does not
    // rewrite its staff.
    QCOMPARE(f.stored(QStringLiteral("ana"))->roleUuid, std::optional<QString>(role.uuid));
    QTRY_COMPARE(test::child<LoadStateView>(*screen, QStringLiteral("rolesState"))->showing(),
                 LoadStateView::Showing::Empty);
}

void TestUsersScreens::eachUsersControlsAreInTheTree_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");

    // The actions button is named for its user.
    QTest::newRow("actions") << "Actions for Ana Agent" << QAccessible::ButtonMenu;
    // The badge reads the label of the agent's built-in role.
    QTest::newRow("role badge") << app_role::label(AppRole::Agent) << QAccessible::StaticText;
    QTest::newRow("the user itself") << "Ana Agent" << QAccessible::ListItem;
}

void TestUsersScreens::eachUsersControlsAreInTheTree()
{
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    UsersFixture f;
    auto screen = showScreen<UsersScreen>(f.container);
    QVERIFY(usersShown(*screen));
    auto* list = test::child<TileListView>(*screen, QStringLiteral("userList"));
    // The admin and the agent.
    QTRY_COMPARE(list->tiles().rowCount(), 2);
    QAccessibleInterface* found = nullptr;
    // A tile is named by all its lines; the controls by their own names.
    const auto matches = [&name](QAccessibleInterface* face) {
        const QString read = face->text(QAccessible::Name);
        return face->role() == QAccessible::ListItem ? read.startsWith(name) : read == name;
    };
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(screen.get());
    // Depth-first walk of the accessible tree, using a stack.
    std::vector<QAccessibleInterface*> open{tree};
    while (!open.empty() && !found) {
        QAccessibleInterface* face = open.back();
        open.pop_back();
        if (face->role() == role && matches(face))
            found = face;
        // Children are pushed last to first, so child 0 is popped first and the tree is visited in
        // order. The walk stops at the first match.
        for (int i = face->childCount() - 1; i >= 0; --i) {
            if (QAccessibleInterface* child = face->child(i))
                open.push_back(child);
        }
    }
    QVERIFY2(found, qPrintable(name));
}

void TestUsersScreens::tabToAnActionsButtonShowsItsUser()
{
    UsersFixture f;
    // Twenty-five more agents with two-digit names, user00 to user24 (i = 3 gives "user03"), for
    // 27 rows in all with the fixture's two.
    for (int i = 0; i < 25; ++i) {
        test::storeUser(f.temp.db(),
                        {.username = QStringLiteral("user%1").arg(i, 2, 10, QLatin1Char('0')), .role = AppRole::Agent});
    }
    auto screen = showScreen<UsersScreen>(f.container);
    QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    QVERIFY(usersShown(*screen));
    auto* list = test::child<TileListView>(*screen, QStringLiteral("userList"));
    QTRY_COMPARE(list->tiles().rowCount(), 27);
    const auto seen = [list](int row) {
        return list->viewport()->rect().contains(list->visualRect(list->tiles().index(row, 0)));
    };
    // Scrolled to the bottom so that the first row is out of sight before the Tab.
    list->scrollToBottom();
    QTRY_VERIFY(!seen(0));

    list->setFocus();
    // Tab from the list moves the focus to the first user's actions button.
    QTest::keyClick(list, Qt::Key_Tab);
    // The first user's Actions has the focus, and the first user is in sight: Space presses
    // what the user sees.
    QTRY_VERIFY(QApplication::focusWidget());
    QVERIFY(QApplication::focusWidget()->objectName().startsWith(QStringLiteral("userActions")));
    // The list must scroll the first row back into sight on its own.
    QTRY_VERIFY(seen(0));
    // A point just inside the focused button must fall within the first row's rectangle, so the
    // button belongs to that row.
    QVERIFY(list->visualRect(list->tiles().index(0, 0))
                .contains(QApplication::focusWidget()->mapTo(list->viewport(), QPoint(1, 1))));
}

// A QApplication is needed because every test shows widgets.
QTEST_MAIN(TestUsersScreens)
#include "tst_users_screens.moc"
