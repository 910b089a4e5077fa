/*
 * Takes gallery shots of the time card, leave, users and roles screens and their dialogs in the
 * light theme, each saved under its own name by test::saveGalleryShot. Each slot builds its own
 * TeamScreenFixture, signs a user in, fills the store through the repositories (awaited on the UI
 * thread), and then shoots screens at the default and the small size. Order matters: the agent's
 * empty shots are taken before fillTeam adds any data, and the supervisor signs in only after the
 * agent's filled shot. Screens are built fresh for every shot, so each one reflects whoever is
 * signed in at that moment.
 */
#include "app/theme_installer.h"
#include "features/common/busy_button.h"
#include "features/common/message_bar.h"
#include "features/common/roles_providers.h"
#include "features/team/leave_dialog.h"
#include "features/team/leave_screen.h"
#include "features/team/manual_time_card_dialog.h"
#include "features/team/moment_row.h"
#include "features/team/team_screen_fixture.h"
#include "features/team/time_cards_screen.h"
#include "features/users/password_dialog.h"
#include "features/users/role_form_dialog.h"
#include "features/users/roles_screen.h"
#include "features/users/user_form_dialog.h"
#include "features/users/users_screen.h"
#include "support/ui/gallery.h"
#include "support/ui/widget_lookup.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QToolButton>

using namespace virav;

namespace {

// Size of the default shots.
constexpr QSize kScreenShot{1280, 800};
// The smallest window size, also the one the users form test treats as its smallest.
constexpr QSize kSmallShot{960, 600};

// Used for a user and for a role, so the shots show how text far longer than usual is laid out.
const QString kLongName = QStringLiteral("Maria Concepcion Dela Cruz-Villanueva Santiago de los Reyes");

// A new Screen is built from the container on each call and destroyed on return. A failing QVERIFY
// here returns only from this helper; the calling slot goes on to its next shot.
template <class Screen>
void shootScreen(state::ProviderContainer& container, AppDatabase& db, const QString& name, QSize size = kScreenShot)
{
    Screen screen(container);
    screen.resize(size);
    screen.show();
    // The shot is saved only after the database work pending on this database has been drained.
    test::drainDatabase(db);
    QVERIFY(test::saveGalleryShot(screen, name, size));
}

// The dialog is shot at its own size hint, not at a window size.
void shootDialog(QDialog& dialog, const QString& name)
{
    dialog.show();
    QVERIFY(test::saveGalleryShot(dialog, name, dialog.sizeHint()));
}

// Cards, leave and custom roles for people with long names.
void fillTeam(test::TeamScreenFixture& f, const User& longName)
{
    // Six manual cards, filed by the supervisor. Even days go to the long-named user and odd days
    // to the agent. Each card starts at nine, one day further back than the last, and lasts 8 h
    // plus 10 min per day: day 0 lasts 8:00, day 3 lasts 8:30 and day 5 lasts 8:50. Only day 1
    // carries a note.
    const auto& team = f.container.read(teamRepositoryProvider);
    const Actor boss{f.supervisor.uuid, f.supervisor.name};
    const QDateTime nine(QDate(2026, 3, 9), QTime(9, 0));
    for (int day = 0; day < 6; ++day) {
        test::awaitOnUiThread(team->addManualTimeCard(
            {day % 2 ? f.agent.uuid : longName.uuid, nine.addDays(-day),
             nine.addDays(-day).addSecs(8 * 3600 + day * 600),
             day == 1 ? std::optional<QString>(QStringLiteral("Covered the afternoon queue")) : std::nullopt},
            boss));
    }
    // Leaves the supervisor with one card that has no clock-out yet.
    test::awaitOnUiThread(team->clockIn(f.supervisor.uuid, boss));
    // Each leave is filed with its own person as the actor. A three-day vacation with a note, a
    // one-day sick leave whose start equals its end, and an unpaid span starting nine days before.
    test::awaitOnUiThread(team->fileLeave({longName.uuid, QStringLiteral("vacation"), nine, nine.addDays(3),
                                           QStringLiteral("Family trip to the province for the fiesta")},
                                          {longName.uuid, longName.name}));
    test::awaitOnUiThread(team->fileLeave({f.agent.uuid, QStringLiteral("sick"), nine, nine, std::nullopt},
                                          {f.agent.uuid, f.agent.name}));
    test::awaitOnUiThread(
        team->fileLeave({f.agent.uuid, QStringLiteral("unpaid"), nine.addDays(-9), nine.addDays(-8), std::nullopt},
                        {f.agent.uuid, f.agent.name}));
}

}  // namespace

// Gallery slots; each slot writes its shots and fails only if a shot cannot be saved or a check
// inside it fails.
class TestGalleryTeamUsers : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any slot, so every shot uses the light theme.
    void initTestCase() { ThemeInstaller::apply(*qApp, AppTheme::light()); }
    void teamScreens();
    void teamDialogs();
    void usersAndRoles();
};

void TestGalleryTeamUsers::teamScreens()
{
    test::TeamScreenFixture f;
    // Signed in as the agent with nothing stored yet, so the first two shots show the empty
    // states.
    f.signIn(f.agent);
    shootScreen<TimeCardsScreen>(f.container, f.temp.db(), QStringLiteral("time_cards_empty_agent"));
    shootScreen<LeaveScreen>(f.container, f.temp.db(), QStringLiteral("leave_empty_agent"));
    // Stored only after the empty shots, so that it does not show in them.
    const User longName =
        test::storeUser(f.temp.db(), {.username = QStringLiteral("maria"), .role = AppRole::Agent, .name = kLongName});
    fillTeam(f, longName);
    shootScreen<TimeCardsScreen>(f.container, f.temp.db(), QStringLiteral("time_cards_agent"));
    // The same data as the agent's filled shot, seen as the supervisor, at both sizes.
    f.signIn(f.supervisor);
    shootScreen<TimeCardsScreen>(f.container, f.temp.db(), QStringLiteral("time_cards_supervisor"));
    shootScreen<TimeCardsScreen>(f.container, f.temp.db(), QStringLiteral("time_cards_supervisor_small"), kSmallShot);
    shootScreen<LeaveScreen>(f.container, f.temp.db(), QStringLiteral("leave_supervisor"));
    shootScreen<LeaveScreen>(f.container, f.temp.db(), QStringLiteral("leave_supervisor_small"), kSmallShot);
}

void TestGalleryTeamUsers::teamDialogs()
{
    test::TeamScreenFixture f;
    f.signIn(f.supervisor);
    // Offered the agent and the supervisor as its users.
    ManualTimeCardDialog manual(f.container, {f.agent, f.supervisor});
    shootDialog(manual, QStringLiteral("manual_time_card"));
    // The fixture's pickers return these answers when a change button is clicked, so they must be
    // set before the click below.
    f.datePickers->answer = QDate(2026, 3, 10);
    f.timePickers->answer = QTime(8, 0);
    QTest::mouseClick(&test::child<MomentRow>(manual, QStringLiteral("clockOut"))->changeButton(), Qt::LeftButton);
    // Pressing the primary button with that clock-out gives the state in the refused shot.
    QTest::mouseClick(&manual.primaryButton(), Qt::LeftButton);
    shootDialog(manual, QStringLiteral("manual_time_card_refused"));
    LeaveDialog leave(f.container, f.supervisor.uuid);
    shootDialog(leave, QStringLiteral("file_leave"));
}

void TestGalleryTeamUsers::usersAndRoles()
{
    test::TeamScreenFixture f;
    // The users and roles screens are shot as a super admin; no role exists yet for the empty
    // roles shot.
    const User admin = test::storeUser(
        f.temp.db(),
        {.username = QStringLiteral("admin"), .role = AppRole::SuperAdmin, .name = QStringLiteral("Ada Admin")});
    f.signIn(admin);
    shootScreen<RolesScreen>(f.container, f.temp.db(), QStringLiteral("roles_empty"));
    const auto& roles = f.container.read(rolesRepositoryProvider);
    // Two roles: Collector with three sections, and one with the long name whose sections include
    // a key of its own.
    const Role collector = test::awaitOnUiThread(
        roles->createRole({QStringLiteral("Collector"),
                           {QStringLiteral("dashboard"), QStringLiteral("accounts"), QStringLiteral("field")},
                           std::nullopt,
                           true},
                          test::actorOf(admin)));
    test::awaitOnUiThread(
        roles->createRole({kLongName, {QStringLiteral("cashflow"), QStringLiteral("retired_key")}, std::nullopt, false},
                          test::actorOf(admin)));
    // A manager with the long name, a job title and the Collector access role, so that every field
    // of a user tile is filled.
    test::awaitOnUiThread(
        f.container.read(authRepositoryProvider)
            ->createUser({kLongName, QStringLiteral("maria"), QStringLiteral("123456"), AppRole::Manager,
                          QStringLiteral("Collection Team Lead, Metro Manila North"),
                          QStringLiteral("maria.delacruz@example.com"), QStringLiteral("0917 555 0101"),
                          collector.uuid},
                         test::actorOf(admin)));
    shootScreen<UsersScreen>(f.container, f.temp.db(), QStringLiteral("users"));
    shootScreen<UsersScreen>(f.container, f.temp.db(), QStringLiteral("users_small"), kSmallShot);
    shootScreen<RolesScreen>(f.container, f.temp.db(), QStringLiteral("roles"));
    shootScreen<RolesScreen>(f.container, f.temp.db(), QStringLiteral("roles_small"), kSmallShot);
    UserFormDialog create(f.container, std::nullopt);
    shootDialog(create, QStringLiteral("user_form_new"));
    // Pressing the primary button on the blank form gives the refused shot.
    QTest::mouseClick(&create.primaryButton(), Qt::LeftButton);
    shootDialog(create, QStringLiteral("user_form_refused"));
    UserFormDialog edit(f.container, f.agent);
    // Drained so that the edit form shows the agent's stored values in its shot.
    test::drainDatabase(f.temp.db());
    shootDialog(edit, QStringLiteral("user_form_edit"));
    {
        // In the smallest window: the new form with its access role, and an edit the store refuses.
        QWidget window;
        // Both dialogs are parented to a window of the smallest size.
        window.resize(kSmallShot);
        window.show();
        UserFormDialog small(f.container, std::nullopt, &window);
        small.show();
        test::drainDatabase(f.temp.db());
        QVERIFY(test::saveGalleryShot(small, QStringLiteral("user_form_new_small"), small.sizeHint()));
        // The admin is the only super admin stored, so the store refuses this demotion. The shot
        // waits for the error text and for the primary button to be enabled again.
        UserFormDialog demoted(f.container, admin, &window);
        demoted.show();
        auto* role = demoted.findChild<QComboBox*>(QStringLiteral("role"));
        role->setCurrentIndex(role->findText(QStringLiteral("Agent")));
        QTest::mouseClick(&demoted.primaryButton(), Qt::LeftButton);
        QTRY_VERIFY(demoted.messageBar().text().startsWith(QStringLiteral("Error: ")));
        QTRY_VERIFY(demoted.primaryButton().isEnabled());
        QVERIFY(test::saveGalleryShot(demoted, QStringLiteral("user_form_edit_error_small"), demoted.sizeHint()));
    }
    PasswordDialog password(f.container, admin, true);
    shootDialog(password, QStringLiteral("change_my_password"));
    RoleFormDialog role(f.container, collector);
    shootDialog(role, QStringLiteral("role_form_edit"));
}

// A QApplication is needed, unlike the GUI-less text test, because every slot shows widgets.
QTEST_MAIN(TestGalleryTeamUsers)
#include "tst_gallery_team_users.moc"
