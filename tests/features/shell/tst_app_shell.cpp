/*
 * Qt Test cases that drive the real application window against a temporary database and check the
 * shell a user sees after signing in: which sidebar sections each role or custom role gets, group
 * collapsing, the hidden-sidebar flag and the selected section across sign-outs, the empty-access
 * page, when section screens are built, where focus lands, what screen readers hear, and the
 * sign-out that follows a write by a deactivated account. Each test builds its own Fixture. The
 * Fixture points the provider container at that test's database, creates a super-administrator
 * actor, and shows a ViravApp window built on the same container. Tests add users and roles
 * through the repositories, sign in and out through the session provider's notifier, and inspect
 * whatever AppShell the window currently shows. The selected section and the sidebar-collapsed
 * flag are read and changed through providers in that container, so they persist when a test signs
 * out and back in within one Fixture.
 */
#include "app/virav_app.h"
#include "core/state/state.h"
#include "data/repositories/roles_repository.h"
#include "features/auth/login_screen.h"
#include "features/common/app_database_provider.h"
#include "features/common/navigation_providers.h"
#include "features/common/roles_providers.h"
#include "features/common/session_provider.h"
#include "features/shell/app_shell.h"
#include "features/shell/group_header.h"
#include "features/shell/nav_tile.h"
#include "features/shell/placeholder_screen.h"
#include "features/shell/sidebar.h"
#include "features/shell/top_bar.h"
#include "support/await_future.h"
#include "support/temp_database.h"
#include "support/user_rows.h"
#include "tables/roles_table.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace virav;
using test::await;

// Registers AppRole with the meta-type system, which QTest::addColumn<AppRole> and QFETCH(AppRole,
// ...) need before it can be a data column.
Q_DECLARE_METATYPE(AppRole)

namespace {

// Every user added by the Fixture gets this password and signIn always sends it, so signing in
// works for any user added by name.
const QString kPassword = QStringLiteral("secret12");

// The eighteen section ids in the order tiles() returns them for a super administrator;
// comparisons are order-sensitive, and the collapse test's count of 18 - 6 relies on this list
// being complete.
const QStringList kEverySection{"dashboard", "calendar",    "clients",  "accounts", "templates",  "field",
                                "sms_blast", "email_blast", "expenses", "reports",  "commission", "cashflow",
                                "media",     "time_cards",  "leave",    "users",    "roles",      "sync"};

// Sections expected for an Admin: the full list minus users and roles with order kept, so 18 ids
// become 16.
QStringList adminSections()
{
    QStringList sections = kEverySection;
    sections.removeAll(QStringLiteral("users"));
    sections.removeAll(QStringLiteral("roles"));
    return sections;
}

// Members are initialised in declaration order: temp must come before container, which stores
// &temp.db(); admin is created before any test user; root comes last, built from the finished
// container.
struct Fixture {
    test::TempDatabase temp;
    // Overrides the database provider with this test's temporary database, so every provider
    // reading it, and the window built on this container, use the same data as auth and roles
    // below.
    state::ProviderContainer container{{appDatabaseProvider.overrideWithValue(&temp.db())}};
    AuthRepository auth{temp.db()};
    RolesRepository roles{temp.db()};
    // Accounts and roles are made by a super administrator.
    const Actor admin = test::actorOf(
        test::storeUser(temp.db(), {.username = QStringLiteral("fixture_root"), .role = AppRole::SuperAdmin}));
    // Built on the same container the tests read and notify, so provider changes show up in this
    // window.
    ViravApp root{container};
    // Records whether the window was exposed within the wait; tests that need a visible, clickable
    // screen check it.
    bool exposed = false;

    Fixture()
    {
        root.resize(1280, 800);
        // isVisible() is false for widgets whose window was never shown, so the visibility checks
        // in later tests rely on this show and the exposure wait.
        root.show();
        exposed = QTest::qWaitForWindowExposed(&root);
    }

    // Creates the account as the super-administrator actor and blocks on the returned future; the
    // display name is the username plus " Person", so "boss" becomes "boss Person". roleUuid may
    // name a custom role or, as in the "missing" row, no role at all.
    void addUser(const QString& username, AppRole role, const std::optional<QString>& roleUuid = std::nullopt)
    {
        await(auth.createUser({.name = username + QStringLiteral(" Person"),
                               .username = username,
                               .password = kPassword,
                               .role = role,
                               .roleUuid = roleUuid},
                              admin));
    }

    Role addRole(const QStringList& permissions)
    {
        // Every custom role made here is named "Custom"; only the permission list differs, and an
        // empty list gives a role with no sections.
        return await(roles.createRole({QStringLiteral("Custom"), permissions}, admin));
    }

    // Signs in and waits for the shell and the custom role; false when they did not come.
    bool signIn(const QString& username)
    {
        // Waits for two conditions: the window shows an AppShell, and the current role has
        // finished loading. The visible sections depend on the custom role, so checking tiles
        // before it loads could see the wrong set. Returns false when qWaitFor times out.
        container.notifier(sessionProvider).login(username, kPassword);
        return QTest::qWaitFor(
            [this] { return shell() != nullptr && !container.read(currentRoleProvider).isLoading(); });
    }

    bool signOut()
    {
        container.notifier(sessionProvider).logout();
        // Sign-out counts as done only once the window's page is a LoginScreen.
        return QTest::qWaitFor([this] { return qobject_cast<LoginScreen*>(root.page()) != nullptr; });
    }

    // Returns null while the page is not an AppShell, for example on the sign-in page; sidebar()
    // dereferences it, so call it only after signIn has returned true.
    AppShell* shell() const { return qobject_cast<AppShell*>(root.page()); }
    Sidebar* sidebar() const { return shell()->sidebar(); }

    // The sections of the sidebar's rows, each checked to be on screen as a tile.
    QStringList tiles() const
    {
        QStringList ids;
        // Header rows are skipped. An entry counts only while the sidebar has a tile for it, so
        // entries of a collapsed group drop out of the list.
        for (const SidebarRow& row : sidebar()->rows()) {
            if (row.kind == SidebarRow::Kind::Entry && sidebar()->tile(row.item->id))
                ids << row.item->id;
        }
        return ids;
    }

    QString menuTooltip() const
    {
        // The menu button is found by object name; its tooltip switches between the hide and show
        // wording as the sidebar flag flips.
        return shell()->topBar()->findChild<QToolButton*>(QStringLiteral("menuButton"))->toolTip();
    }
};

}  // namespace

class TestAppShell : public QObject {
    Q_OBJECT

private slots:
    void visibleSections_data();
    void visibleSections();
    void sidebarGroupsIndentationAndCollapsing();
    void selectionAndHiddenSidebarSurviveSignOut();
    void emptyAccessPage();
    void topBarFooterAndPlaceholder();
    void aSectionsScreenIsMadeWhenItIsOpened();
    void openingASectionLeavesTheFocusOnItsRow_data();
    void openingASectionLeavesTheFocusOnItsRow();
    void tilesAreReadAsLabelled_data();
    void tilesAreReadAsLabelled();
    void aDeactivatedUserIsSignedOutAtTheirNextWrite_data();
    void aDeactivatedUserIsSignedOutAtTheirNextWrite();
    void groupHeaderIsReadAsAGroupThatOpensAndCloses();
    void windowIconButtonsAndShownSectionAreReadAsSuch();
};

void TestAppShell::visibleSections_data()
{
    QTest::addColumn<AppRole>("role");
    // "missing" sets a role uuid that no role has; the other values other than "none" first create
    // a real role with the row's permissions.
    QTest::addColumn<QString>("customRole");  // "none", "active", "inactive", "deleted" or "missing"
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<QStringList>("visible");
    const QStringList dashboardAndExpenses{"dashboard", "expenses"};
    // A super administrator sees every section even when linked to an active custom role that
    // allows only the dashboard.
    QTest::newRow("super admin, custom role ignored")
        << AppRole::SuperAdmin << "active" << QStringList{"dashboard"} << kEverySection;
    QTest::newRow("admin") << AppRole::Admin << "none" << QStringList{} << adminSections();
    QTest::newRow("agent") << AppRole::Agent << "none" << QStringList{}
                           << QStringList{"dashboard", "calendar", "accounts",   "templates",
                                          "field",     "media",    "time_cards", "leave"};
    // An active custom role replaces the built-in set, so an Admin with it sees just dashboard and
    // expenses, in that order.
    QTest::newRow("active custom role replaces")
        << AppRole::Admin << "active" << dashboardAndExpenses << dashboardAndExpenses;
    QTest::newRow("inactive custom role ignored")
        << AppRole::Admin << "inactive" << dashboardAndExpenses << adminSections();
    QTest::newRow("deleted custom role ignored")
        << AppRole::Admin << "deleted" << dashboardAndExpenses << adminSections();
    // A uuid of no role falls back to the built-in Admin sections, the same as an inactive or
    // deleted role.
    QTest::newRow("uuid of no role") << AppRole::Admin << "missing" << QStringList{} << adminSections();
}

void TestAppShell::visibleSections()
{
    QFETCH(AppRole, role);
    QFETCH(QString, customRole);
    QFETCH(QStringList, permissions);
    QFETCH(QStringList, visible);
    Fixture f;
    std::optional<QString> roleUuid;
    if (customRole == QLatin1String("missing")) {
        roleUuid = QStringLiteral("no-such-role");
    } else if (customRole != QLatin1String("none")) {
        const Role custom = f.addRole(permissions);
        roleUuid = custom.uuid;
        if (customRole == QLatin1String("inactive"))
            await(f.roles.updateRole(custom, custom.name, permissions, false, f.admin));
        if (customRole == QLatin1String("deleted"))
            await(f.roles.deleteRole(custom, f.admin));
    }
    f.addUser(QStringLiteral("someone"), role, roleUuid);
    QVERIFY(f.signIn(QStringLiteral("someone")));
    QCOMPARE(f.tiles(), visible);
    // After sign-in the first visible section is shown; for example, the agent row opens on
    // dashboard.
    QCOMPARE(f.shell()->shownSectionId(), visible.first());
}

void TestAppShell::sidebarGroupsIndentationAndCollapsing()
{
    Fixture f;
    f.addUser(QStringLiteral("boss"), AppRole::SuperAdmin);
    QVERIFY(f.signIn(QStringLiteral("boss")));
    Sidebar* sidebar = f.sidebar();
    for (const char* group : {"CRM", "Finance", "Team", "Administration"})
        QVERIFY2(sidebar->header(QLatin1String(group)), group);
    // Dashboard and media sit outside any group and get the plain indent; clients sits under a
    // group header and gets the group indent.
    QCOMPARE(sidebar->tile(QStringLiteral("dashboard"))->contentIndent(), NavTile::kPlainIndent);
    QCOMPARE(sidebar->tile(QStringLiteral("media"))->contentIndent(), NavTile::kPlainIndent);
    QCOMPARE(sidebar->tile(QStringLiteral("clients"))->contentIndent(), NavTile::kGroupIndent);

    QTest::mouseClick(sidebar->tile(QStringLiteral("templates")), Qt::LeftButton);
    QCOMPARE(f.shell()->shownSectionId(), QStringLiteral("templates"));
    QVERIFY(sidebar->tile(QStringLiteral("templates"))->isShown());

    // Headers are looked up again on every check rather than kept in a pointer, and the collapse
    // is awaited with QTRY because it takes effect only after events are processed.
    QTest::mouseClick(sidebar->header(QStringLiteral("CRM")), Qt::LeftButton);
    QTRY_VERIFY(sidebar->header(QStringLiteral("CRM")) && sidebar->header(QStringLiteral("CRM"))->isCollapsed());
    for (const char* id : {"clients", "accounts", "templates", "field", "sms_blast", "email_blast"})
        QVERIFY2(!sidebar->tile(QLatin1String(id)), id);
    // Collapsing CRM removes its six entries from the eighteen, leaving 12 tiles.
    QCOMPARE(f.tiles().size(), 18 - 6);
    // Hiding a group leaves the selection untouched: templates stays shown and titled although its
    // tile is gone.
    QCOMPARE(f.shell()->shownSectionId(), QStringLiteral("templates"));
    QCOMPARE(f.shell()->topBar()->title(), QStringLiteral("Templates"));

    QTest::mouseClick(sidebar->header(QStringLiteral("CRM")), Qt::LeftButton);
    QTRY_VERIFY(sidebar->tile(QStringLiteral("clients")));
    QVERIFY(!sidebar->header(QStringLiteral("CRM"))->isCollapsed());

    // Collapsed groups belong to one shell: the next sign-in starts with every group open.
    QTest::mouseClick(sidebar->header(QStringLiteral("Team")), Qt::LeftButton);
    // The Team group is collapsed before sign-out so the next sign-in can show whether the
    // collapsed state carries over.
    QTRY_VERIFY(!sidebar->tile(QStringLiteral("leave")));
    QVERIFY(f.signOut());
    QVERIFY(f.signIn(QStringLiteral("boss")));
    // The sidebar is fetched again through the Fixture because the new sign-in shows a new shell.
    QVERIFY(f.sidebar()->tile(QStringLiteral("leave")));
}

void TestAppShell::selectionAndHiddenSidebarSurviveSignOut()
{
    Fixture f;
    f.addUser(QStringLiteral("manager"), AppRole::Manager);
    f.addUser(QStringLiteral("agent"), AppRole::Agent);

    QVERIFY(f.signIn(QStringLiteral("manager")));
    QTest::mouseClick(f.sidebar()->tile(QStringLiteral("expenses")), Qt::LeftButton);
    QCOMPARE(f.shell()->shownSectionId(), QStringLiteral("expenses"));
    // While the sidebar is shown, the tooltip offers to hide it.
    QCOMPARE(f.menuTooltip(), QStringLiteral("Hide menu (full view)"));
    QTest::mouseClick(f.shell()->topBar()->findChild<QToolButton*>(QStringLiteral("menuButton")), Qt::LeftButton);
    QVERIFY(!f.sidebar()->isVisible());
    QCOMPARE(f.menuTooltip(), QStringLiteral("Show menu"));

    QVERIFY(f.signOut());
    QVERIFY(f.signIn(QStringLiteral("agent")));
    // The agent is shown the dashboard, although the stored selection is still expenses (checked
    // below): expenses is not among the agent's sections, so the first visible one is shown.
    QCOMPARE(f.shell()->shownSectionId(), QStringLiteral("dashboard"));
    QCOMPARE(f.shell()->topBar()->title(), QStringLiteral("Dashboard"));
    // The hidden-sidebar flag set by the manager is still in effect for the next user.
    QVERIFY(!f.sidebar()->isVisible());
    QCOMPARE(f.container.read(navSelectionProvider), std::optional<QString>(QStringLiteral("expenses")));

    QVERIFY(f.signOut());
    QVERIFY(f.signIn(QStringLiteral("manager")));
    // Back as the manager, the stored expenses selection is shown again.
    QCOMPARE(f.shell()->shownSectionId(), QStringLiteral("expenses"));

    // Another screen's full-view button flips the same flag.
    f.container.notifier(sidebarCollapsedProvider).toggle();
    // Checked without waiting: toggling the provider updates the sidebar and tooltip right away.
    QVERIFY(f.sidebar()->isVisible());
    QCOMPARE(f.menuTooltip(), QStringLiteral("Hide menu (full view)"));

    // So does selecting a section from elsewhere.
    f.container.notifier(navSelectionProvider).select(QStringLiteral("reports"));
    // Selecting through the provider changes the shown section without a click on any tile.
    QCOMPARE(f.shell()->shownSectionId(), QStringLiteral("reports"));
}

void TestAppShell::emptyAccessPage()
{
    Fixture f;
    // A manager linked to a role with no permissions has no sections, so the shell shows the
    // empty-access text and hides both the sidebar and the top bar.
    const Role nothing = f.addRole({});
    f.addUser(QStringLiteral("limited"), AppRole::Manager, nothing.uuid);
    QVERIFY(f.signIn(QStringLiteral("limited")));
    QVERIFY(f.shell()->showsEmptyAccess());
    auto* text = f.shell()->findChild<QLabel*>(QStringLiteral("emptyAccess"));
    QCOMPARE(text->text(), QStringLiteral("No sections available for your role."));
    QVERIFY(text->isVisible());
    QVERIFY(!f.sidebar()->isVisible());
    QVERIFY(!f.shell()->topBar()->isVisible());
}

void TestAppShell::topBarFooterAndPlaceholder()
{
    Fixture f;
    f.addUser(QStringLiteral("boss"), AppRole::SuperAdmin);
    QVERIFY(f.signIn(QStringLiteral("boss")));

    QCOMPARE(f.shell()->topBar()->findChild<QLabel*>(QStringLiteral("offlineBadgeText"))->text(),
             QStringLiteral("Offline"));
    // For the user "boss Person", the avatar shows B and the role label reads Super Admin.
    QCOMPARE(f.sidebar()->findChild<QLabel*>(QStringLiteral("sidebarAvatar"))->text(), QStringLiteral("B"));
    QCOMPARE(f.sidebar()->findChild<QLabel*>(QStringLiteral("sidebarRole"))->text(), QStringLiteral("Super Admin"));

    // Every section has a screen of its own now: the first one shown is no placeholder.
    QVERIFY(f.shell()->content());
    QVERIFY(!qobject_cast<PlaceholderScreen*>(f.shell()->content()));

    QTest::mouseClick(f.sidebar()->findChild<QToolButton*>(QStringLiteral("signOutButton")), Qt::LeftButton);
    // Waited for with QTRY because the switch to the sign-in page happens only after events are
    // processed; afterwards the session provider holds no user.
    QTRY_VERIFY(qobject_cast<LoginScreen*>(f.root.page()));
    QVERIFY(!f.container.read(sessionProvider));
}

void TestAppShell::aSectionsScreenIsMadeWhenItIsOpened()
{
    Fixture f;
    f.addUser(QStringLiteral("boss"), AppRole::SuperAdmin);
    QVERIFY(f.signIn(QStringLiteral("boss")));
    auto* area = f.shell()->findChild<QWidget*>(QStringLiteral("contentArea"));
    QVERIFY(area);
    // Lists only direct children of the content area, so widgets nested inside a screen are not
    // counted as screens.
    const auto screens = [area] { return area->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly); };
    // Only the shown section has a screen; the other sections have none until they are opened.
    QCOMPARE(screens(), QList<QWidget*>{f.shell()->content()});

    QWidget* first = f.shell()->content();
    f.container.notifier(navSelectionProvider).select(QStringLiteral("expenses"));
    QTRY_COMPARE(f.shell()->shownSectionId(), QStringLiteral("expenses"));
    // Opening expenses builds a new screen. The old one is gone only after events are processed,
    // so the single-screen check waits.
    QVERIFY(f.shell()->content() != first);
    QTRY_COMPARE(screens(), QList<QWidget*>{f.shell()->content()});
}

// A click on a row takes no focus, and the screen that held it goes: the focus must not fall to
// Sign out, where the next Space would end the session.
void TestAppShell::openingASectionLeavesTheFocusOnItsRow_data()
{
    QTest::addColumn<bool>("focusOnAnotherRow");  // else on a field of the screen shown before
    QTest::newRow("focus in the screen") << false;
    QTest::newRow("focus on another row") << true;
}

void TestAppShell::openingASectionLeavesTheFocusOnItsRow()
{
    QFETCH(bool, focusOnAnotherRow);
    Fixture f;
    f.addUser(QStringLiteral("boss"), AppRole::SuperAdmin);
    QVERIFY(f.signIn(QStringLiteral("boss")));
    f.container.notifier(navSelectionProvider).select(QStringLiteral("expenses"));
    QTRY_COMPARE(f.shell()->shownSectionId(), QStringLiteral("expenses"));
    // Focus is given only to widgets in the active window, so the window is activated before
    // setFocus and hasFocus are checked.
    f.root.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.root));
    QWidget* focused = f.sidebar()->tile(QStringLiteral("calendar"));
    // The "focus in the screen" row uses the first line edit found in the expenses screen.
    if (!focusOnAnotherRow)
        focused = f.shell()->content()->findChild<QLineEdit*>();
    QVERIFY(focused);
    focused->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(focused->hasFocus());

    NavTile* tile = f.sidebar()->tile(QStringLiteral("clients"));
    QVERIFY(tile);
    QTest::mouseClick(tile, Qt::LeftButton);
    QTRY_COMPARE(f.shell()->shownSectionId(), QStringLiteral("clients"));
    // After the click, focus rests on the clicked tile, whichever widget held it before.
    QTRY_COMPARE(QApplication::focusWidget(), f.sidebar()->tile(QStringLiteral("clients")));
}

void TestAppShell::tilesAreReadAsLabelled_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << "dashboard"
                           << "Dashboard";
    QTest::newRow("ampersand") << "users"
                               << "Users & Roles";
    QTest::newRow("another ampersand") << "roles"
                                       << "Roles & Access";
}

void TestAppShell::tilesAreReadAsLabelled()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    // Builds a standalone tile from the configured item, passing false, outside any sidebar, so
    // only the label and accessible name are checked.
    const std::optional<NavItem> item = NavConfig::item(id);
    QVERIFY(item);
    NavTile tile(*item, false);
    // For these rows the accessible name keeps a literal ampersand, as in "Users & Roles".
    QCOMPARE(QAccessible::queryAccessibleInterface(&tile)->text(QAccessible::Name), name);
    // No letter of the label became an Alt shortcut.
    QVERIFY(QKeySequence::mnemonic(tile.text()).isEmpty());
}

void TestAppShell::aDeactivatedUserIsSignedOutAtTheirNextWrite_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("deactivated") << false;
    QTest::newRow("deleted") << true;
}

// An account deactivated or deleted while its user is signed in (on another PC and synchronised,
// say) makes that user's next write fail, whichever screen made it; the window then returns to the
// sign-in page, which says why, and the write is not made.
void TestAppShell::aDeactivatedUserIsSignedOutAtTheirNextWrite()
{
    QFETCH(bool, deleted);
    Fixture f;
    // Clicking the clock button needs a shown window, so an unexposed window fails here rather
    // than at the click.
    QVERIFY(f.exposed);
    f.addUser(QStringLiteral("ana"), AppRole::Agent);
    // The selection is set before sign-in, so the agent lands directly on the time cards screen.
    f.container.notifier(navSelectionProvider).select(QStringLiteral("time_cards"));
    QVERIFY(f.signIn(QStringLiteral("ana")));
    QPushButton* clock = nullptr;
    // Polls until the clock button exists, is visible and is enabled, keeping its pointer for the
    // click below.
    QVERIFY(QTest::qWaitFor([&] {
        clock = f.shell()->findChild<QPushButton*>(QStringLiteral("clockButton"));
        return clock && clock->isVisible() && clock->isEnabled();
    }));

    // A copy of the signed-in user, taken before the account is changed, is what the repository
    // calls receive.
    const User ana = *f.container.read(sessionProvider);
    if (deleted)
        await(f.auth.deleteUser(ana, f.admin));
    else
        await(f.auth.updateUser(ana, {.name = ana.name, .role = AppRole::Agent, .isActive = false}, f.admin));
    QTest::mouseClick(clock, Qt::LeftButton);

    QVERIFY(QTest::qWaitFor([&f] { return qobject_cast<LoginScreen*>(f.root.page()) != nullptr; }));
    QVERIFY(!f.container.read(sessionProvider));
    const auto* login = qobject_cast<LoginScreen*>(f.root.page());
    // The sign-in page shows the notice for the reason of the refusal: account gone for a deleted
    // user, deactivated otherwise.
    QCOMPARE(login->errorText(),
             SessionController::noticeFor(deleted ? Refusal::AccountGone : Refusal::AccountDeactivated));
    // Counts the rows of time_cards, using -1 if the row has no value; 0 shows that the refused
    // click stored nothing.
    QCOMPARE(f.temp.run([](SqlConnection& c) {
        return c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM time_cards"))->integer(u"n").value_or(-1);
    }),
             qint64(0));
}

// A screen reader tells the header "CRM" from the section "CRM" under it, hears whether the group
// is open, and opens or closes it with the header's press action.
void TestAppShell::groupHeaderIsReadAsAGroupThatOpensAndCloses()
{
    Fixture f;
    f.addUser(QStringLiteral("boss"), AppRole::SuperAdmin);
    QVERIFY(f.signIn(QStringLiteral("boss")));
    Sidebar* sidebar = f.sidebar();
    const auto read = [sidebar] {
        return QAccessible::queryAccessibleInterface(sidebar->header(QStringLiteral("CRM")));
    };

    QAccessibleInterface* header = read();
    QCOMPARE(header->role(), QAccessible::Button);
    // The header's name adds " group", which keeps it apart from the accessible name of the
    // accounts tile below it.
    QCOMPARE(header->text(QAccessible::Name), QStringLiteral("CRM group"));
    QVERIFY(header->text(QAccessible::Name) !=
            QAccessible::queryAccessibleInterface(sidebar->tile(QStringLiteral("accounts")))->text(QAccessible::Name));
    QVERIFY(header->state().expandable);
    QVERIFY(header->state().expanded);
    QVERIFY(!header->state().collapsed);

    QVERIFY(header->actionInterface());
    header->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press action behaves like a click: the group collapses and its tiles go away.
    QTRY_VERIFY(sidebar->header(QStringLiteral("CRM")) && sidebar->header(QStringLiteral("CRM"))->isCollapsed());
    QVERIFY(!sidebar->tile(QStringLiteral("accounts")));
    // The interface is queried again because the header after collapsing may be a different
    // widget.
    header = read();
    QVERIFY(header->state().collapsed);
    QVERIFY(!header->state().expanded);
    QCOMPARE(header->text(QAccessible::Name), QStringLiteral("CRM group"));

    header->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(sidebar->tile(QStringLiteral("accounts")));
    QVERIFY(read()->state().expanded);
}

// A screen reader meets a named window, icon buttons by their names (not by their tooltips alone)
// and the sections as tabs of which the shown one is selected.
void TestAppShell::windowIconButtonsAndShownSectionAreReadAsSuch()
{
    Fixture f;
    f.addUser(QStringLiteral("boss"), AppRole::SuperAdmin);
    QVERIFY(f.signIn(QStringLiteral("boss")));
    const auto read = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); };

    QCOMPARE(read(&f.root)->role(), QAccessible::Window);
    // The window's accessible name is the application's title constant.
    QCOMPARE(read(&f.root)->text(QAccessible::Name), QString::fromUtf8(ViravApp::kTitle));

    auto* menu = f.shell()->topBar()->findChild<QToolButton*>(QStringLiteral("menuButton"));
    // The menu button's accessible name follows its tooltip wording and switches with each click.
    QCOMPARE(read(menu)->text(QAccessible::Name), QStringLiteral("Hide menu (full view)"));
    QTest::mouseClick(menu, Qt::LeftButton);
    QTRY_VERIFY(!f.sidebar()->isVisible());
    QCOMPARE(read(menu)->text(QAccessible::Name), QStringLiteral("Show menu"));
    QTest::mouseClick(menu, Qt::LeftButton);
    QTRY_VERIFY(f.sidebar()->isVisible());
    QCOMPARE(read(menu)->text(QAccessible::Name), QStringLiteral("Hide menu (full view)"));
    QCOMPARE(read(f.sidebar()->findChild<QToolButton*>(QStringLiteral("signOutButton")))->text(QAccessible::Name),
             QStringLiteral("Sign out"));

    const auto selected = [&f, &read] {
        QStringList ids;
        for (NavTile* tile : f.sidebar()->findChildren<NavTile*>()) {
            // Rows without an object name are skipped so they cannot make the check fail.
            if (tile->objectName().isEmpty())
                continue;  // a row of an earlier build, on its way out
            QAccessibleInterface* tab = read(tile);
            // A tile that is not a selectable page tab makes the lambda return one message naming
            // it, so the comparison fails and shows which tile.
            if (tab->role() != QAccessible::PageTab || !tab->state().selectable)
                return QStringList{QStringLiteral("not a selectable tab: ") + tile->item().id};
            if (tab->state().selected)
                ids << tile->item().id;
        }
        return ids;
    };
    // Exactly one tab is selected, and it is the shown section.
    QCOMPARE(selected(), QStringList{f.shell()->shownSectionId()});
    QTest::mouseClick(f.sidebar()->tile(QStringLiteral("expenses")), Qt::LeftButton);
    QTRY_COMPARE(f.shell()->shownSectionId(), QStringLiteral("expenses"));
    QCOMPARE(selected(), QStringList{QStringLiteral("expenses")});
}

// QTEST_MAIN creates the application object and runs every private slot as a test; the moc include
// is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
