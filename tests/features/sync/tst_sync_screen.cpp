/*
 * Drives SyncScreen end to end under Qt Test. Each slot builds a Fixture that injects a temporary
 * database and an in-memory secure store into a provider container, then opens the screen, types
 * into its fields, presses its buttons, and checks labels, stored state and theme tones. Hub
 * actions go to a SyncHubProcess, whose faults, holds and clock offset produce failures, markup,
 * skew and busy states. Fixture::press is the shared step: click, wait until syncPageProvider is
 * idle with a message, drain the database so the sync-state row is read again, then return the
 * message line. Fixture::open must run before any lookup helper, because those helpers search the
 * children of screen.
 */
#include "core/platform/uuid.h"
#include "core/providers/secure_store_provider.h"
#include "core/state/state.h"
#include "core/sync/sync_service.h"
#include "core/theme/app_theme.h"
#include "data/repositories/sync_secrets.h"
#include "data/repositories/sync_state_row.h"
#include "features/common/app_database_provider.h"
#include "features/common/load_state_view.h"
#include "features/sync/sync_page_controller.h"
#include "features/sync/sync_providers.h"
#include "features/sync/sync_screen.h"
#include "support/collections_rows.h"
#include "support/memory_secure_store.h"
#include "support/sync_hub_process.h"
#include "support/temp_database.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "tables/collection_accounts_table.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace virav;

namespace {

// Upper bound for waits that depend on the hub process or a page action. It is longer than the
// 5000 ms used for purely local loads.
constexpr int kNetworkWaitMs = 30000;

// The members are declared in the order they are built. The database and store come first because
// the container's overrides take their addresses, and screen is last, so it is destroyed before
// the container it reads from.
struct Fixture {
    test::TempDatabase temp;
    test::MemorySecureStore secrets;
    // Every provider the screen reads resolves its database and secure store to this fixture's
    // temp and secrets.
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()), secureStoreProvider.overrideWithValue(&secrets)}};
    std::unique_ptr<SyncScreen> screen;

    // This is called before any screen exists, so rows written directly through temp reach an open
    // screen without reopening it; laterRefreshesKeepTheTypedAddress relies on that.
    Fixture() { refreshOnDatabaseChanges(container, temp.db()); }

    SyncScreen& open()
    {
        // Assigning a new page destroys any earlier one on the same container, which is how
        // aSyncOutlivesItsPage opens a second page.
        screen = std::make_unique<SyncScreen>(container);
        screen->resize(1000, 900);
        screen->show();
        // Each test starts from a loaded sync state, not a loading or error view. If syncLoadState
        // does not show Content within 5000 ms, the test fails here.
        if (!QTest::qWaitFor([&] { return loadState().showing() == LoadStateView::Showing::Content; }, 5000))
            QTest::qFail("the sync state never arrived", __FILE__, __LINE__);
        return *screen;
    }

    // All lookups go by object name under the current screen, so these names must match the ones
    // SyncScreen gives its widgets.
    LoadStateView& loadState() { return *test::child<LoadStateView>(*screen, QStringLiteral("syncLoadState")); }
    QLabel* label(const char* name) { return test::child<QLabel>(*screen, QString::fromLatin1(name)); }
    QLineEdit* field(const char* name) { return test::child<QLineEdit>(*screen, QString::fromLatin1(name)); }
    QPushButton* button(const char* name) { return test::child<QPushButton>(*screen, QString::fromLatin1(name)); }
    QString text(const char* name) { return label(name)->text(); }

    void type(const char* name, const QString& value)
    {
        QLineEdit* edit = field(name);
        // Clearing first makes the typed text replace the field's text rather than append to it.
        // Typing an empty QString therefore leaves the field empty, which is how the token is
        // erased below.
        edit->clear();
        QTest::keyClicks(edit, value);
    }

    // Presses the button and waits until the page is idle again with a message.
    QString press(const char* name)
    {
        QTest::mouseClick(button(name), Qt::LeftButton);
        const auto& page = container.read(syncPageProvider);
        // Both conditions are needed. A press only counts as finished once busy has cleared and a
        // message is present.
        if (!QTest::qWaitFor([&] { return !page.busy && page.message; }, kNetworkWaitMs))
            QTest::qFail("the action never ended", __FILE__, __LINE__);
        // Without this, the lastSync and pullCursor labels checked right after a press could still
        // show the row from before the action.
        test::drainDatabase(temp.db());  // the sync-state row is read again and shown
        return text("messageLine");
    }

    // The colour the theme gives the line's tone.
    bool lineIn(const char* name, quint32 color)
    {
        // Labels carry a tone name, not a colour. The loop maps that name back to a TextTone by
        // trying each value from Ink to OnDarkMuted, then compares the light theme's colour for
        // it. An unset or unknown name gives false.
        const QString tone = label(name)->property(AppTheme::kTextToneProperty).toString();
        for (int each = int(TextTone::Ink); each <= int(TextTone::OnDarkMuted); ++each) {
            if (AppTheme::textToneName(TextTone(each)) == tone)
                return AppTheme::light().toneColor(TextTone(each)) == color;
        }
        return false;
    }

    SyncStateData state()
    {
        // This reads the sync_state row straight from the database, so checks compare the screen
        // with what was stored, not with the page's own state.
        return temp.run([](SqlConnection& c) { return SyncStateRow::read(c); });
    }
};

// lineIn also uses AppTheme::light, so the colours compared here come from the same theme.
const AppTheme kTheme = AppTheme::light();
// These are the exact encryptionLine texts for "no passphrase stored" and "a passphrase stored".
const QString kUnencrypted = QStringLiteral("NOT encrypted — records are stored on the server as readable text.");
const QString kEncrypted = QStringLiteral("Records are encrypted before upload (AES-256).");

}  // namespace

// QTEST_MAIN runs each private slot as a separate case, and each case builds its own Fixture,
// database and hub.
class TestSyncScreen : public QObject {
    Q_OBJECT

private slots:
    void firstVisitOnANewDatabase();
    void openingShowsWhatIsStored();
    void saveStoresTheFieldsAndTheLineFollowsThePassphrase();
    void testConnectionSaysWhatItFound();
    void syncNowShowsTheOutcomeAndWhereItLeftThings();
    void aFailedSyncShowsTheWholeTextAndTheLastError();
    void markupFromTheHubIsShownAsWritten();
    void aClockFarFromTheHubsIsShownInAmber();
    void buttonsWaitWhileAnActionRuns();
    void laterRefreshesKeepTheTypedAddress();
    void aSyncOutlivesItsPage();
};

void TestSyncScreen::firstVisitOnANewDatabase()
{
    Fixture f;
    SyncScreen& screen = f.open();
    QCOMPARE(screen.objectName(), QStringLiteral("SyncScreen"));
    QCOMPARE(f.text("title"), QStringLiteral("LAN Sync"));
    // A new database already holds a generated device id: "pc-" plus eight characters, 11 in all,
    // and the label shows the stored value.
    QVERIFY(f.text("deviceId").startsWith(QStringLiteral("pc-")));
    QCOMPARE(f.text("deviceId").size(), 11);
    QCOMPARE(f.text("deviceId"), f.state().deviceId);
    QCOMPARE(f.field("hubAddressField")->text(), QString());
    QCOMPARE(f.field("accessTokenField")->echoMode(), QLineEdit::Password);
    QCOMPARE(f.field("passphraseField")->echoMode(), QLineEdit::Password);
    QCOMPARE(f.field("accessTokenField")->placeholderText(), QStringLiteral("Paste the token from the hub"));
    QCOMPARE(f.field("passphraseField")->placeholderText(), QStringLiteral("Same passphrase on every PC"));
    QCOMPARE(f.text("lastSync"), QStringLiteral("Never"));
    QCOMPARE(f.text("pullCursor"), QStringLiteral("0"));
    // isVisibleTo(&screen) checks visibility relative to the screen, so the result does not depend
    // on the window being mapped.
    QVERIFY(!f.label("lastError")->isVisibleTo(&screen));
    QVERIFY(!f.label("messageLine")->isVisibleTo(&screen));
    QCOMPARE(f.text("encryptionLine"), kUnencrypted);
    QVERIFY(f.lineIn("encryptionLine", kTheme.danger));
    for (const char* name : {"saveButton", "testConnectionButton", "syncNowButton"})
        QVERIFY(f.button(name)->isEnabled());
}

void TestSyncScreen::openingShowsWhatIsStored()
{
    Fixture f;
    // Secrets and the row are written before open, so the first load already sees them.
    f.secrets.setEntry(SyncSecrets::kTokenEntry, QStringLiteral("tok-1"));
    f.secrets.setEntry(SyncSecrets::kPassphraseEntry, QStringLiteral("office"));
    f.temp.run([](SqlConnection& c) {
        c.execute(
            QStringLiteral("INSERT INTO sync_state (device_id, server_url, last_pulled_seq, last_sync_at, "
                           "last_error) VALUES ('pc-1234abcd', 'http://10.0.0.5:8765', 42, 1710000000, 'HTTP 500: "
                           "disk full')"));
    });
    f.open();
    // The fields fill in after the content view appears, so wait for the token before comparing
    // them.
    QVERIFY(QTest::qWaitFor([&] { return !f.field("accessTokenField")->text().isEmpty(); }, 5000));
    QCOMPARE(f.field("hubAddressField")->text(), QStringLiteral("http://10.0.0.5:8765"));
    QCOMPARE(f.field("accessTokenField")->text(), QStringLiteral("tok-1"));
    QCOMPARE(f.field("passphraseField")->text(), QStringLiteral("office"));
    QCOMPARE(f.text("deviceId"), QStringLiteral("pc-1234abcd"));
    // The expected text is built in local time with the same format, so the check holds in any
    // time zone.
    QCOMPARE(f.text("lastSync"),
             QDateTime::fromSecsSinceEpoch(1710000000).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    QCOMPARE(f.text("pullCursor"), QStringLiteral("42"));
    QVERIFY(f.label("lastError")->isVisibleTo(f.screen.get()));
    QCOMPARE(f.text("lastError"), QStringLiteral("HTTP 500: disk full"));
    QVERIFY(f.lineIn("lastError", kTheme.danger));
    QCOMPARE(f.text("encryptionLine"), kEncrypted);
    QVERIFY(f.lineIn("encryptionLine", kTheme.success));
}

void TestSyncScreen::saveStoresTheFieldsAndTheLineFollowsThePassphrase()
{
    Fixture f;
    f.secrets.setEntry(SyncSecrets::kTokenEntry, QStringLiteral("old token"));
    f.open();
    QVERIFY(QTest::qWaitFor([&] { return !f.field("accessTokenField")->text().isEmpty(); }, 5000));
    f.type("hubAddressField", QStringLiteral("  http://127.0.0.1:1/ "));
    f.type("accessTokenField", QString());
    f.type("passphraseField", QStringLiteral(" office pass "));
    // The encryption line follows the stored passphrase, so it stays unencrypted until Save stores
    // one.
    QCOMPARE(f.text("encryptionLine"), kUnencrypted);  // what is stored counts, not what is typed
    QCOMPARE(f.press("saveButton"), QStringLiteral("Settings saved."));
    QVERIFY(f.lineIn("messageLine", kTheme.success));
    QCOMPARE(f.state().serverUrl, QStringLiteral("http://127.0.0.1:1/"));
    QVERIFY(!f.secrets.entry(SyncSecrets::kTokenEntry));
    QCOMPARE(f.secrets.entry(SyncSecrets::kPassphraseEntry), std::optional<QString>(QStringLiteral("office pass")));
    QCOMPARE(f.text("encryptionLine"), kEncrypted);
    QVERIFY(f.lineIn("encryptionLine", kTheme.success));

    f.type("passphraseField", QStringLiteral("   "));  // blanks count as none
    // Test connection saves the fields first: the blank passphrase is removed even though port 1
    // cannot be reached.
    QCOMPARE(f.press("testConnectionButton"), QStringLiteral("Cannot reach the hub. Check the address, and that this "
                                                             "PC is on the office LAN."));
    QVERIFY(!f.secrets.entry(SyncSecrets::kPassphraseEntry));
    QCOMPARE(f.text("encryptionLine"), kUnencrypted);
    QVERIFY(f.lineIn("encryptionLine", kTheme.danger));
}

void TestSyncScreen::testConnectionSaysWhatItFound()
{
    test::SyncHubProcess hub;
    Fixture f;
    f.open();
    // With no address saved, the press reports that before contacting anything, in the danger
    // tone.
    QCOMPARE(f.press("testConnectionButton"), QStringLiteral("No server address saved yet."));
    QVERIFY(f.lineIn("messageLine", kTheme.danger));

    f.type("hubAddressField", hub.url());
    QCOMPARE(f.press("testConnectionButton"), QStringLiteral("Connected to the hub."));
    QVERIFY(f.lineIn("messageLine", kTheme.success));
    QCOMPARE(f.text("lastSync"), QStringLiteral("Never"));  // a test synchronises nothing
    // A connection test must not push. The hub saw no request to /sync/push.
    QCOMPARE(hub.requestsTo("/sync/push").size(), size_t(0));
}

void TestSyncScreen::syncNowShowsTheOutcomeAndWhereItLeftThings()
{
    test::SyncHubProcess hub;
    Fixture f;
    // Two local accounts and an empty hub give "pushed 2, pulled 0" below.
    test::insertRow(f.temp, CollectionAccountsCompanion::insert(platform::newUuid(), QStringLiteral("Ana Reyes")));
    test::insertRow(f.temp, CollectionAccountsCompanion::insert(platform::newUuid(), QStringLiteral("Ben Cruz")));
    f.open();
    f.type("hubAddressField", hub.url());
    QCOMPARE(f.press("syncNowButton"), QStringLiteral("Synced — pushed 2, pulled 0."));
    QVERIFY(f.lineIn("messageLine", kTheme.success));
    QVERIFY(f.text("lastSync") != QStringLiteral("Never"));
    QCOMPARE(f.text("lastSync"), f.state().lastSyncAt->toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    QCOMPARE(f.text("pullCursor"), QString::number(f.state().lastPulledSeq));

    // Rows from elsewhere that this PC cannot take are counted as skipped and named, in amber.
    const QByteArray forged =
        R"({"device_id":"other","changes":{"collection_accounts":[{"uuid":"0a0a0a0a-0000-4000-8000-000000000001",)"
        R"("customer_name":"Ok","updated_at":1700000005},{"uuid":"0a0a0a0a-0000-4000-8000-000000000002",)"
        R"("customer_name":"Bad","outstanding_cents":"lots","updated_at":1700000005}]}})";
    QCOMPARE(hub.send("POST", QStringLiteral("/sync/push"), forged).first, 200);
    QCOMPARE(f.press("syncNowButton"),
             QStringLiteral("Synced — pushed 0, pulled 1, skipped 1.\nNot taken: collection_accounts \"Bad\": its "
                            "outstanding_cents is not a value this PC can store there."));
    QVERIFY(f.lineIn("messageLine", kTheme.warning));
    QCOMPARE(f.text("pullCursor"), QString::number(f.state().lastPulledSeq));
    // The pull cursor moved past the hub's sequence, and the label shows the stored value.
    QVERIFY(f.state().lastPulledSeq > 0);
}

void TestSyncScreen::aFailedSyncShowsTheWholeTextAndTheLastError()
{
    test::SyncHubProcess hub;
    // 191 characters plus the 10-character "HTTP 500: " prefix makes 201. The message line keeps
    // all of them, while lastError shows only the first 200.
    const QString body(191, QLatin1Char('e'));
    hub.setFault({{"path", "/sync/pull"}, {"status", 500}, {"body", body.toStdString()}});
    Fixture f;
    f.open();
    f.type("hubAddressField", hub.url());
    const QString failure = QStringLiteral("HTTP 500: ") + body;  // 201 characters
    // The message line says it in the words of "Test connection"; the last error keeps the detail.
    QCOMPARE(f.press("syncNowButton"), QStringLiteral("Sync failed: ") + SyncService::kEndpointFailed + failure);
    QVERIFY(f.lineIn("messageLine", kTheme.danger));
    QVERIFY(f.label("lastError")->isVisibleTo(f.screen.get()));
    QCOMPARE(f.text("lastError"), failure.left(200));
    QCOMPARE(f.text("lastSync"), QStringLiteral("Never"));

    hub.clearFaults();
    // Once the fault is cleared, a successful sync hides lastError, so success clears the stored
    // error.
    QCOMPARE(f.press("syncNowButton"), QStringLiteral("Synced — pushed 0, pulled 0."));
    QVERIFY(!f.label("lastError")->isVisibleTo(f.screen.get()));
}

void TestSyncScreen::markupFromTheHubIsShownAsWritten()
{
    test::SyncHubProcess hub;
    // The body is HTML shaped like a success line. Both labels use PlainText, so it shows
    // literally and cannot restyle or fake the outcome.
    const QString page = QStringLiteral(R"(</p><p style="color:#2E7D5B">Synced — pushed 9, pulled 9.</p>)");
    hub.setFault(
        {{"path", "/sync/pull"}, {"status", 502}, {"content_type", "text/html"}, {"body", page.toStdString()}});
    Fixture f;
    f.open();
    f.type("hubAddressField", hub.url());
    QCOMPARE(f.press("syncNowButton"),
             QStringLiteral("Sync failed: ") + SyncService::kEndpointFailed + QStringLiteral("HTTP 502: ") + page);
    QVERIFY(f.lineIn("messageLine", kTheme.danger));
    for (const char* name : {"messageLine", "lastError"})
        QCOMPARE(f.label(name)->textFormat(), Qt::PlainText);
}

void TestSyncScreen::aClockFarFromTheHubsIsShownInAmber()
{
    // The hub runs with a clock offset of -900. Only the message prefix and the warning tone are
    // checked, since the reported difference varies.
    test::SyncHubProcess hub({.extraArguments = {QStringLiteral("--clock-offset"), QStringLiteral("-900")}});
    Fixture f;
    f.open();
    f.type("hubAddressField", hub.url());
    const QString line = f.press("syncNowButton");
    QVERIFY2(line.startsWith(QStringLiteral("Synced — pushed 0, pulled 0. This PC's clock differs from the hub's by ")),
             qPrintable(line));
    QVERIFY(f.lineIn("messageLine", kTheme.warning));
}

void TestSyncScreen::buttonsWaitWhileAnActionRuns()
{
    test::SyncHubProcess hub;
    // "hold" keeps the pull request open until release(), so the busy state can be inspected.
    hub.setFault({{"path", "/sync/pull"}, {"action", "hold"}});
    Fixture f;
    f.open();
    // The window must be active for keyboard focus and key clicks to reach syncNow.
    QApplication::setActiveWindow(f.screen.get());
    QVERIFY(QTest::qWaitForWindowActive(f.screen.get()));
    f.type("hubAddressField", hub.url());
    QPushButton* syncNow = f.button("syncNowButton");
    syncNow->setFocus();
    QTest::keyClick(syncNow, Qt::Key_Space);
    QVERIFY(QTest::qWaitFor([&] { return !hub.requestsTo("/sync/pull").empty(); }, kNetworkWaitMs));
    for (const char* name : {"saveButton", "testConnectionButton"})
        QVERIFY(!f.button(name)->isEnabled());
    // The pressed button keeps the focus and its name, read as working; a second press does nothing.
    QVERIFY(syncNow->hasFocus());
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(syncNow);
    QCOMPARE(reading->text(QAccessible::Name), QStringLiteral("Sync now"));
    QCOMPARE(reading->text(QAccessible::Description), QStringLiteral("Working"));
    // This second press happens while busy. The final count of one pull request shows it started
    // nothing.
    QTest::keyClick(syncNow, Qt::Key_Space);
    QVERIFY(test::child<QWidget>(*f.screen, QStringLiteral("syncNowSpinner"))->isVisible());
    QVERIFY(!f.label("messageLine")->isVisibleTo(f.screen.get()));

    hub.release();
    const auto& page = f.container.read(syncPageProvider);
    QVERIFY(QTest::qWaitFor([&] { return !page.busy && page.message; }, kNetworkWaitMs));
    for (const char* name : {"saveButton", "testConnectionButton", "syncNowButton"})
        QVERIFY(f.button(name)->isEnabled());
    QVERIFY(syncNow->hasFocus());
    // Once idle, the "Working" description is gone.
    QCOMPARE(reading->text(QAccessible::Description), QString());
    QVERIFY(!test::child<QWidget>(*f.screen, QStringLiteral("syncNowSpinner"))->isVisible());
    QCOMPARE(f.text("messageLine"), QStringLiteral("Synced — pushed 0, pulled 0."));
    // The outcome is read as an alert, by its text.
    QAccessibleInterface* outcome = QAccessible::queryAccessibleInterface(f.label("messageLine"));
    QCOMPARE(outcome->role(), QAccessible::AlertMessage);
    QCOMPARE(outcome->text(QAccessible::Name), QStringLiteral("Synced — pushed 0, pulled 0."));
    // Exactly one pull reached the hub despite the two presses.
    QCOMPARE(hub.requestsTo("/sync/pull").size(), size_t(1));
}

void TestSyncScreen::laterRefreshesKeepTheTypedAddress()
{
    Fixture f;
    f.temp.run([](SqlConnection& c) {
        c.execute(
            QStringLiteral("INSERT INTO sync_state (device_id, server_url) VALUES ('pc-1234abcd', 'http://a:1')"));
    });
    f.open();
    QCOMPARE(f.field("hubAddressField")->text(), QStringLiteral("http://a:1"));
    f.type("hubAddressField", QStringLiteral("http://b:2"));
    // A direct write triggers a refresh. It updates pullCursor but must leave the address the user
    // typed in place.
    f.temp.run([](SqlConnection& c) { c.execute(QStringLiteral("UPDATE sync_state SET last_pulled_seq = 9")); });
    QVERIFY(QTest::qWaitFor([&] { return f.text("pullCursor") == QStringLiteral("9"); }, 5000));
    QCOMPARE(f.field("hubAddressField")->text(), QStringLiteral("http://b:2"));
}

void TestSyncScreen::aSyncOutlivesItsPage()
{
    test::SyncHubProcess hub;
    hub.setFault({{"path", "/sync/pull"}, {"action", "hold"}});
    Fixture f;
    test::insertRow(f.temp, CollectionAccountsCompanion::insert(platform::newUuid(), QStringLiteral("Ana Reyes")));
    f.open();
    f.type("hubAddressField", hub.url());
    QTest::mouseClick(f.button("syncNowButton"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !hub.requestsTo("/sync/pull").empty(); }, kNetworkWaitMs));
    // The pull is still held when the page is destroyed. The action lives in the container's
    // syncPageProvider, so it still finishes and writes lastSyncAt.
    f.screen.reset();  // the user leaves the page
    hub.release();
    const auto& page = f.container.read(syncPageProvider);
    QVERIFY(QTest::qWaitFor([&] { return !page.busy; }, kNetworkWaitMs));
    QVERIFY(f.state().lastSyncAt);
    QCOMPARE(page.message, (SyncMessage{QStringLiteral("Synced — pushed 1, pulled 0."), SyncMessage::Tone::Success}));

    // A page opened afterwards starts without the old message.
    f.open();
    QVERIFY(!f.label("messageLine")->isVisibleTo(f.screen.get()));
    QVERIFY(f.text("lastSync") != QStringLiteral("Never"));
}

// QTEST_MAIN creates the QApplication the widgets need. The moc include is required because a
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestSyncScreen)
#include "tst_sync_screen.moc"
