/*
 * Exercises the clients screen and its dialogs end to end: the tile list with the controls that
 * stand on the chosen client, the client form, manager assignment, column alignment, field
 * visibility and compliance settings. A Fixture wires a provider container to a temporary
 * database, a TestSession signed in with a chosen role, a FileDialogsStandIn whose answer() sets
 * the path a file request gets, and the app's screen links. It also turns on
 * refreshOnDatabaseChanges, so rows inserted straight into the database reach an open screen.
 * Tests insert rows, open the screen, act through widgets found by object name, then check stored
 * rows and the audit trail; drainDatabase and QTRY waits cover asynchronous writes and reloads.
 */
#include "app/screen_link_wiring.h"
#include "core/state/state.h"
#include "core/theme/app_theme.h"
#include "data/repositories/compliance_settings_store.h"
#include "features/clients/assign_managers_dialog.h"
#include "features/clients/client_form_dialog.h"
#include "features/clients/client_row_actions.h"
#include "features/clients/clients_providers.h"
#include "features/clients/clients_screen.h"
#include "features/clients/column_map_dialog.h"
#include "features/clients/compliance_settings_dialog.h"
#include "features/clients/field_config_dialog.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/collections/workspace/accounts_screen.h"
#include "features/common/app_database_provider.h"
#include "features/common/confirm_dialog.h"
#include "features/common/file_dialogs.h"
#include "features/common/form_dialog.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/navigation_providers.h"
#include "features/common/screen_links.h"
#include "features/common/tile_list.h"
#include "support/audit_log_reader.h"
#include "support/collections_rows.h"
#include "support/temp_database.h"
#include "support/ui/file_dialogs_stand_in.h"
#include "support/ui/refusal_reading.h"
#include "support/ui/shown_widget.h"
#include "support/ui/test_session.h"
#include "support/ui/user_input.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "tables/app_settings_table.h"
#include "tables/client_assignments_table.h"
#include "tables/client_column_maps_table.h"
#include "tables/client_field_configs_table.h"
#include "tables/clients_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace virav;
using state::ProviderContainer;

namespace {

// The signed-in user's uuid; it appears as the actor in every audit line checked below.
const QString kBoss = QStringLiteral("boss-uuid");

// The container overrides four providers: the database, the session with a TestSession the tests
// sign in again as another role, the file dialogs sharing the files member so tests can script
// answers and count requests, and the screen links. The screen is built only by open(), after a
// test has inserted its rows.
struct Fixture {
    test::TempDatabase temp;
    std::shared_ptr<test::FileDialogsStandIn> files = std::make_shared<test::FileDialogsStandIn>();
    ProviderContainer container{{appDatabaseProvider.overrideWithValue(&temp.db()),
                                 sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); }),
                                 fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(files)),
                                 screenLinksProvider.overrideWithValue(ScreenLinkWiring::links())}};
    std::unique_ptr<ClientsScreen> screen;
    QTemporaryDir dir;

    // Refresh wiring is set up first so later inserts reach an open screen. The signed-in user is
    // also stored as a row with the same role, so the compliance test can rely on that stored role
    // staying supervisor after the session alone changes.
    explicit Fixture(const QString& role = QStringLiteral("super_admin"))
    {
        refreshOnDatabaseChanges(container, temp.db());
        addUser(kBoss, QStringLiteral("Boss"), role);
        session().signIn(kBoss, role, QStringLiteral("Boss"));
    }

    // The static_cast holds because the session override above always makes a TestSession.
    test::TestSession& session() { return static_cast<test::TestSession&>(container.notifier(sessionProvider)); }

    void addUser(const QString& uuid, const QString& name, const QString& role)
    {
        test::insertRow(temp, test::userRow(uuid, name, role));
    }

    // The uuid is "uuid-" plus the name, which the audit expectations below spell out; code and
    // target are set only when given, and a client is active unless asked otherwise.
    qint64 addClient(const QString& name, std::optional<QString> code = std::nullopt, bool active = true,
                     std::optional<qint64> target = std::nullopt)
    {
        auto row = ClientsCompanion::insert(QStringLiteral("uuid-") + name, name);
        row.isActive = active;
        if (code)
            row.code = *code;
        if (target)
            row.targetLeads = *target;
        return test::insertRow(temp, row);
    }

    // Accounts start synced with the given balance in cents; rawJson, when given, is the raw row
    // that the column map and field config dialogs read columns from.
    qint64 addAccount(qint64 clientId, const QString& name, const QString& rawJson = {}, qint64 cents = 0)
    {
        auto row = test::accountRow(name);
        row.clientId = clientId;
        row.outstandingCents = cents;
        row.syncStatus = QStringLiteral("synced");
        if (!rawJson.isEmpty())
            row.rawData = rawJson;
        return test::insertRow(temp, row);
    }

    // Builds a fresh screen, waits up to five seconds for its first load to leave the loading
    // state, then drains pending database work before the test acts.
    ClientsScreen& open()
    {
        screen = std::make_unique<ClientsScreen>(container);
        screen->resize(1000, 700);
        screen->show();
        if (!QTest::qWaitFor([&] { return screen->states().showing() != LoadStateView::Showing::Loading; }, 5000))
            QTest::qFail("the clients never loaded", __FILE__, __LINE__);
        test::drainDatabase(temp.db());
        return *screen;
    }

    int rowOf(qint64 id) const
    {
        // The loop's condition is a declaration: it stops when clientAt gives an empty optional
        // past the last row. Returns -1 for a client that is not listed.
        for (int row = 0; const auto client = screen->clientAt(row); ++row) {
            if (client->id == id)
                return row;
        }
        return -1;
    }

    // The client's tile as the list draws it.
    Tile tile(qint64 id) const
    {
        const int row = rowOf(id);
        if (row < 0)
            QTest::qFail("no such client on the list", __FILE__, __LINE__);
        // std::max keeps rowAt in range when the client is missing and the failure has already
        // been recorded.
        return screen->clientList().tiles().rowAt(std::max(row, 0));
    }

    // Makes the client the list's current one and gives the controls that then stand on its tile.
    ClientRowActions* actionsFor(qint64 id)
    {
        // clientList() hands out a const view, so a const_cast is needed to choose a row; the
        // controls are expected to follow the current row, and the check fails the test if they
        // did not.
        auto& list = const_cast<TileListView&>(screen->clientList());
        list.setCurrentIndex(list.model()->index(rowOf(id), 0));
        if (list.actionRow() != rowOf(id))
            QTest::qFail("the controls did not follow the current client", __FILE__, __LINE__);
        return test::child<ClientRowActions>(*screen, QStringLiteral("clientActions"));
    }

    // Finds the dialog of type W the screen is showing; each test calls it right after the click
    // that opens one.
    template <class W>
    W* dialog()
    {
        return test::shownChild<W>(*screen);
    }

    std::vector<Client> clients() { return test::allRows<Client>(temp); }
    QStringList audit() { return test::auditTrail(temp.db()); }

    // Writes into the fixture's temporary directory, which QTemporaryDir removes with the fixture;
    // a short write counts as a failure.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            QTest::qFail("cannot write the fixture file", __FILE__, __LINE__);
        return path;
    }
};

// A mouse click on the button named under root, so a disabled button does not fire, as for a user.
void clickButton(const QWidget& root, const QString& name)
{
    QTest::mouseClick(test::child<QAbstractButton>(root, name), Qt::LeftButton);
}

}  // namespace

class TestClientsScreens : public QObject {
    Q_OBJECT

private slots:
    void cardsShowEachClientsLine();
    void aReloadFollowsAWriteKeepingTheChosenClient();
    void onlyTheSuperAdministratorSeesTheTools();
    void creatingAClientStoresItWithItsAudit();
    void editingAClientRewritesItWithItsAudit();
    void aBlankNameSaysWhatIsMissing_data();
    void aBlankNameSaysWhatIsMissing();
    void targetReading_data();
    void targetReading();
    void anUnreadableTargetKeepsTheStoredOne();
    void theToggleSwitchesTheClientWithItsAudit();
    void importMasterlistFromTheFormCreatesThenPicks();
    void theFormsFieldsSpanItsButtonRow();
    void theCardOpensTheClientsAccounts();
    void tabWalksFromTheListIntoTheChosenClientsControls();
    void managersAreAssignedAndRemoved();
    void assignManagersOpensWithTheFocusInIt_data();
    void assignManagersOpensWithTheFocusInIt();
    void withoutManagersTheDialogSaysSo();
    void aLongManagerNameEndsInAnEllipsis();
    void columnMapSuggestsFromImportedAccounts();
    void applyToExistingAsksFirstWithTheCount();
    void applyToExistingCancelledChangesNothing();
    void saveAndImportNeedsAFileAndCustomerName();
    void fieldConfigShowsFillAndSavesOrder();
    void aClientsDialogFitsTheSmallestScreen_data();
    void aClientsDialogFitsTheSmallestScreen();
    void complianceSaveStoresAndAudits();
    void complianceRefusesBadSettingsInAmber();
    void complianceNumberFieldKeepsTheLastValidValue();
    void complianceSavesWhatTheFieldsShow_data();
    void complianceSavesWhatTheFieldsShow();
    void complianceFollowsATextSetWithoutTyping();
    void complianceIsReadOnlyForOthersAndTheStoreRefuses();
    void complianceCancelStoresNothing();
    void theWorkspaceHeaderOpensComplianceSettings();
};

// Three clients with 1, 0 and 2 accounts: the first active with a code and a target, the second
// inactive with neither, the third plain. They check the sort order, the avatar initial, the code
// tag, the Inactive tag and the singular or plural account line.
void TestClientsScreens::cardsShowEachClientsLine()
{
    Fixture f;
    const qint64 bank = f.addClient(QStringLiteral("Alpha Bank"), QStringLiteral("abc"), true, 10000);
    const qint64 loans = f.addClient(QStringLiteral("zeta Loans"), std::nullopt, false);
    const qint64 card = f.addClient(QStringLiteral("Metro Card"));
    f.addAccount(bank, QStringLiteral("One"));
    f.addAccount(card, QStringLiteral("Two"));
    f.addAccount(card, QStringLiteral("Three"));
    f.open();

    // Active first, then by name; the inactive one last.
    QCOMPARE(f.screen->clientList().tiles().rowCount(), 3);
    QCOMPARE(f.screen->clientAt(0)->id, bank);
    QCOMPARE(f.screen->clientAt(1)->id, card);
    QCOMPARE(f.screen->clientAt(2)->id, loans);
    // clientAt past the last row is empty, the end condition rowOf relies on.
    QCOMPARE(f.screen->clientAt(3), std::nullopt);

    const Tile alpha = f.tile(bank);
    QCOMPARE(alpha.avatar, QStringLiteral("A"));
    QCOMPARE(alpha.title, QStringLiteral("Alpha Bank"));
    QCOMPARE(alpha.tag, QStringLiteral("abc"));
    QVERIFY(alpha.moreTags.empty());
    // Parts of the line are joined by a middle dot with two spaces on each side, and the target
    // joins only when set; the tooltip is the title, a newline, then that line.
    QCOMPARE(alpha.lines.at(0).text, QStringLiteral("1 account  \u00B7  target 10000"));
    QCOMPARE(alpha.toolTip, QStringLiteral("Alpha Bank\n1 account  \u00B7  target 10000"));
    // actionsFor moves the controls onto that client, so each toggleActive read reflects the
    // chosen one: "Deactivate" for an active client, "Activate" for an inactive one.
    QCOMPARE(test::child<QToolButton>(*f.actionsFor(bank), QStringLiteral("toggleActive"))->toolTip(),
             QStringLiteral("Deactivate"));

    const Tile zeta = f.tile(loans);
    QCOMPARE(zeta.avatar, QStringLiteral("Z"));
    QVERIFY(zeta.tag.isEmpty());
    QCOMPARE(int(zeta.moreTags.size()), 1);
    QCOMPARE(zeta.moreTags.front().text, QStringLiteral("Inactive"));
    QCOMPARE(zeta.lines.at(0).text, QStringLiteral("0 accounts"));
    QCOMPARE(test::child<QToolButton>(*f.actionsFor(loans), QStringLiteral("toggleActive"))->accessibleName(),
             QStringLiteral("Activate"));
    QCOMPARE(f.tile(card).lines.at(0).text, QStringLiteral("2 accounts"));

    // Every tile draws its own switch where the controls stand when it is the chosen one: on for
    // an active client, off for an inactive one, after the three tools and before "Edit".
    QCOMPARE(int(alpha.actionIcons.size()), 5);
    QCOMPARE(alpha.actionIcons.at(3).icon, LineIcon::ToggleOn);
    QCOMPARE(zeta.actionIcons.at(3).icon, LineIcon::ToggleOff);
    QCOMPARE(zeta.actionIcons.at(4).icon, LineIcon::Edit);
    const ClientRowActions* controls = f.actionsFor(loans);
    // The live controls take the width the tile reserved for its drawn icons and lie inside that
    // tile's rectangle, so they sit over the drawing.
    QCOMPARE(controls->width(), zeta.actionsWidth);
    const QRect zetaRect = f.screen->clientList().visualRect(f.screen->clientList().tiles().index(2, 0));
    QVERIFY(zetaRect.contains(controls->geometry()));
}

// Starts on the empty state, then inserts rows behind the screen; only the refresh wiring from the
// Fixture can bring them in.
void TestClientsScreens::aReloadFollowsAWriteKeepingTheChosenClient()
{
    Fixture f;
    f.open();
    QCOMPARE(f.screen->states().showing(), LoadStateView::Showing::Empty);
    const qint64 id = f.addClient(QStringLiteral("Alpha Bank"));
    QTRY_COMPARE(f.screen->states().showing(), LoadStateView::Showing::Content);
    // Chooses the client so the controls stand on it before the list reorders.
    f.actionsFor(id);
    // A client that sorts before it moves it down; the controls stay with it.
    f.addClient(QStringLiteral("Aardvark Lending"));
    f.addAccount(id, QStringLiteral("One"));
    // The list and the account counts reload on their own, in either order: wait for both.
    QTRY_COMPARE(f.rowOf(id), 1);
    QTRY_COMPARE(f.tile(id).lines.at(0).text, QStringLiteral("1 account"));
    // actionRow following to row 1 shows the chosen client was kept by identity, not by row
    // number.
    QCOMPARE(f.screen->clientList().actionRow(), 1);
}

// As admin the column tools are hidden and the form lacks the import button while Edit stays;
// signing in again as super_admin shows the tools without reopening the screen.
void TestClientsScreens::onlyTheSuperAdministratorSeesTheTools()
{
    Fixture f(QStringLiteral("admin"));
    const qint64 id = f.addClient(QStringLiteral("Alpha Bank"));
    f.open();
    QVERIFY(!test::child<QToolButton>(*f.actionsFor(id), QStringLiteral("alignColumns"))->isVisible());
    QVERIFY(test::child<QToolButton>(*f.actionsFor(id), QStringLiteral("editClient"))->isVisible());
    clickButton(*f.actionsFor(id), QStringLiteral("editClient"));
    QPointer<ClientFormDialog> form = f.dialog<ClientFormDialog>();
    QVERIFY(form);
    QVERIFY(!form->findChild<QPushButton*>(QStringLiteral("importMasterlistButton")));
    form->reject();

    f.session().signIn(kBoss, QStringLiteral("super_admin"), QStringLiteral("Boss"));
    // QTRY lets the session change reach the controls through the event loop.
    QTRY_VERIFY(test::child<QToolButton>(*f.actionsFor(id), QStringLiteral("alignColumns"))->isVisible());
    QVERIFY(test::child<QToolButton>(*f.actionsFor(id), QStringLiteral("manageColumns"))->isVisible());
    QVERIFY(test::child<QToolButton>(*f.actionsFor(id), QStringLiteral("assignManagers"))->isVisible());
}

// The name is trimmed, the code kept as typed and the target read with a thousands comma; Return
// in the name field submits the form, and notes left empty are stored as absent, not as an empty
// string.
void TestClientsScreens::creatingAClientStoresItWithItsAudit()
{
    Fixture f;
    f.open();
    clickButton(*f.screen, QStringLiteral("newClient"));
    QPointer<ClientFormDialog> form = f.dialog<ClientFormDialog>();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("New Client"));
    QTest::keyClicks(test::child<QLineEdit>(*form, QStringLiteral("clientNameField")), QStringLiteral("  Alpha Bank "));
    QTest::keyClicks(test::child<QLineEdit>(*form, QStringLiteral("clientCodeField")), QStringLiteral("ALB"));
    QTest::keyClicks(test::child<QLineEdit>(*form, QStringLiteral("clientTargetField")), QStringLiteral("10,000"));
    QTest::keyClick(test::child<QLineEdit>(*form, QStringLiteral("clientNameField")), Qt::Key_Return);
    // The QPointer turns null once the dialog is destroyed after a successful save.
    QTRY_VERIFY(!form);
    QTRY_COMPARE(int(f.clients().size()), 1);
    const Client stored = f.clients().front();
    QCOMPARE(stored.name, QStringLiteral("Alpha Bank"));
    QCOMPARE(stored.code, std::optional<QString>(QStringLiteral("ALB")));
    QCOMPARE(stored.targetLeads, std::optional<qint64>(10000));
    QCOMPARE(stored.notes, std::nullopt);
    QVERIFY(stored.isActive);
    // The detail line names the stored, trimmed client name.
    QCOMPARE(f.audit().last(),
             QStringLiteral("create|client|%1|%2|Boss|Created client Alpha Bank.").arg(stored.uuid, kBoss));
    // The new client is the first row once the reload lands.
    QTRY_COMPARE(f.rowOf(stored.id), 0);
}

// retype replaces a field's text. A code of one blank is stored as absent, the notes get the typed
// text, and the untouched target keeps 500.
void TestClientsScreens::editingAClientRewritesItWithItsAudit()
{
    Fixture f;
    const qint64 id = f.addClient(QStringLiteral("Alpha Bank"), QStringLiteral("ALB"), true, 500);
    f.open();
    clickButton(*f.actionsFor(id), QStringLiteral("editClient"));
    QPointer<ClientFormDialog> form = f.dialog<ClientFormDialog>();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Edit Client"));
    // The form opens filled from the stored row.
    QCOMPARE(test::child<QLineEdit>(*form, QStringLiteral("clientTargetField"))->text(), QStringLiteral("500"));
    test::retype(*test::child<QLineEdit>(*form, QStringLiteral("clientNameField")), QStringLiteral("Alpha Bank PH"));
    test::retype(*test::child<QLineEdit>(*form, QStringLiteral("clientCodeField")), QStringLiteral(" "));
    QTest::keyClicks(test::child<QPlainTextEdit>(*form, QStringLiteral("clientNotesField")), QStringLiteral("Cards"));
    clickButton(*form, QStringLiteral("saveButton"));
    QTRY_VERIFY(!form);
    const Client stored = *test::rowById<Client>(f.temp, id);
    QCOMPARE(stored.name, QStringLiteral("Alpha Bank PH"));
    QCOMPARE(stored.code, std::nullopt);
    QCOMPARE(stored.notes, std::optional<QString>(QStringLiteral("Cards")));
    QCOMPARE(stored.targetLeads, std::optional<qint64>(500));
    QCOMPARE(f.audit().last(),
             QStringLiteral("update|client|%1|%2|Boss|Updated client Alpha Bank PH.").arg(stored.uuid, kBoss));
}

// The blank name check covers both buttons of a new-client form and Save of an edit form.
void TestClientsScreens::aBlankNameSaysWhatIsMissing_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("button");
    QTest::newRow("new client, Save") << false << "saveButton";
    QTest::newRow("new client, Import Masterlist") << false << "importMasterlistButton";
    QTest::newRow("edited client, Save") << true << "saveButton";
}

void TestClientsScreens::aBlankNameSaysWhatIsMissing()
{
    QFETCH(bool, edit);
    QFETCH(QString, button);
    Fixture f;
    // The new-client rows never use id.
    const qint64 id = edit ? f.addClient(QStringLiteral("Alpha Bank")) : 0;
    f.open();
    if (edit)
        clickButton(*f.actionsFor(id), QStringLiteral("editClient"));
    else
        clickButton(*f.screen, QStringLiteral("newClient"));
    QPointer<ClientFormDialog> form = f.dialog<ClientFormDialog>();
    QVERIFY(form);
    auto* name = test::child<QLineEdit>(*form, QStringLiteral("clientNameField"));
    test::retype(*name, QStringLiteral("   "));
    const int entries = int(f.audit().size());
    clickButton(*form, button);
    // Drained so any write the click started would be visible before the counts below.
    test::drainDatabase(f.temp.db());
    QVERIFY(form->isVisible());
    QVERIFY(!form->isBusy());
    auto* problem = test::child<QLabel>(*form, QStringLiteral("clientNameProblem"));
    QVERIFY(problem->isVisible());
    QCOMPARE(problem->text(), QStringLiteral("Client name is required"));
    // Focus returns to the name so the user can correct it.
    QCOMPARE(form->focusWidget(), name);
    // The problem is told under the field only; the message bar stays empty.
    QCOMPARE(form->messageBar().lastText(), QString());
    QCOMPARE(f.clients().size(), size_t(edit ? 1 : 0));
    QCOMPARE(int(f.audit().size()), entries);
    // Put right, the line goes at once.
    QTest::keyClicks(name, QStringLiteral("B"));
    QVERIFY(!problem->isVisible());
    // Tab follows the form down from the name.
    QStringList visited;
    // Three Tabs from the name must reach code, target and notes in form order.
    for (int press = 0; press < 3; ++press) {
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
        visited << form->focusWidget()->objectName();
    }
    QCOMPARE(visited, (QStringList{"clientCodeField", "clientTargetField", "clientNotesField"}));
}

// A blank target clears the stored one to absent; zero is kept as a value, not read as blank.
void TestClientsScreens::targetReading_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<qint64>>("stored");
    QTest::newRow("thousands comma") << QStringLiteral("10,000") << std::optional<qint64>(10000);
    QTest::newRow("blank clears") << QStringLiteral("  ") << std::optional<qint64>();
    QTest::newRow("zero") << QStringLiteral("0") << std::optional<qint64>(0);
}

void TestClientsScreens::targetReading()
{
    QFETCH(QString, typed);
    QFETCH(std::optional<qint64>, stored);
    Fixture f;
    // The stored target starts at 77 so every row's outcome differs from it.
    const qint64 id = f.addClient(QStringLiteral("Alpha Bank"), std::nullopt, true, 77);
    f.open();
    clickButton(*f.actionsFor(id), QStringLiteral("editClient"));
    QPointer<ClientFormDialog> form = f.dialog<ClientFormDialog>();
    QVERIFY(form);
    test::retype(*test::child<QLineEdit>(*form, QStringLiteral("clientTargetField")), typed);
    clickButton(*form, QStringLiteral("saveButton"));
    QTRY_VERIFY(!form);
    QCOMPARE(test::rowById<Client>(f.temp, id)->targetLeads, stored);
}

// An unreadable target must not be saved as absent: the form stays open, names the problem in the
// warning tone and leaves the row and the audit trail alone.
void TestClientsScreens::anUnreadableTargetKeepsTheStoredOne()
{
    Fixture f;
    const qint64 id = f.addClient(QStringLiteral("Alpha Bank"), std::nullopt, true, 500);
    f.open();
    clickButton(*f.actionsFor(id), QStringLiteral("editClient"));
    QPointer<ClientFormDialog> form = f.dialog<ClientFormDialog>();
    QVERIFY(form);
    const int entries = int(f.audit().size());
    test::retype(*test::child<QLineEdit>(*form, QStringLiteral("clientTargetField")), QStringLiteral("ten k"));
    clickButton(*form, QStringLiteral("saveButton"));
    test::drainDatabase(f.temp.db());
    QVERIFY(form->isVisible());
    // Said under the field, in amber; the message bar stays free.
    auto* problem = test::child<QLabel>(*form, QStringLiteral("clientTargetProblem"));
    QVERIFY(problem->isVisible());
    QCOMPARE(problem->text(), QStringLiteral("Enter the target as a whole number, such as 10000."));
    // textTone is the property the theme styles by; it is compared with the name AppTheme gives
    // TextTone::Warning.
    QCOMPARE(problem->property("textTone").toString(), AppTheme::textToneName(TextTone::Warning));
    QCOMPARE(form->messageBar().lastText(), QString());
    QCOMPARE(test::rowById<Client>(f.temp, id)->targetLeads, std::optional<qint64>(500));
    QCOMPARE(int(f.audit().size()), entries);
}

// Switching on and then off: each writes the flag and an activate or deactivate audit line, and
// the tile's Inactive tag and drawn switch follow.
void TestClientsScreens::theToggleSwitchesTheClientWithItsAudit()
{
    Fixture f;
    const qint64 id = f.addClient(QStringLiteral("Alpha Bank"), std::nullopt, false);
    f.open();
    clickButton(*f.actionsFor(id), QStringLiteral("toggleActive"));
    QTRY_VERIFY(test::rowById<Client>(f.temp, id)->isActive);
    QCOMPARE(f.audit().last(),
             QStringLiteral("activate|client|uuid-Alpha Bank|%1|Boss|Activated client Alpha Bank.").arg(kBoss));
    QTRY_COMPARE(test::child<QToolButton>(*f.actionsFor(id), QStringLiteral("toggleActive"))->toolTip(),
                 QStringLiteral("Deactivate"));
    QVERIFY(f.tile(id).moreTags.empty());
    QCOMPARE(f.tile(id).actionIcons.at(3).icon, LineIcon::ToggleOn);
    clickButton(*f.actionsFor(id), QStringLiteral("toggleActive"));
    QTRY_VERIFY(!test::rowById<Client>(f.temp, id)->isActive);
    QVERIFY(f.audit().last().startsWith(QStringLiteral("deactivate|client|")));
}

// The picker answer is set before the click. The import button saves the new client, asks for a
// file and imports it into that client, then reports counts on the screen's message bar.
void TestClientsScreens::importMasterlistFromTheFormCreatesThenPicks()
{
    Fixture f;
    f.open();
    // The file holds a header row and one account row.
    f.files->answer(f.writeFile(QStringLiteral("list.csv"),
                                "Customer Name,Account No,Mobile Phone,OS\nJuan Cruz,J-1,09171234567,1500\n"));
    clickButton(*f.screen, QStringLiteral("newClient"));
    QPointer<ClientFormDialog> form = f.dialog<ClientFormDialog>();
    QVERIFY(form);
    QTest::keyClicks(test::child<QLineEdit>(*form, QStringLiteral("clientNameField")), QStringLiteral("Alpha Bank"));
    clickButton(*form, QStringLiteral("importMasterlistButton"));
    QTRY_COMPARE(int(f.clients().size()), 1);
    QTRY_COMPARE(f.screen->messageBar().lastText(), QStringLiteral("Imported: 1 account(s). Skipped: 0."));
    // One file request for the one import click.
    QCOMPARE(f.files->requests().size(), size_t(1));
    const auto accounts = test::allRows<CollectionAccount>(f.temp);
    QCOMPARE(int(accounts.size()), 1);
    QCOMPARE(accounts.front().clientId, std::optional<qint64>(f.clients().front().id));

    // Cancelling the picker leaves the new client saved.
    clickButton(*f.screen, QStringLiteral("newClient"));
    form = f.dialog<ClientFormDialog>();
    QTest::keyClicks(test::child<QLineEdit>(*form, QStringLiteral("clientNameField")), QStringLiteral("Beta Card"));
    clickButton(*form, QStringLiteral("importMasterlistButton"));
    // Two clients and two requests but still one account show that the second import added
    // nothing.
    QTRY_COMPARE(int(f.clients().size()), 2);
    QTRY_COMPARE(f.files->requests().size(), size_t(2));
    QCOMPARE(int(test::allRows<CollectionAccount>(f.temp).size()), 1);
}

// The button row (with "Import Masterlist") may be wider than the form's least width; the fields
// must reach its right edge rather than stop short of it.
void TestClientsScreens::theFormsFieldsSpanItsButtonRow()
{
    Fixture f;
    f.open();
    clickButton(*f.screen, QStringLiteral("newClient"));
    ClientFormDialog* form = f.dialog<ClientFormDialog>();
    QVERIFY(form);
    QVERIFY(test::child<QPushButton>(*form, QStringLiteral("importMasterlistButton"))->isVisible());
    // Wider than the form asks for, as a larger font or a longer translation of a button makes it.
    form->resize(form->width() + 200, form->height());
    // activate() applies the layout now rather than on a later event-loop pass, so the geometry
    // read below is the resized one.
    form->layout()->activate();
    const QWidget& buttons = form->buttonBox();
    // Edges are compared in form coordinates through mapTo; each field must share both the left
    // and right edge of the button box.
    const int buttonsRight = buttons.mapTo(form, QPoint(buttons.width(), 0)).x();
    for (const char* name : {"clientNameField", "clientCodeField", "clientTargetField", "clientNotesField"}) {
        const QWidget* field = test::child<QWidget>(*form, QString::fromLatin1(name));
        QCOMPARE(field->mapTo(form, QPoint(field->width(), 0)).x(), buttonsRight);
        QCOMPARE(field->mapTo(form, QPoint(0, 0)).x(), buttons.mapTo(form, QPoint(0, 0)).x());
    }
    form->reject();
}

// A click at a third of the tile's width chooses the client in the accounts query and switches
// navigation to the accounts screen.
void TestClientsScreens::theCardOpensTheClientsAccounts()
{
    Fixture f;
    const qint64 id = f.addClient(QStringLiteral("Alpha Bank"));
    f.open();
    // No client is chosen before the click.
    QCOMPARE(f.container.read(accountsQueryProvider).clientId, std::nullopt);
    auto& list = const_cast<TileListView&>(f.screen->clientList());
    const QRect tile = list.visualRect(list.tiles().index(f.rowOf(id), 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(tile.width() / 3, tile.center().y()));
    QCOMPARE(f.container.read(accountsQueryProvider).clientId, std::optional<qint64>(id));
    QCOMPARE(f.container.read(navSelectionProvider), std::optional<QString>(QStringLiteral("accounts")));

    // The keyboard opens it too, with Enter or Space.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        // Reset before each key so each key is shown to open the client on its own.
        f.container.notifier(accountsQueryProvider).setClient(std::nullopt);
        list.setFocus();
        QTest::keyClick(&list, key);
        QCOMPARE(f.container.read(accountsQueryProvider).clientId, std::optional<qint64>(id));
    }

    // A click on one of its controls does not.
    f.container.notifier(accountsQueryProvider).setClient(std::nullopt);
    // Toggling through the controls switches the client but leaves the accounts query with no
    // client.
    clickButton(*f.actionsFor(id), QStringLiteral("toggleActive"));
    QTRY_VERIFY(!test::rowById<Client>(f.temp, id)->isActive);
    QCOMPARE(f.container.read(accountsQueryProvider).clientId, std::nullopt);
}

// The keyboard reaches every client's controls: Tab goes from "New Client" to the list, where the
// arrows choose the client, and on through the controls of the chosen one.
void TestClientsScreens::tabWalksFromTheListIntoTheChosenClientsControls()
{
    // Two clients, the second inactive. Down moves the controls onto it, and five Tabs from the
    // list walk its three tools, switch and Edit in order.
    Fixture f;
    const qint64 first = f.addClient(QStringLiteral("Alpha Bank"));
    const qint64 second = f.addClient(QStringLiteral("Beta Card"), std::nullopt, false);
    f.open();
    QApplication::setActiveWindow(f.screen.get());
    QWidget* newClient = test::child<QWidget>(*f.screen, QStringLiteral("newClient"));
    newClient->setFocus();
    QTRY_VERIFY(newClient->hasFocus());
    QTest::keyClick(newClient, Qt::Key_Tab);
    const TileListView& list = f.screen->clientList();
    QTRY_VERIFY(list.hasFocus());
    // Entering the list puts the controls on its first row.
    QCOMPARE(list.actionRow(), f.rowOf(first));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(list.actionRow(), f.rowOf(second));
    QStringList walked;
    for (int step = 0; step < 5; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked, (QStringList{QStringLiteral("alignColumns"), QStringLiteral("manageColumns"),
                                  QStringLiteral("assignManagers"), QStringLiteral("toggleActive"),
                                  QStringLiteral("editClient")}));
    // The controls act on the chosen client: its switch reads "Activate", and Space on it does so.
    QCOMPARE(test::child<QToolButton>(*f.screen, QStringLiteral("toggleActive"))->accessibleName(),
             QStringLiteral("Activate"));
    // Backtab from Edit lands on toggleActive; Space there activates the second client and leaves
    // the first as it was.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_VERIFY(test::rowById<Client>(f.temp, second)->isActive);
    QVERIFY(test::rowById<Client>(f.temp, first)->isActive);
}

// Only manager and supervisor users are offered; each checkbox is named "manager_" plus the uuid
// and gives the role as accessible description. A tick writes one assignment with an audit line,
// an untick removes it, and Done closes with nothing assigned.
void TestClientsScreens::managersAreAssignedAndRemoved()
{
    Fixture f;
    f.addUser(QStringLiteral("m1"), QStringLiteral("Maria Manager"), QStringLiteral("manager"));
    f.addUser(QStringLiteral("s1"), QStringLiteral("Sam Supervisor"), QStringLiteral("supervisor"));
    f.addUser(QStringLiteral("a1"), QStringLiteral("Ana Agent"), QStringLiteral("agent"));
    const qint64 id = f.addClient(QStringLiteral("Alpha Bank"));
    f.open();
    clickButton(*f.actionsFor(id), QStringLiteral("assignManagers"));
    QPointer<AssignManagersDialog> dialog = f.dialog<AssignManagersDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Assign to \u00B7 Alpha Bank"));
    // The staff list loads after the dialog opens, hence the wait.
    QTRY_VERIFY(dialog->findChild<QCheckBox*>(QStringLiteral("manager_m1")));
    // Neither the super administrator nor the agent is offered.
    QVERIFY(!dialog->findChild<QCheckBox*>(QStringLiteral("manager_a1")));
    QVERIFY(!dialog->findChild<QCheckBox*>(QStringLiteral("manager_") + kBoss));
    QCOMPARE(test::child<QCheckBox>(*dialog, QStringLiteral("manager_s1"))->accessibleDescription(),
             QStringLiteral("Supervisor"));

    // Ticked from the keyboard.
    QApplication::setActiveWindow(dialog.data());
    auto* maria = test::child<QCheckBox>(*dialog, QStringLiteral("manager_m1"));
    maria->setFocus();
    QTRY_VERIFY(maria->hasFocus());
    QTest::keyClick(maria, Qt::Key_Space);
    QTRY_COMPARE(int(test::allRows<ClientAssignment>(f.temp).size()), 1);
    QCOMPARE(test::allRows<ClientAssignment>(f.temp).front().userUuid, QStringLiteral("m1"));
    QVERIFY(f.audit().last().startsWith(QStringLiteral("assign_user|client|uuid-Alpha Bank|%1|Boss|").arg(kBoss)));
    // assigned() updates once the write completes, so it is waited for.
    QTRY_VERIFY(dialog->assigned().contains(QStringLiteral("m1")));
    // The keyboard stays on the row it ticked, not on the next one.
    QVERIFY(maria->hasFocus());
    QVERIFY(maria->isChecked());

    // A direct click unticks, covering the mouse path after the keyboard one.
    test::child<QCheckBox>(*dialog, QStringLiteral("manager_m1"))->click();
    QTRY_VERIFY(test::allRows<ClientAssignment>(f.temp).empty());
    QVERIFY(f.audit().last().startsWith(QStringLiteral("unassign_user|client|")));
    clickButton(*dialog, QStringLiteral("doneButton"));
    QTRY_VERIFY(!dialog);
    QVERIFY(test::allRows<ClientAssignment>(f.temp).empty());
}

// With managers, focus is expected on the first checkbox; with none, on Done.
void TestClientsScreens::assignManagersOpensWithTheFocusInIt_data()
{
    QTest::addColumn<bool>("managers");
    QTest::addColumn<QString>("focused");
    QTest::newRow("the first tick") << true << "manager_m1";
    QTest::newRow("Done, with no one to tick") << false << "doneButton";
}

void TestClientsScreens::assignManagersOpensWithTheFocusInIt()
{
    QFETCH(bool, managers);
    QFETCH(QString, focused);
    Fixture f;
    if (managers) {
        f.addUser(QStringLiteral("m1"), QStringLiteral("Maria Manager"), QStringLiteral("manager"));
        f.addUser(QStringLiteral("s1"), QStringLiteral("Sam Supervisor"), QStringLiteral("supervisor"));
    }
    const qint64 id = f.addClient(QStringLiteral("Alpha Bank"));
    f.open();
    clickButton(*f.actionsFor(id), QStringLiteral("assignManagers"));
    QPointer<AssignManagersDialog> dialog = f.dialog<AssignManagersDialog>();
    QVERIFY(dialog);
    auto* state = test::child<LoadStateView>(*dialog, QStringLiteral("managersState"));
    QTRY_VERIFY(state->showing() != LoadStateView::Showing::Loading);
    QVERIFY(dialog->focusWidget());
    QCOMPARE(dialog->focusWidget()->objectName(), focused);
    // The staff read again (a user changed elsewhere) keeps the focus on the same row.
    if (managers) {
        // Invalidating the staff provider rebuilds the list; the focused row must still hold focus
        // afterward, checked by object name.
        f.container.invalidate(clientStaffProvider);
        test::drainDatabase(f.temp.db());
        QTRY_VERIFY(dialog->focusWidget());
        QCOMPARE(dialog->focusWidget()->objectName(), focused);
    }
}

// With only an agent the staff list is empty, and the dialog shows its empty state with that text.
void TestClientsScreens::withoutManagersTheDialogSaysSo()
{
    Fixture f;
    f.addUser(QStringLiteral("a1"), QStringLiteral("Ana Agent"), QStringLiteral("agent"));
    const qint64 id = f.addClient(QStringLiteral("Alpha Bank"));
    f.open();
    clickButton(*f.actionsFor(id), QStringLiteral("assignManagers"));
    QPointer<AssignManagersDialog> dialog = f.dialog<AssignManagersDialog>();
    QVERIFY(dialog);
    auto* state = test::child<LoadStateView>(*dialog, QStringLiteral("managersState"));
    QTRY_COMPARE(state->showing(), LoadStateView::Showing::Empty);
    QCOMPARE(
        test::child<QLabel>(*dialog, QStringLiteral("noManagers"))->text(),
        QStringLiteral("No Manager/Supervisor accounts yet.\nCreate users with those roles first (Users & Roles)."));
}

void TestClientsScreens::aLongManagerNameEndsInAnEllipsis()
{
    Fixture f;
    const QString longName =
        QStringLiteral("Josefina Bernadette Concepcion Aguinaldo-Mercado, Regional Collections Manager II");
    f.addUser(QStringLiteral("m1"), longName, QStringLiteral("manager"));
    const qint64 id = f.addClient(QStringLiteral("Alpha Bank"));
    f.open();
    clickButton(*f.actionsFor(id), QStringLiteral("assignManagers"));
    QPointer<AssignManagersDialog> dialog = f.dialog<AssignManagersDialog>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->findChild<QCheckBox*>(QStringLiteral("manager_m1")));
    auto* box = test::child<QCheckBox>(*dialog, QStringLiteral("manager_m1"));
    QTRY_VERIFY(box->isVisible());
    // The name does not widen the dialog: it is cut to the row, whole in its tooltip and to
    // assistive technology.
    QVERIFY(box->width() < box->sizeHint().width());
    // A width below the size hint shows the checkbox was cut, and its right edge must stay inside
    // the dialog, while text and tooltip keep the full name.
    QVERIFY(box->mapTo(dialog.data(), QPoint(box->width(), 0)).x() <= dialog->width());
    QCOMPARE(box->toolTip(), longName);
    QCOMPARE(box->text(), longName);
    dialog->reject();
}

// Two accounts' raw JSON give three column names; the dialog suggests a column for each field,
// counts columns and mappings, and offers to apply to the two existing accounts.
void TestClientsScreens::columnMapSuggestsFromImportedAccounts()
{
    Fixture f;
    const qint64 id = f.addClient(QStringLiteral("Alpha Bank"));
    f.addAccount(id, QStringLiteral("Juan"), QStringLiteral(R"({"Customer Name":"Juan","OS":"1,500.00","DPD":"45"})"));
    f.addAccount(id, QStringLiteral("Ana"), QStringLiteral(R"({"Customer Name":"Ana","OS":"200","DPD":"10"})"));
    f.open();
    clickButton(*f.actionsFor(id), QStringLiteral("alignColumns"));
    QPointer<ColumnMapDialog> dialog = f.dialog<ColumnMapDialog>();
    QVERIFY(dialog);
    QTRY_COMPARE(test::child<LoadStateView>(*dialog, QStringLiteral("columnMapState"))->showing(),
                 LoadStateView::Showing::Content);
    QCOMPARE(dialog->columnMap().at(QStringLiteral("customerName")),
             std::optional<QString>(QStringLiteral("Customer Name")));
    QCOMPARE(dialog->columnMap().at(QStringLiteral("outstandingCents")), std::optional<QString>(QStringLiteral("OS")));
    QCOMPARE(dialog->columnMap().at(QStringLiteral("agingDays")), std::optional<QString>(QStringLiteral("DPD")));
    QCOMPARE(test::child<QLabel>(*dialog, QStringLiteral("columnsLine"))->text(),
             QStringLiteral("3 columns \u00B7 3 mapped"));
    QCOMPARE(test::child<QPushButton>(*dialog, QStringLiteral("primaryAction"))->text(),
             QStringLiteral("Apply to 2 existing"));
    QVERIFY(test::child<QLabel>(*dialog, QStringLiteral("introLine"))
                ->text()
                .startsWith(QStringLiteral("Naka-load ang columns mula sa 2 na na-import na account.")));

    // Unmapping the name turns its label red; "Save mapping" stores what is left.
    auto* name = test::child<QComboBox>(*dialog, QStringLiteral("map_customerName"));
    // Index 0 of the combo means no column: customerName then maps to nothing.
    test::chooseItem(*name, 0);
    QCOMPARE(dialog->columnMap().at(QStringLiteral("customerName")), std::nullopt);
    clickButton(*dialog, QStringLiteral("saveMapping"));
    QTRY_VERIFY(!dialog);
    const auto maps = test::allRows<ClientColumnMap>(f.temp);
    // Two rows are stored, one for each field still mapped.
    QCOMPARE(int(maps.size()), 2);

    // Picking a file turns the primary button to "Save & Import" and keeps the saved mappings.
    clickButton(*f.actionsFor(id), QStringLiteral("alignColumns"));
    dialog = f.dialog<ColumnMapDialog>();
    QTRY_COMPARE(test::child<LoadStateView>(*dialog, QStringLiteral("columnMapState"))->showing(),
                 LoadStateView::Showing::Content);
    // Of the two headers that differ only in case and separator, accountNo takes "ACCOUNT_NO".
    f.files->answer(f.writeFile(QStringLiteral("sample.csv"), "Account No,ACCOUNT_NO,Name\n1,2,x\n"));
    clickButton(*dialog, QStringLiteral("pickFile"));
    QTRY_COMPARE(dialog->headers(),
                 QStringList({QStringLiteral("Account No"), QStringLiteral("ACCOUNT_NO"), QStringLiteral("Name")}));
    QCOMPARE(dialog->columnMap().at(QStringLiteral("accountNo")), std::optional<QString>(QStringLiteral("ACCOUNT_NO")));
    // outstandingCents keeps its saved "OS" mapping although the file has no such column, and its
    // combo shows index 0.
    QCOMPARE(dialog->columnMap().at(QStringLiteral("outstandingCents")), std::optional<QString>(QStringLiteral("OS")));
    QCOMPARE(test::child<QComboBox>(*dialog, QStringLiteral("map_outstandingCents"))->currentIndex(), 0);
    QCOMPARE(test::child<QPushButton>(*dialog, QStringLiteral("pickFile"))->text(), QStringLiteral("sample.csv"));
    // Doubled, the "&" shows as it stands instead of marking a shortcut letter.
    QCOMPARE(test::child<QPushButton>(*dialog, QStringLiteral("primaryAction"))->text(),
             QStringLiteral("Save && Import"));
    dialog->reject();
}

// Three accounts at 99 cents and synced, two under the chosen client. Applying asks first through
// a danger-styled confirm that focuses Cancel, then re-derives only that client's accounts:
// "1,500.00" becomes 150000 cents and "200" becomes 20000, both marked pending, while the other
// client's account is untouched.
void TestClientsScreens::applyToExistingAsksFirstWithTheCount()
{
    Fixture f;
    const qint64 id = f.addClient(QStringLiteral("Alpha Bank"));
    const qint64 juan =
        f.addAccount(id, QStringLiteral("Juan"), QStringLiteral(R"({"Customer Name":"Juan","OS":"1,500.00"})"), 99);
    const qint64 ana =
        f.addAccount(id, QStringLiteral("Ana"), QStringLiteral(R"({"Customer Name":"Ana","OS":"200"})"), 99);
    const qint64 other = f.addAccount(f.addClient(QStringLiteral("Beta")), QStringLiteral("Other"),
                                      QStringLiteral(R"({"Customer Name":"Other","OS":"5"})"), 99);
    f.open();
    clickButton(*f.actionsFor(id), QStringLiteral("alignColumns"));
    QPointer<ColumnMapDialog> dialog = f.dialog<ColumnMapDialog>();
    QVERIFY(dialog);
    // The primary button enables only once the mapping has loaded.
    QTRY_VERIFY(test::child<QPushButton>(*dialog, QStringLiteral("primaryAction"))->isEnabled());
    clickButton(*dialog, QStringLiteral("primaryAction"));
    auto* confirm = f.dialog<ConfirmDialog>();
    QVERIFY(confirm);
    QVERIFY(confirm->text().contains(QStringLiteral("Re-derive 2 account(s)")));
    QVERIFY(confirm->text().contains(QStringLiteral("balances of these 2 account(s) are reset")));
    QCOMPARE(confirm->confirmButton().property(AppTheme::kButtonStyleProperty).toString(),
             QLatin1String(AppTheme::kDangerButton));
    QTRY_VERIFY(test::child<QPushButton>(*confirm, QStringLiteral("cancelButton"))->hasFocus());
    confirm->confirmButton().click();

    QTRY_COMPARE(f.screen->messageBar().lastText(), QStringLiteral("Applied mapping to 2 account(s)."));
    QCOMPARE(f.screen->messageBar().tone(), MessageBar::Tone::Success);
    const auto accountOf = [&](qint64 account) { return *test::rowById<CollectionAccount>(f.temp, account); };
    QCOMPARE(accountOf(juan).outstandingCents, qint64(150000));
    QCOMPARE(accountOf(ana).outstandingCents, qint64(20000));
    QCOMPARE(accountOf(juan).syncStatus, QStringLiteral("pending"));
    QCOMPARE(accountOf(ana).syncStatus, QStringLiteral("pending"));
    QCOMPARE(accountOf(other).outstandingCents, qint64(99));
    QCOMPARE(accountOf(other).syncStatus, QStringLiteral("synced"));
}

// Escape on the confirm returns to the dialog, still open and not busy, with no balance changed
// and no mapping stored.
void TestClientsScreens::applyToExistingCancelledChangesNothing()
{
    Fixture f;
    const qint64 id = f.addClient(QStringLiteral("Alpha Bank"));
    const qint64 juan =
        f.addAccount(id, QStringLiteral("Juan"), QStringLiteral(R"({"Customer Name":"Juan","OS":"1,500.00"})"), 99);
    f.open();
    clickButton(*f.actionsFor(id), QStringLiteral("alignColumns"));
    QPointer<ColumnMapDialog> dialog = f.dialog<ColumnMapDialog>();
    QTRY_VERIFY(test::child<QPushButton>(*dialog, QStringLiteral("primaryAction"))->isEnabled());
    clickButton(*dialog, QStringLiteral("primaryAction"));
    auto* confirm = f.dialog<ConfirmDialog>();
    QVERIFY(confirm);
    QTest::keyClick(confirm, Qt::Key_Escape);
    test::drainDatabase(f.temp.db());
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isBusy());
    QCOMPARE(test::rowById<CollectionAccount>(f.temp, juan)->outstandingCents, qint64(99));
    QVERIFY(test::allRows<ClientColumnMap>(f.temp).empty());
}

// A client without accounts has nothing to map from: Save & Import and Save mapping start
// disabled, and Save & Import enables only once a file is picked and both customer name and
// balance are chosen.
void TestClientsScreens::saveAndImportNeedsAFileAndCustomerName()
{
    Fixture f;
    const qint64 id = f.addClient(QStringLiteral("Alpha Bank"));
    f.open();
    clickButton(*f.actionsFor(id), QStringLiteral("alignColumns"));
    QPointer<ColumnMapDialog> dialog = f.dialog<ColumnMapDialog>();
    QVERIFY(dialog);
    QTRY_COMPARE(test::child<LoadStateView>(*dialog, QStringLiteral("columnMapState"))->showing(),
                 LoadStateView::Showing::Content);
    auto* primary = test::child<QPushButton>(*dialog, QStringLiteral("primaryAction"));
    QCOMPARE(primary->text(), QStringLiteral("Save && Import"));
    QVERIFY(!primary->isEnabled());
    QVERIFY(!test::child<QPushButton>(*dialog, QStringLiteral("saveMapping"))->isEnabled());

    f.files->answer(f.writeFile(QStringLiteral("R&D list.csv"), "Borrower,Balance\nJuan,1500\n"));
    clickButton(*dialog, QStringLiteral("pickFile"));
    QTRY_VERIFY(!dialog->headers().isEmpty());
    // The "&" in the file name is doubled on the button so it shows as text, not as a shortcut
    // mark.
    QCOMPARE(test::child<QPushButton>(*dialog, QStringLiteral("pickFile"))->text(), QStringLiteral("R&&D list.csv"));
    // A file alone is not enough: both required fields must be mapped.
    QVERIFY(!primary->isEnabled());
    test::chooseData(*test::child<QComboBox>(*dialog, QStringLiteral("map_customerName")), QStringLiteral("Borrower"));
    test::chooseData(*test::child<QComboBox>(*dialog, QStringLiteral("map_outstandingCents")),
                     QStringLiteral("Balance"));
    QVERIFY(primary->isEnabled());
    clickButton(*dialog, QStringLiteral("primaryAction"));
    // Aligned, the name and the balance are found; what the file lacks is still named.
    QTRY_COMPARE(f.screen->messageBar().lastText(),
                 QStringLiteral("Imported: 1 account(s). Skipped: 0. No column of the file matched these fields, so "
                                "they are empty in every imported account: Account No, Mobile Phone. Align the "
                                "client's columns (Clients, Align columns) before working the accounts."));
    const auto accounts = test::allRows<CollectionAccount>(f.temp);
    QCOMPARE(int(accounts.size()), 1);
    QCOMPARE(accounts.front().customerName, QStringLiteral("Juan"));
    // 1500 in the Balance column is stored as 150000 cents.
    QCOMPARE(accounts.front().outstandingCents, qint64(150000));
}

// Three accounts give three raw keys. Fill is the share of accounts with a non-empty value: Branch
// filled in 2 of 3 shows 67%, and Promo, filled in none, shows 0% with an extra mark.
void TestClientsScreens::fieldConfigShowsFillAndSavesOrder()
{
    Fixture f;
    const qint64 id = f.addClient(QStringLiteral("Alpha Bank"));
    f.addAccount(id, QStringLiteral("A"), QStringLiteral(R"({"Name":"A","Branch":"X","Promo":""})"));
    f.addAccount(id, QStringLiteral("B"), QStringLiteral(R"({"Name":"B","Branch":"Y","Promo":""})"));
    f.addAccount(id, QStringLiteral("C"), QStringLiteral(R"({"Name":"C","Branch":"","Promo":""})"));
    f.open();
    clickButton(*f.actionsFor(id), QStringLiteral("manageColumns"));
    QPointer<FieldConfigDialog> dialog = f.dialog<FieldConfigDialog>();
    QVERIFY(dialog);
    QTRY_COMPARE(int(dialog->rows().size()), 3);
    auto* branch = test::child<QWidget>(*dialog, QStringLiteral("fieldRow_Branch"));
    QCOMPARE(test::child<QLabel>(*branch, QStringLiteral("fillLine"))->text(), QStringLiteral("67% may laman"));
    auto* promo = test::child<QWidget>(*dialog, QStringLiteral("fieldRow_Promo"));
    auto* promoFill = test::child<QLabel>(*promo, QStringLiteral("fillLine"));
    QCOMPARE(promoFill->text(), QStringLiteral("0% may laman  \u00B7 halos blangko"));
    // Longer than its narrow column, the mark goes on a second line rather than being cut.
    QTRY_VERIFY(promoFill->isVisible());
    const QFontMetrics fillMetrics(promoFill->font());
    QVERIFY(promoFill->wordWrap());
    QVERIFY(promoFill->height() >= promoFill->heightForWidth(promoFill->width()));
    QVERIFY(fillMetrics.horizontalAdvance(QStringLiteral("halos blangko")) <= promoFill->width());
    QCOMPARE(test::child<QLabel>(*dialog, QStringLiteral("fieldSummary"))->text(),
             QStringLiteral("3 / 3 column ang ipapakita sa VA  \u00B7  3 account na-scan"));

    // hideBlank unticks only the blank Promo column, and the summary drops from 3 to 2 of 3 shown.
    clickButton(*dialog, QStringLiteral("hideBlank"));
    QVERIFY(!test::child<QCheckBox>(*promo, QStringLiteral("visible"))->isChecked());
    QVERIFY(test::child<QCheckBox>(*branch, QStringLiteral("visible"))->isChecked());
    QCOMPARE(test::child<QLabel>(*dialog, QStringLiteral("fieldSummary"))->text(),
             QStringLiteral("2 / 3 column ang ipapakita sa VA  \u00B7  3 account na-scan"));

    // The third row to the top, by the keyboard on its handle.
    auto* handle = test::child<QToolButton>(*promo, QStringLiteral("dragHandle"));
    handle->setFocus();
    // Two Up presses on the third row's handle move it to the top.
    QTest::keyClick(handle, Qt::Key_Up);
    QTest::keyClick(handle, Qt::Key_Up);
    QCOMPARE(dialog->rows().front().key, QStringLiteral("Promo"));
    QTest::keyClicks(test::child<QLineEdit>(*branch, QStringLiteral("label")), QStringLiteral("Sangay"));
    clickButton(*dialog, QStringLiteral("saveButton"));
    QTRY_VERIFY(!dialog);
    const auto saved = test::allRows<ClientFieldConfig>(f.temp);
    QCOMPARE(int(saved.size()), 3);
    // Keyed by field so the checks do not depend on stored row order; Name's label stays absent
    // because it was not edited.
    std::map<QString, ClientFieldConfig> byKey;
    for (const ClientFieldConfig& row : saved)
        byKey.emplace(row.fieldKey, row);
    QCOMPARE(byKey.at(QStringLiteral("Promo")).sortOrder, qint64(0));
    QVERIFY(!byKey.at(QStringLiteral("Promo")).visible);
    QCOMPARE(byKey.at(QStringLiteral("Name")).sortOrder, qint64(1));
    QCOMPARE(byKey.at(QStringLiteral("Branch")).sortOrder, qint64(2));
    QCOMPARE(byKey.at(QStringLiteral("Branch")).label, std::optional<QString>(QStringLiteral("Sangay")));
    QCOMPARE(byKey.at(QStringLiteral("Name")).label, std::nullopt);
}

// Each row names a per-client tool, the start of its dialog title and the load-state view to wait
// on.
void TestClientsScreens::aClientsDialogFitsTheSmallestScreen_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("titleStart");
    QTest::addColumn<QString>("state");
    QTest::newRow("column alignment") << QStringLiteral("alignColumns") << QStringLiteral("Align columns \u00B7 ")
                                      << QStringLiteral("columnMapState");
    QTest::newRow("field visibility") << QStringLiteral("manageColumns") << QStringLiteral("Columns \u00B7 ")
                                      << QStringLiteral("fieldConfigState");
    QTest::newRow("assign managers") << QStringLiteral("assignManagers") << QStringLiteral("Assign to \u00B7 ")
                                     << QStringLiteral("managersState");
}

void TestClientsScreens::aClientsDialogFitsTheSmallestScreen()
{
    QFETCH(QString, action);
    QFETCH(QString, titleStart);
    QFETCH(QString, state);
    Fixture f;
    // A 120-character client name makes the title too long for one line.
    QString name;
    for (int word = 0; name.size() < 120; ++word)
        name += QStringLiteral("Consolidated%1 ").arg(word);
    name = name.left(120);
    const qint64 id = f.addClient(name);
    // Enough content that the body cannot show all of it at once.
    QString raw = QStringLiteral(R"({"Customer Name":"Juan","OS":"100","DPD":"45")");
    // Thirty extra columns and twenty managers fill the mapping, visibility and staff bodies past
    // the height.
    for (int column = 0; column < 30; ++column)
        raw += QStringLiteral(R"(,"Extra column %1":"x")").arg(column);
    f.addAccount(id, QStringLiteral("Juan"), raw + QLatin1Char('}'));
    for (int each = 0; each < 20; ++each)
        f.addUser(QStringLiteral("m%1").arg(each), QStringLiteral("Manager %1").arg(each), QStringLiteral("manager"));
    // The screen is resized to 960 by 600, and the dialog's height, size hint and minimum must
    // each be at most 600.
    f.open().resize(960, 600);
    clickButton(*f.actionsFor(id), action);
    auto* dialog = test::shownChild<FormDialog>(*f.screen);
    QVERIFY(dialog);
    QTRY_COMPARE(test::child<LoadStateView>(*dialog, state)->showing(), LoadStateView::Showing::Content);
    test::drainDatabase(f.temp.db());
    QTRY_VERIFY(dialog->isVisible());

    QVERIFY2(dialog->height() <= 600, qPrintable(QString::number(dialog->height())));
    QVERIFY2(dialog->sizeHint().height() <= 600, qPrintable(QString::number(dialog->sizeHint().height())));
    QVERIFY(dialog->minimumHeight() <= 600);
    // The title keeps to one line, cut with an ellipsis; the whole of it is in its tooltip and
    // accessible name.
    const QString title = titleStart + name;
    auto* heading = test::child<QLabel>(*dialog, QStringLiteral("dialogTitle"));
    QVERIFY2(heading->text().endsWith(QChar(0x2026)), qPrintable(heading->text()));
    // chopped(1) drops the ellipsis; what remains must be the start of the full title.
    QVERIFY(title.startsWith(heading->text().chopped(1)));
    QVERIFY(heading->height() < 2 * heading->fontMetrics().lineSpacing());
    QCOMPARE(heading->toolTip(), title);
    QCOMPARE(heading->accessibleName(), title);
    // The buttons stay inside the dialog, under a body that scrolls what it cannot show.
    const QWidget& buttons = *test::child<QWidget>(*dialog, QStringLiteral("dialogButtons"));
    QVERIFY(dialog->rect().contains(QRect(buttons.mapTo(dialog, QPoint(0, 0)), buttons.size())));
    bool scrolls = false;
    for (const QScrollArea* scroll : dialog->findChildren<QScrollArea*>())
        scrolls = scrolls || (scroll->isVisible() && scroll->verticalScrollBar()->maximum() > 0);
    QVERIFY(scrolls);
    dialog->reject();
}

// Opened on a shown parent. edited() holds a value once the stored settings have loaded, and the
// summary, the switch's subtitle and its description follow edits as they happen. Saving hours 8
// and 13, override 30 and the switch on stores those values with the daily cap left at its default
// of 3, plus an audit line against the system entity.
void TestClientsScreens::complianceSaveStoresAndAudits()
{
    Fixture f(QStringLiteral("admin"));
    QWidget parent;
    parent.show();
    auto* dialog = new ComplianceSettingsDialog(f.container, &parent);
    dialog->open();
    QTRY_VERIFY(dialog->edited().has_value());
    auto* summary = test::child<QLabel>(*dialog, QStringLiteral("complianceSummary"));
    QCOMPARE(summary->text(),
             QStringLiteral("Contact only 6:00 AM\u201310:00 PM. Exception: >15 days past due or with consent."));
    auto* subtitle = test::child<QLabel>(*dialog, QStringLiteral("killSwitchSubtitle"));
    QCOMPARE(subtitle->text(), QStringLiteral("Off \u2014 collections running normally."));
    auto* killSwitch = test::child<QCheckBox>(*dialog, QStringLiteral("killSwitch"));
    QCOMPARE(killSwitch->accessibleDescription(), subtitle->text());
    killSwitch->click();
    QCOMPARE(subtitle->text(), QStringLiteral("ON \u2014 all contact is BLOCKED."));
    QCOMPARE(killSwitch->accessibleDescription(), subtitle->text());
    QCOMPARE(test::child<QWidget>(*dialog, QStringLiteral("killSwitchPanel"))
                 ->property(AppTheme::kSurfaceProperty)
                 .toString(),
             AppTheme::surfaceName(Surface::DangerPanel));
    // The hour combos hold the 24-hour number as item data; 13 reads as 1:00 PM in the summary.
    test::chooseData(*test::child<QComboBox>(*dialog, QStringLiteral("startHour")), 8);
    test::chooseData(*test::child<QComboBox>(*dialog, QStringLiteral("endHour")), 13);
    test::retype(*test::child<QLineEdit>(*dialog, QStringLiteral("pastDueOverride")), QStringLiteral("30"));
    QCOMPARE(summary->text(),
             QStringLiteral("Contact only 8:00 AM\u20131:00 PM. Exception: >30 days past due or with consent."));
    clickButton(*dialog, QStringLiteral("saveButton"));
    // QTRY waits out the asynchronous save before the store is read back.
    QTRY_COMPARE(dialog->result(), int(QDialog::Accepted));
    const ComplianceConfig stored = test::awaitOnUiThread(ComplianceSettingsStore(f.temp.db()).complianceConfig());
    QCOMPARE(stored, (ComplianceConfig{8, 13, 3, true, 30}));
    QCOMPARE(f.audit().last(), QStringLiteral("compliance_config|system|-|%1|Boss|Updated compliance settings (KILL "
                                              "SWITCH ON).")
                                   .arg(kBoss));
}

// An end hour of 0 reads as 12:00 AM and is refused as not after the start; a cap of -1 is refused
// next. Each refusal goes to the dialog's message bar in the warning tone, and nothing is stored.
void TestClientsScreens::complianceRefusesBadSettingsInAmber()
{
    Fixture f;
    QWidget parent;
    parent.show();
    auto* dialog = new ComplianceSettingsDialog(f.container, &parent);
    dialog->open();
    QTRY_VERIFY(dialog->edited().has_value());
    test::chooseData(*test::child<QComboBox>(*dialog, QStringLiteral("endHour")), 0);
    QVERIFY(test::child<QLabel>(*dialog, QStringLiteral("complianceSummary"))
                ->text()
                .contains(QStringLiteral("6:00 AM\u201312:00 AM")));
    clickButton(*dialog, QStringLiteral("saveButton"));
    QCOMPARE(dialog->messageBar().lastText(), QStringLiteral("The call window must end after it starts."));
    QCOMPARE(dialog->messageBar().tone(), MessageBar::Tone::Warning);
    test::chooseData(*test::child<QComboBox>(*dialog, QStringLiteral("endHour")), 22);
    test::retype(*test::child<QLineEdit>(*dialog, QStringLiteral("dailyCap")), QStringLiteral("-1"));
    clickButton(*dialog, QStringLiteral("saveButton"));
    QCOMPARE(dialog->messageBar().lastText(), QStringLiteral("The daily contact cap cannot be negative."));
    test::drainDatabase(f.temp.db());
    QVERIFY(dialog->isVisible());
    QCOMPARE(test::awaitOnUiThread(ComplianceSettingsStore(f.temp.db()).complianceConfig()), ComplianceConfig{});
}

// Text that does not parse leaves the last parsed cap in edited(): "abc" keeps the default 3, "0"
// sets 0, and a cleared field keeps that 0.
void TestClientsScreens::complianceNumberFieldKeepsTheLastValidValue()
{
    Fixture f;
    QWidget parent;
    parent.show();
    auto* dialog = new ComplianceSettingsDialog(f.container, &parent);
    dialog->open();
    QTRY_VERIFY(dialog->edited().has_value());
    auto* cap = test::child<QLineEdit>(*dialog, QStringLiteral("dailyCap"));
    test::retype(*cap, QStringLiteral("abc"));
    QCOMPARE(dialog->edited()->dailyFreqCap, 3);
    test::retype(*cap, QStringLiteral("0"));
    QCOMPARE(dialog->edited()->dailyFreqCap, 0);
    test::retype(*cap, QStringLiteral(""));
    QCOMPARE(dialog->edited()->dailyFreqCap, 0);
    dialog->reject();
}

// Each row holds the typed text, the value stored when the save goes through, and the refusal
// text, empty for a save that goes through. Only whole numbers from 0 to the int maximum pass,
// after trimming blanks; a value past the int range, a trailing letter, a fraction and an empty
// field are refused with the field's own wording.
void TestClientsScreens::complianceSavesWhatTheFieldsShow_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("saved");  // the stored value when the save goes through
    QTest::addColumn<QString>("refusal");
    const QString notCap = QStringLiteral("Daily contact cap must be a whole number from 0 to 2147483647.");
    const QString notDays = QStringLiteral("Past-due override (days) must be a whole number from 0 to 2147483647.");
    QTest::newRow("a cap") << "dailyCap"
                           << "7" << 7 << QString();
    QTest::newRow("a cap with spaces around") << "dailyCap"
                                              << " 12 " << 12 << QString();
    QTest::newRow("the largest cap") << "dailyCap"
                                     << "2147483647" << 2147483647 << QString();
    QTest::newRow("a cap too large to hold") << "dailyCap"
                                             << "99999999999" << 0 << notCap;
    QTest::newRow("a cap with a letter after it") << "dailyCap"
                                                  << "5a" << 0 << notCap;
    QTest::newRow("a fraction") << "dailyCap"
                                << "2.5" << 0 << notCap;
    QTest::newRow("an empty cap") << "dailyCap"
                                  << "" << 0 << notCap;
    QTest::newRow("override days") << "pastDueOverride"
                                   << "30" << 30 << QString();
    QTest::newRow("override days in letters") << "pastDueOverride"
                                              << "ten" << 0 << notDays;
}

void TestClientsScreens::complianceSavesWhatTheFieldsShow()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, saved);
    QFETCH(QString, refusal);
    Fixture f(QStringLiteral("admin"));
    QWidget parent;
    parent.show();
    auto* dialog = new ComplianceSettingsDialog(f.container, &parent);
    dialog->open();
    QTRY_VERIFY(dialog->edited().has_value());
    auto* edit = test::child<QLineEdit>(*dialog, field);
    test::retype(*edit, typed);
    clickButton(*dialog, QStringLiteral("saveButton"));
    if (!refusal.isEmpty()) {
        QCOMPARE(dialog->messageBar().lastText(), refusal);
        // test::refusalMisread must report nothing for this field and refusal; QTRY lets the check
        // settle.
        QTRY_COMPARE(test::refusalMisread(*edit, refusal), QString());
        QCOMPARE(dialog->messageBar().tone(), MessageBar::Tone::Warning);
        test::drainDatabase(f.temp.db());
        QVERIFY(dialog->isVisible());
        QCOMPARE(test::awaitOnUiThread(ComplianceSettingsStore(f.temp.db()).complianceConfig()), ComplianceConfig{});
        return;
    }
    QTRY_COMPARE(dialog->result(), int(QDialog::Accepted));
    const ComplianceConfig stored = test::awaitOnUiThread(ComplianceSettingsStore(f.temp.db()).complianceConfig());
    // The field under test decides which stored member is compared.
    QCOMPARE(field == QLatin1String("dailyCap") ? stored.dailyFreqCap : stored.pastDueOverrideDays, saved);
}

void TestClientsScreens::complianceFollowsATextSetWithoutTyping()
{
    Fixture f(QStringLiteral("admin"));
    QWidget parent;
    parent.show();
    auto* dialog = new ComplianceSettingsDialog(f.container, &parent);
    dialog->open();
    QTRY_VERIFY(dialog->edited().has_value());
    // As an assistive tool sets a field: through the text, with no key typed.
    test::child<QLineEdit>(*dialog, QStringLiteral("pastDueOverride"))->setText(QStringLiteral("20"));
    test::child<QLineEdit>(*dialog, QStringLiteral("dailyCap"))->setText(QStringLiteral("4"));
    QCOMPARE(test::child<QLabel>(*dialog, QStringLiteral("complianceSummary"))->text(),
             QStringLiteral("Contact only 6:00 AM\u201310:00 PM. Exception: >20 days past due or with consent."));
    clickButton(*dialog, QStringLiteral("saveButton"));
    QTRY_COMPARE(dialog->result(), int(QDialog::Accepted));
    // The untouched hours keep 6 and 22, and the switch stays off.
    QCOMPARE(test::awaitOnUiThread(ComplianceSettingsStore(f.temp.db()).complianceConfig()),
             (ComplianceConfig{6, 22, 4, false, 20}));
}

// A supervisor sees the settings but cannot edit them: the switch and Save are disabled and a
// read-only note shows.
void TestClientsScreens::complianceIsReadOnlyForOthersAndTheStoreRefuses()
{
    Fixture f(QStringLiteral("supervisor"));
    QWidget parent;
    parent.show();
    auto* dialog = new ComplianceSettingsDialog(f.container, &parent);
    dialog->open();
    QTRY_VERIFY(dialog->edited().has_value());
    QVERIFY(!dialog->mayEdit());
    QVERIFY(!test::child<QCheckBox>(*dialog, QStringLiteral("killSwitch"))->isEnabled());
    QVERIFY(!test::child<QPushButton>(*dialog, QStringLiteral("saveButton"))->isEnabled());
    QVERIFY(test::child<QLabel>(*dialog, QStringLiteral("readOnlyNote"))->isVisible());
    dialog->reject();

    // The session may believe the user is an administrator when the stored row says otherwise:
    // the store decides, and the dialog shows its refusal.
    f.session().signIn(kBoss, QStringLiteral("admin"), QStringLiteral("Boss"));
    dialog = new ComplianceSettingsDialog(f.container, &parent);
    dialog->open();
    QTRY_VERIFY(dialog->edited().has_value());
    test::child<QCheckBox>(*dialog, QStringLiteral("killSwitch"))->click();
    clickButton(*dialog, QStringLiteral("saveButton"));
    QTRY_VERIFY(dialog->messageBar().lastText().startsWith(QStringLiteral("Error: ")));
    QCOMPARE(dialog->messageBar().tone(), MessageBar::Tone::Error);
    QVERIFY(dialog->isVisible());
    QVERIFY(!test::awaitOnUiThread(ComplianceSettingsStore(f.temp.db()).complianceConfig()).killSwitch);
}

// Cancelling after flipping the switch stores nothing and writes no compliance_config audit line.
void TestClientsScreens::complianceCancelStoresNothing()
{
    Fixture f;
    QWidget parent;
    parent.show();
    auto* dialog = new ComplianceSettingsDialog(f.container, &parent);
    dialog->open();
    QTRY_VERIFY(dialog->edited().has_value());
    test::child<QCheckBox>(*dialog, QStringLiteral("killSwitch"))->click();
    clickButton(*dialog, QStringLiteral("cancelButton"));
    test::drainDatabase(f.temp.db());
    QCOMPARE(test::awaitOnUiThread(ComplianceSettingsStore(f.temp.db()).complianceConfig()), ComplianceConfig{});
    QVERIFY(!f.audit().join(u'\n').contains(QStringLiteral("compliance_config")));
}

// For the fixture's super administrator, the accounts workspace header's compliance button is
// enabled and opens the settings dialog over the workspace.
void TestClientsScreens::theWorkspaceHeaderOpensComplianceSettings()
{
    Fixture f;
    AccountsScreen workspace(f.container);
    workspace.resize(1200, 800);
    workspace.show();
    auto* compliance = test::child<QPushButton>(workspace, QStringLiteral("compliance"));
    QVERIFY(compliance->isEnabled());
    compliance->click();
    auto* dialog = test::shownChild<ComplianceSettingsDialog>(workspace);
    QVERIFY(dialog);
    dialog->reject();
}

// QTEST_MAIN builds a full QApplication, since the tests show widgets.
QTEST_MAIN(TestClientsScreens)
#include "tst_clients_screens.moc"
