/*
 * Renders the clients screen and its dialogs into gallery screenshots. Each case builds a fresh
 * Fixture: a temporary database, provider overrides for database, session, file dialogs and screen
 * links, and a signed-in user with a chosen role. shootScreen shows ClientsScreen until it leaves
 * the loading state, drains pending database work and saves the shot. shootDialog opens a dialog
 * over a shown host, drains and settles layouts, lets an optional step type or click into it, then
 * saves the shot and rejects the dialog. The slots cover empty, seeded, admin, error,
 * refused-input, oversized and read-only states.
 */
#include "app/screen_link_wiring.h"
#include "app/theme_installer.h"
#include "core/state/state.h"
#include "features/clients/assign_managers_dialog.h"
#include "features/clients/client_form_dialog.h"
#include "features/clients/clients_screen.h"
#include "features/clients/column_map_dialog.h"
#include "features/clients/compliance_settings_dialog.h"
#include "features/clients/field_config_dialog.h"
#include "features/common/app_database_provider.h"
#include "features/common/busy_button.h"
#include "features/common/file_dialogs.h"
#include "features/common/load_state_view.h"
#include "features/common/screen_links.h"
#include "support/collections_rows.h"
#include "support/temp_database.h"
#include "support/ui/file_dialogs_stand_in.h"
#include "support/ui/gallery.h"
#include "support/ui/test_session.h"
#include "support/ui/user_input.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "tables/clients_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

using namespace virav;

namespace {

// Used both as a client name and as a supervisor's display name, so several shots show how an
// overlong name is laid out.
const QString kLongName =
    QStringLiteral("Pacific Consolidated Consumer Finance and Savings Bank of the Southern Islands Corporation");

// Members are built in declaration order, so temp and files exist before container, whose
// overrides take the address of temp.db() and share ownership of files.
struct Fixture {
    test::TempDatabase temp;
    std::shared_ptr<test::FileDialogsStandIn> files = std::make_shared<test::FileDialogsStandIn>();
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()),
         sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); }),
         fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(files)),
         screenLinksProvider.overrideWithValue(ScreenLinkWiring::links())}};

    // The same role goes into the stored user row and into the session, so the two agree;
    // super_admin is used unless a test asks for another role.
    explicit Fixture(const QString& role = QStringLiteral("super_admin"))
    {
        refreshOnDatabaseChanges(container, temp.db());
        test::insertRow(temp, test::userRow(QStringLiteral("boss"), QStringLiteral("Boss"), role));
        // The downcast holds because the session override above makes every session a TestSession.
        static_cast<test::TestSession&>(container.notifier(sessionProvider))
            .signIn(QStringLiteral("boss"), role, QStringLiteral("Boss"));
    }

    // Gives each client the uuid "uuid-" plus its name; optional fields left as nullopt keep
    // whatever the companion's insert sets, and the new row id is returned.
    qint64 addClient(const QString& name, std::optional<QString> code = std::nullopt, bool active = true,
                     std::optional<qint64> target = std::nullopt, std::optional<QString> notes = std::nullopt)
    {
        auto row = ClientsCompanion::insert(QStringLiteral("uuid-") + name, name);
        row.isActive = active;
        if (code)
            row.code = *code;
        if (target)
            row.targetLeads = *target;
        if (notes)
            row.notes = *notes;
        return test::insertRow(temp, row);
    }

    // Adds one account under the client with raw as its stored JSON row; only the raw data and
    // client differ between calls.
    void addAccount(qint64 clientId, const QString& raw)
    {
        auto row = test::accountRow(QStringLiteral("Someone"));
        row.clientId = clientId;
        row.rawData = raw;
        test::insertRow(temp, row);
    }

    // Inserts four clients in this order, so on a fresh database Alpha Bank and the long-named
    // client are the rows clientDialogs reads back as ids 1 and 2; only Alpha Bank gets accounts.
    void seed()
    {
        const qint64 bank = addClient(QStringLiteral("Alpha Bank"), QStringLiteral("ALB"), true, 10000,
                                      QStringLiteral("Credit cards, 90+ DPD"));
        addClient(kLongName, QStringLiteral("PACIFIC-CONSUMER-FINANCE"), true, 250000,
                  QStringLiteral("Endorsed monthly; skip-trace before the second call, and never call the office "
                                 "numbers after six in the evening"));
        addClient(QStringLiteral("Metro Card"));
        addClient(QStringLiteral("Dormant Loans"), QStringLiteral("DL"), false);
        // Three accounts share the same keys; the first has an empty Branch (each == 0 gives
        // QString()), the other two read "Makati".
        for (int each = 0; each < 3; ++each)
            addAccount(bank, QStringLiteral(R"({"Customer Name":"A","OS":"100","DPD":"30","Branch":"%1","Promo":""})")
                                 .arg(each == 0 ? QString() : QStringLiteral("Makati")));
    }
};

void shootScreen(Fixture& f, const QString& name, QSize size = {1280, 800})
{
    ClientsScreen screen(f.container);
    screen.resize(size);
    screen.show();
    // Waits up to ten seconds for either content or the error view, since both end the Loading
    // state.
    QVERIFY(QTest::qWaitFor([&] { return screen.states().showing() != LoadStateView::Showing::Loading; }, 10000));
    // Lets any database work still queued by the load finish before the capture.
    test::drainDatabase(f.temp.db());
    QVERIFY(test::saveGalleryShot(screen, name, size));
}

template <class Dialog>
void shootDialog(Fixture& f, const QString& name, const std::function<Dialog*(QWidget&)>& make,
                 const std::function<void(Dialog&)>& prepare = {})
{
    // The host is shown first so the dialog opens over a visible 1280 by 800 window.
    QWidget host;
    host.resize(1280, 800);
    host.show();
    Dialog* dialog = make(host);
    // open() returns at once as a window-modal dialog, so the test keeps running and can take the
    // shot.
    dialog->open();
    test::drainDatabase(f.temp.db());
    test::settleLayouts();
    // Runs after layouts settle, so typing and clicks act on a laid-out dialog and the shot shows
    // their result.
    if (prepare)
        prepare(*dialog);
    QVERIFY(test::saveGalleryShot(*dialog, name, dialog->sizeHint()));
    // The dialog is a child of host and goes away with it when this function returns.
    dialog->reject();
}

}  // namespace

class TestGalleryClients : public QObject {
    Q_OBJECT

private slots:
    // Applied once, so every shot in this test uses the light theme.
    void initTestCase() { ThemeInstaller::apply(*qApp, AppTheme::light()); }
    void clientsScreenStates();
    void clientDialogs();
    void clientDialogsWithTheLongestName();
    void complianceDialog();
};

void TestGalleryClients::clientsScreenStates()
{
    {
        Fixture f;
        shootScreen(f, QStringLiteral("clients_empty"));
    }
    {
        Fixture f;
        f.seed();
        shootScreen(f, QStringLiteral("clients_loaded"));
        // Same seeded data at the smallest size the gallery covers.
        shootScreen(f, QStringLiteral("clients_loaded_smallest"), {960, 600});
    }
    {
        Fixture f(QStringLiteral("admin"));
        f.seed();
        shootScreen(f, QStringLiteral("clients_admin"));
    }
    {
        Fixture f;
        // Renamed, not dropped: the change tracker of the connection turns a DROP TABLE into nothing.
        f.temp.run([](SqlConnection& c) { c.execute(QStringLiteral("ALTER TABLE clients RENAME TO gone")); });
        // With the clients table renamed, the screen's load fails and the shot records the error
        // state.
        shootScreen(f, QStringLiteral("clients_error"));
    }
}

void TestGalleryClients::clientDialogs()
{
    Fixture f;
    f.seed();
    // Ids 1 and 2 are the first two clients seed inserts: Alpha Bank, which has accounts, and the
    // long-named one, which has none.
    const Client bank = *test::rowById<Client>(f.temp, 1);
    const Client longName = *test::rowById<Client>(f.temp, 2);
    shootDialog<ClientFormDialog>(f, QStringLiteral("client_form_new"), [&](QWidget& host) {
        return new ClientFormDialog(f.container, std::nullopt, &host);
    });
    shootDialog<ClientFormDialog>(
        f, QStringLiteral("client_form_bad_target"),
        [&](QWidget& host) { return new ClientFormDialog(f.container, longName, &host); },
        [](ClientFormDialog& dialog) {
            auto* target = test::child<QLineEdit>(dialog, QStringLiteral("clientTargetField"));
            // A target that does not read as a number, then Save, so the shot shows the refusal.
            target->setText(QStringLiteral("ten thousand"));
            QTest::mouseClick(test::child<QWidget>(dialog, QStringLiteral("saveButton")), Qt::LeftButton);
        });
    shootDialog<ClientFormDialog>(
        f, QStringLiteral("client_form_blank_name"),
        [&](QWidget& host) { return new ClientFormDialog(f.container, std::nullopt, &host); },
        [](ClientFormDialog& dialog) {
            QTest::mouseClick(test::child<QWidget>(dialog, QStringLiteral("saveButton")), Qt::LeftButton);
        });
    // Users added after seeding, so the assign dialog lists one manager and a supervisor whose
    // name is the long one.
    test::insertRow(f.temp,
                    test::userRow(QStringLiteral("m1"), QStringLiteral("Maria Manager"), QStringLiteral("manager")));
    test::insertRow(f.temp, test::userRow(QStringLiteral("s1"), kLongName, QStringLiteral("supervisor")));
    shootDialog<AssignManagersDialog>(f, QStringLiteral("assign_managers"), [&](QWidget& host) {
        return new AssignManagersDialog(f.container, bank, &host);
    });
    shootDialog<ColumnMapDialog>(f, QStringLiteral("column_map_existing"),
                                 [&](QWidget& host) { return new ColumnMapDialog(f.container, bank, &host); });
    // The long-named client has no accounts, so the column map has no headers to offer.
    shootDialog<ColumnMapDialog>(f, QStringLiteral("column_map_no_headers"),
                                 [&](QWidget& host) { return new ColumnMapDialog(f.container, longName, &host); });
    shootDialog<FieldConfigDialog>(f, QStringLiteral("field_config"),
                                   [&](QWidget& host) { return new FieldConfigDialog(f.container, bank, &host); });
    shootDialog<FieldConfigDialog>(f, QStringLiteral("field_config_empty"),
                                   [&](QWidget& host) { return new FieldConfigDialog(f.container, longName, &host); });
}

void TestGalleryClients::clientDialogsWithTheLongestName()
{
    Fixture f;
    QString name;
    // Appends "Consolidated0 ", "Consolidated1 " and so on (14 characters each) until at least
    // 120: after eight words it is 112, the ninth makes 126, and left(120) cuts inside that word.
    for (int word = 0; name.size() < 120; ++word)
        name += QStringLiteral("Consolidated%1 ").arg(word);
    const qint64 id = f.addClient(name.left(120));
    // Three base keys plus thirty extra columns, so the column and field dialogs get a long list.
    QString raw = QStringLiteral(R"({"Customer Name":"A","OS":"100","DPD":"30")");
    for (int column = 0; column < 30; ++column)
        raw += QStringLiteral(R"(,"Extra column %1":"x")").arg(column);
    f.addAccount(id, raw + QLatin1Char('}'));
    // Twenty managers, so the assign list needs more room than a few rows.
    for (int each = 0; each < 20; ++each)
        test::insertRow(f.temp, test::userRow(QStringLiteral("m%1").arg(each), QStringLiteral("Manager %1").arg(each),
                                              QStringLiteral("manager")));
    // Read back by the id addClient returned rather than a fixed number.
    const Client client = *test::rowById<Client>(f.temp, id);
    shootDialog<ColumnMapDialog>(f, QStringLiteral("column_map_longest_name"),
                                 [&](QWidget& host) { return new ColumnMapDialog(f.container, client, &host); });
    shootDialog<FieldConfigDialog>(f, QStringLiteral("field_config_longest_name"),
                                   [&](QWidget& host) { return new FieldConfigDialog(f.container, client, &host); });
    shootDialog<AssignManagersDialog>(f, QStringLiteral("assign_managers_longest_name"), [&](QWidget& host) {
        return new AssignManagersDialog(f.container, client, &host);
    });
}

void TestGalleryClients::complianceDialog()
{
    {
        Fixture f;
        shootDialog<ComplianceSettingsDialog>(f, QStringLiteral("compliance_settings"), [&](QWidget& host) {
            return new ComplianceSettingsDialog(f.container, &host);
        });
        shootDialog<ComplianceSettingsDialog>(
            f, QStringLiteral("compliance_settings_kill_switch"),
            [&](QWidget& host) { return new ComplianceSettingsDialog(f.container, &host); },
            [](ComplianceSettingsDialog& dialog) {
                // The kill switch is ticked before the shot so its effect on the dialog is
                // captured.
                test::child<QCheckBox>(dialog, QStringLiteral("killSwitch"))->click();
            });
        // A number that does not read is refused under its own field, which has the focus.
        shootDialog<ComplianceSettingsDialog>(
            f, QStringLiteral("compliance_settings_override_refused"),
            [&](QWidget& host) { return new ComplianceSettingsDialog(f.container, &host); },
            [](ComplianceSettingsDialog& dialog) {
                // Waits until the dialog has loaded its settings before typing into the override
                // field.
                QTRY_VERIFY(dialog.edited().has_value());
                test::retype(*test::child<QLineEdit>(dialog, QStringLiteral("pastDueOverride")), QStringLiteral("1x"));
                QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton);
            });
    }
    {
        // An agent signs in here, giving the read-only form of the dialog.
        Fixture f(QStringLiteral("agent"));
        shootDialog<ComplianceSettingsDialog>(f, QStringLiteral("compliance_settings_read_only"), [&](QWidget& host) {
            return new ComplianceSettingsDialog(f.container, &host);
        });
    }
}

QTEST_MAIN(TestGalleryClients)
#include "tst_gallery_clients.moc"
