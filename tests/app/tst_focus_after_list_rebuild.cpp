/*
 * Drives the whole application window, signed in as the administrator, through six screens. For
 * each screen, a Case seeds a row, names the control to start from, does the work that rebuilds
 * the list, and says where the focus must land afterwards. Fixture owns the temporary database, an
 * in-memory secure store and a provider container that overrides both, and it builds and shows the
 * root window on them. The test function runs each case in a fixed order: sign in, seed, open the
 * section, wait for the control, focus it, act, wait until the list shows the change, then check
 * the focus and that it survives reactivating the window.
 */
#include "app/theme_installer.h"
#include "app/virav_app.h"
#include "core/providers/secure_store_provider.h"
#include "core/state/state.h"
#include "features/clients/clients_providers.h"
#include "features/common/app_database_provider.h"
#include "features/common/navigation_providers.h"
#include "features/common/roles_providers.h"
#include "features/common/session_provider.h"
#include "features/common/tile_list.h"
#include "features/finance/expenses_providers.h"
#include "features/media/folder_card.h"
#include "features/media/media_providers.h"
#include "features/shell/app_shell.h"
#include "features/team/team_providers.h"
#include "support/await_future.h"
#include "support/memory_secure_store.h"
#include "support/temp_database.h"
#include "support/user_rows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace virav;

// A list rebuilt after a dialog (or a row's own button) has done its work must not hand the
// keyboard focus to the next control in the window: that is "Sign out", and the next Space would
// sign the user out without asking. The focus comes back to the same row's control, or to the
// list when the row has gone. Driven through the whole window, as a keyboard user meets it.
class TestFocusAfterListRebuild : public QObject {
    Q_OBJECT

private slots:
    void focusStaysWithTheRow_data();
    void focusStaysWithTheRow();
};

namespace {

const QString kPassword = QStringLiteral("abcd1234");

// Member order matters: temp and secrets are built before the container that takes pointers to
// them, and the container before root, which is built from it; destruction runs the other way.
struct Fixture {
    test::TempDatabase temp;
    test::MemorySecureStore secrets;
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()), secureStoreProvider.overrideWithValue(&secrets)}};
    ViravApp root{container};
    User agent;

    Fixture()
    {
        refreshOnDatabaseChanges(container, temp.db());
        ThemeInstaller::apply(*qApp, AppTheme::light());
        // Seeds the administrator account with kPassword, the password signIn uses; awaiting the
        // future finishes the seeding before the agent is stored.
        test::await(AuthRepository(temp.db(), [] { return std::optional(kPassword); }).ensureSeeded());
        // After the seeding, which makes the administrator only while there are no users.
        agent = test::storeUser(
            temp.db(),
            {.username = QStringLiteral("bea"), .role = AppRole::Agent, .name = QStringLiteral("Bea Agent")});
        // The window is shown and activated so that it can hold keyboard focus; the test waits for
        // the activation before relying on it.
        root.resize(ViravApp::kDefaultSize);
        root.show();
        root.activateWindow();
    }

    // Returns true once the root page has become the shell and the current role has finished
    // loading; qWaitFor returns false after its default timeout, and the caller checks for that.
    bool signIn()
    {
        container.notifier(sessionProvider).login(QStringLiteral("admin"), kPassword);
        return QTest::qWaitFor([this] {
            return qobject_cast<AppShell*>(root.page()) && !container.read(currentRoleProvider).isLoading();
        });
    }
    // Builds the actor that the repositories record from the signed-in user's uuid and name; the
    // optional is dereferenced directly, so a session must exist.
    Actor admin()
    {
        const std::optional<User> user = container.read(sessionProvider);
        return {user->uuid, user->name};
    }
    // Searches every descendant of the root window by object name and returns null when none
    // matches.
    template <class T = QWidget>
    T* find(const QString& name) const
    {
        return root.findChild<T*>(name);
    }
};

// One screen whose list is rebuilt after its row's control did its work.
struct Case {
    QString section;
    // Makes the row, and gives the object name of the control to start from.
    std::function<QString(Fixture&)> seed;
    // Does the work from that control: opens its dialog, changes a field and presses Enter, or
    // presses the control itself.
    std::function<void(Fixture&, QWidget& control)> act;
    // True once the list shows the work done.
    std::function<bool(Fixture&)> done;
    // True when the window's focus is where it belongs.
    std::function<bool(Fixture&, QWidget* focused)> focusBelongs;
};

// Waits for the dialog the control opened, adds to its field and presses Enter in it.
void editInDialog(const char* field)
{
    // The dialog is found as the application's active modal widget, so the control must have
    // opened it modally.
    QDialog* dialog = nullptr;
    // A failing QVERIFY here returns only from this helper; the test function checks
    // currentTestFailed after act so that it stops as well.
    QVERIFY(QTest::qWaitFor([&dialog] {
        dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return dialog && dialog->isVisible();
    }));
    auto* line = dialog->findChild<QLineEdit*>(QLatin1String(field));
    QVERIFY2(line, field);
    // Waits until the field is enabled, because a disabled line edit ignores the keys sent to it.
    QTRY_VERIFY(line->isEnabled());
    line->setFocus();
    // End followed by " 2" appends to the current text, for example "Bea Agent" becomes "Bea Agent
    // 2", the suffix each done check looks for; Return then accepts the dialog.
    QTest::keyClick(line, Qt::Key_End);
    QTest::keyClicks(line, QStringLiteral(" 2"));
    QTest::keyClick(line, Qt::Key_Return);
    // The QPointer becomes null if the dialog deletes itself on close, so the wait accepts a
    // dialog that is either hidden or destroyed.
    QPointer<QDialog> gone(dialog);
    QTRY_VERIFY(!gone || !gone->isVisible());
}

// Triggers every action whose object name matches in the menu found among the button's children,
// without showing the menu; if no menu is found, QVERIFY fails and returns.
void triggerMenuAction(QWidget& button, const char* action)
{
    auto* menu = button.findChild<QMenu*>();
    QVERIFY(menu);
    for (QAction* each : menu->actions()) {
        if (each->objectName() == QLatin1String(action))
            each->trigger();
    }
}

bool named(const QWidget* widget, const QString& name)
{
    // A null widget, a different name or a hidden widget all give false, so a focus on nothing
    // never matches.
    return widget && widget->objectName() == name && widget->isVisible();
}

Case usersCase()
{
    // The agent's row control is named after the agent's id, so this seed writes nothing and only
    // returns that name.
    return {.section = QStringLiteral("users"),
            .seed = [](Fixture& f) { return QStringLiteral("userActions%1").arg(f.agent.id); },
            .act =
                [](Fixture&, QWidget& control) {
                    // The edit is reached through the row's menu action, and the focus must come
                    // back to that same menu control.
                    triggerMenuAction(control, "editUser");
                    editInDialog("fullName");
                },
            .done =
                [](Fixture& f) {
                    auto* list = f.find<TileListView>(QStringLiteral("userList"));
                    for (const Tile& tile : list->tiles().rows())
                        if (tile.title == QStringLiteral("Bea Agent 2"))
                            return true;
                    return false;
                },
            .focusBelongs =
                [](Fixture& f, QWidget* focused) {
                    return named(focused, QStringLiteral("userActions%1").arg(f.agent.id));
                }};
}

Case rolesCase()
{
    return {.section = QStringLiteral("roles"),
            .seed =
                [](Fixture& f) {
                    // Two roles, so a focus that moves to the other card's edit button fails;
                    // focusBelongs takes the front of the list as the role that was edited.
                    for (const char* name : {"Collector", "Field Agent"})
                        test::await(f.container.read(rolesRepositoryProvider)
                                        ->createRole({QLatin1String(name), {}, std::nullopt, true}, f.admin()));
                    return QStringLiteral("editRole");
                },
            .act =
                [](Fixture&, QWidget& control) {
                    static_cast<QToolButton&>(control).click();
                    editInDialog("roleName");
                },
            .done =
                [](Fixture& f) {
                    const auto roles = f.container.read(rolesListProvider);
                    // Waits for a loaded value whose first role name ends in " 2", the suffix that
                    // editInDialog appended.
                    return roles.hasValue() && !roles.isLoading() &&
                           roles.value().front().name.endsWith(QStringLiteral(" 2"));
                },
            .focusBelongs =
                [](Fixture& f, QWidget* focused) {
                    // The edit button of the card of the role that was edited, the first.
                    const auto roles = f.container.read(rolesListProvider);
                    return named(focused, QStringLiteral("editRole")) &&
                           focused->parentWidget()->objectName() ==
                               QStringLiteral("roleCard%1").arg(roles.value().front().id);
                }};
}

Case clientsCase()
{
    return {.section = QStringLiteral("clients"),
            .seed =
                [](Fixture& f) {
                    // A single client, so the only editClient button is the one to end on; done
                    // also requires that exactly one row remains.
                    test::await(f.container.read(clientsAdminRepositoryProvider)
                                    ->create({.name = QStringLiteral("Alpha Bank")}, f.admin()));
                    return QStringLiteral("editClient");
                },
            .act =
                [](Fixture&, QWidget& control) {
                    static_cast<QToolButton&>(control).click();
                    editInDialog("clientNameField");
                },
            .done =
                [](Fixture& f) {
                    auto* list = f.find<TileListView>(QStringLiteral("clientCards"));
                    return list && list->tiles().rowCount() == 1 &&
                           list->tiles().rowAt(0).title == QStringLiteral("Alpha Bank 2");
                },
            .focusBelongs = [](Fixture&, QWidget* focused) { return named(focused, QStringLiteral("editClient")); }};
}

Case expensesCase()
{
    return {.section = QStringLiteral("expenses"),
            .seed =
                [](Fixture& f) {
                    // Two expenses dated today, so the edited row has a neighbour that the focus
                    // could move to.
                    const QDateTime today = QDateTime::currentDateTime();
                    for (const char* title : {"Fuel", "Rent"})
                        test::await(f.container.read(expensesRepositoryProvider)
                                        ->createExpense(f.admin(), {.expenseDate = today,
                                                                    .title = QLatin1String(title),
                                                                    .amountCents = 80'000}));
                    return QStringLiteral("expensesTable");
                },
            .act =
                [](Fixture&, QWidget& control) {
                    auto& table = static_cast<QAbstractItemView&>(control);
                    // Row 1 is made current and Return opens its editor; which expense sits there
                    // depends on the table's order, so done and focusBelongs look for the " 2"
                    // suffix in column 2 instead of a title.
                    table.setCurrentIndex(table.model()->index(1, 0));
                    QTest::keyClick(&table, Qt::Key_Return);
                    editInDialog("titleField");
                },
            .done =
                [](Fixture& f) {
                    auto* table = f.find<QAbstractItemView>(QStringLiteral("expensesTable"));
                    const QAbstractItemModel& model = *table->model();
                    for (int row = 0; row < model.rowCount(); ++row)
                        if (model.index(row, 2).data().toString().endsWith(QStringLiteral(" 2")))
                            return true;
                    return false;
                },
            .focusBelongs =
                [](Fixture&, QWidget* focused) {
                    // The table, on the row that was edited.
                    auto* table = qobject_cast<QAbstractItemView*>(focused);
                    // The current index must still be on the edited row, read through column 2, so
                    // a focus that is reset to another row fails.
                    return named(focused, QStringLiteral("expensesTable")) && table->currentIndex().isValid() &&
                           table->currentIndex().siblingAtColumn(2).data().toString().endsWith(QStringLiteral(" 2"));
                }};
}

Case leaveCase()
{
    return {.section = QStringLiteral("leave"),
            .seed =
                [](Fixture& f) {
                    // A one-day sick leave filed by the agent for today at 9:00 makes one pending
                    // request; its approve button is named after the request's id.
                    const QDateTime day(QDate::currentDate(), QTime(9, 0));
                    const auto& team = f.container.read(teamRepositoryProvider);
                    test::await(team->fileLeave({f.agent.uuid, QStringLiteral("sick"), day, day, std::nullopt},
                                                test::actorOf(f.agent)));
                    const std::vector<LeaveRequest> requests = test::await(team->leaveRequests(std::nullopt));
                    return QStringLiteral("approve%1").arg(requests.front().id);
                },
            // Approved, the request has no buttons any more.
            .act = [](Fixture&, QWidget& control) { QTest::keyClick(&control, Qt::Key_Space); },
            .done =
                [](Fixture& f) {
                    auto* list = f.find<TileListView>(QStringLiteral("leaveList"));
                    // A single row whose footer height is 0 is taken as the approval having
                    // reached the list.
                    return list && list->tiles().rowCount() == 1 && list->tiles().rowAt(0).footerHeight == 0;
                },
            .focusBelongs = [](Fixture&, QWidget* focused) { return named(focused, QStringLiteral("leaveList")); }};
}

Case mediaCase()
{
    return {.section = QStringLiteral("media"),
            .seed =
                [](Fixture& f) {
                    // Two folders; the seed only gives the shared object name of the menu buttons,
                    // and act picks the Scans card itself and ignores the control passed in.
                    for (const char* name : {"Receipts", "Scans"})
                        test::await(f.container.read(mediaRepositoryProvider)
                                        ->createFolder(QLatin1String(name), std::nullopt, f.admin()));
                    return QStringLiteral("folderMenuButton");
                },
            .act =
                [](Fixture& f, QWidget&) {
                    // The second card's menu: the focus must come back to that card, not the first.
                    QList<FolderCard*> cards = f.root.findChildren<FolderCard*>();
                    // The order of findChildren is not tied to the order on screen, so the Scans
                    // card is chosen by its folder name.
                    QCOMPARE(cards.size(), 2);
                    FolderCard* scans = cards[0]->folder().name == QStringLiteral("Scans") ? cards[0] : cards[1];
                    scans->menuButton().setFocus();
                    QTest::keyClick(&scans->menuButton(), Qt::Key_Space);
                    QMenu* menu = nullptr;
                    // Waits for the card's menu to become visible, then triggers the rename action
                    // directly and closes the menu before the dialog is edited.
                    QVERIFY(QTest::qWaitFor([&] { return (menu = scans->findChild<QMenu*>()) && menu->isVisible(); }));
                    menu->findChild<QAction*>(QStringLiteral("renameFolderAction"))->trigger();
                    menu->close();
                    editInDialog("promptField");
                },
            .done =
                [](Fixture& f) {
                    for (const FolderCard* card : f.root.findChildren<FolderCard*>())
                        if (card->isVisible() && card->folder().name == QStringLiteral("Scans 2"))
                            return true;
                    return false;
                },
            .focusBelongs =
                [](Fixture&, QWidget* focused) {
                    // The focused button's parent must be the card that now reads "Scans 2", so a
                    // focus on the other card's button fails.
                    const auto* card = focused ? qobject_cast<FolderCard*>(focused->parentWidget()) : nullptr;
                    return named(focused, QStringLiteral("folderMenuButton")) && card &&
                           card->folder().name == QStringLiteral("Scans 2");
                }};
}

// Builds a chain such as ` < QToolButton "editClient" < ...` from the widget up to the top level,
// for the failure message when the focus is wrong.
QString describe(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString path;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        path += QStringLiteral(" < %1 \"%2\"").arg(QLatin1String(w->metaObject()->className()), w->objectName());
    return path;
}

}  // namespace

// Lets Case, with its std::function members, travel through QTest's data table as a QVariant.
Q_DECLARE_METATYPE(Case)

void TestFocusAfterListRebuild::focusStaysWithTheRow_data()
{
    QTest::addColumn<Case>("screen");
    QTest::newRow("users") << usersCase();
    QTest::newRow("roles") << rolesCase();
    QTest::newRow("clients") << clientsCase();
    QTest::newRow("expenses") << expensesCase();
    QTest::newRow("team leave") << leaveCase();
    QTest::newRow("media") << mediaCase();
}

void TestFocusAfterListRebuild::focusStaysWithTheRow()
{
    QFETCH(Case, screen);
    // Each data row gets a new fixture with its own database, store, container and window, so no
    // case sees another case's rows.
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.root));
    QVERIFY(f.signIn());
    const QString controlName = screen.seed(f);
    // Seeding comes after sign-in but before navigation, so the screen opens with the row already
    // in place.
    f.container.notifier(navSelectionProvider).select(screen.section);
    QWidget* control = nullptr;
    QVERIFY2(QTest::qWaitFor([&] {
                 control = f.find(controlName);
                 return control && control->isVisible() && control->isEnabled();
             }),
             qPrintable(controlName));
    // TabFocusReason, as when a keyboard user arrives; QTRY_COMPARE waits until the window reports
    // that focus.
    control->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(f.root.focusWidget(), control);

    screen.act(f, *control);
    // act may have failed inside a helper whose QVERIFY only returned from that helper; stopping
    // here avoids waiting on a list that will never change.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QTest::qWaitFor([&] { return screen.done(f); }));
    // Whatever else the reload brings comes now.
    QTest::qWait(100);
    QVERIFY2(screen.focusBelongs(f, f.root.focusWidget()), qPrintable(describe(f.root.focusWidget())));
    // And the keyboard gets there once the window is active again.
    QWidget* const belongs = f.root.focusWidget();
    // Reactivating the window checks that the keyboard really gets the remembered focus widget,
    // not only that the window records it.
    f.root.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.root));
    QCOMPARE(QApplication::focusWidget(), belongs);
}

QTEST_MAIN(TestFocusAfterListRebuild)
#include "tst_focus_after_list_rebuild.moc"
