/*
 * Drives the whole application through the keyboard and through window sizes, against a temporary
 * database and an in-memory secure store. Fixture builds a provider container with both overrides,
 * applies the light theme, seeds the admin, shows the root window at its default size and waits
 * for it to become active. The tests sign in through the session provider, pick sections through
 * the navigation providers and then inspect the widget tree. The helpers grab widget images to see
 * whether focus shows, walk descendants to find clipped or overflowing widgets, and measure table
 * cells with font metrics. Most checks use QTRY_ macros or qWaitFor, because pages fill in from
 * the database after a delay.
 */
#include "app/theme_installer.h"
#include "app/virav_app.h"
#include "core/providers/secure_store_provider.h"
#include "core/state/state.h"
#include "features/auth/login_screen.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/common/app_database_provider.h"
#include "features/common/data_table_view.h"
#include "features/common/elided_label.h"
#include "features/common/navigation_providers.h"
#include "features/common/roles_providers.h"
#include "features/common/session_provider.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/key_figure_card.h"
#include "features/shell/app_shell.h"
#include "features/shell/group_header.h"
#include "features/shell/nav_tile.h"
#include "features/shell/sidebar.h"
#include "features/shell/top_bar.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/crm_rows.h"
#include "support/memory_secure_store.h"
#include "support/temp_database.h"
#include "tables/clients_table.h"
#include "tables/collection_payments_table.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <limits>

using namespace virav;

namespace {

// Runs the layouts that showing and resizing left pending, so sizes are final when measured.
void settleLayouts()
{
    // Flushes only the pending layout requests first. processEvents then handles whatever those
    // layouts posted, such as resize events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

// The seeded admin and every sign-in below share this password.
const QString kPassword = QStringLiteral("abcd1234");

// The application as a user meets it: themed, the root page in its own window, the seeded admin.
struct Fixture {
    test::TempDatabase temp;
    test::MemorySecureStore secrets;  // the sync section reads its token and passphrase
    // Members are built in declaration order, so temp and secrets exist before the container takes
    // their addresses, and the container exists before root is built from it.
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()), secureStoreProvider.overrideWithValue(&secrets)}};
    ViravApp root{container};
    // Set by the constructor. Tests that depend on keyboard focus check it first, because focus
    // only arrives in an active window.
    bool active = false;

    Fixture()
    {
        ThemeInstaller::apply(*qApp, AppTheme::light());
        // The repository is a temporary that is used only to seed and then discarded. The test
        // waits for seeding to finish before the constructor returns.
        test::await(AuthRepository(temp.db(), [] { return std::optional(kPassword); }).ensureSeeded());
        root.resize(ViravApp::kDefaultSize);
        root.show();
        root.activateWindow();
        // Returns false on timeout instead of failing, so each test decides whether it needs an
        // active window.
        active = QTest::qWaitForWindowActive(&root);
    }

    // qobject_cast yields null when the root shows a different page, so login() and shell() also
    // tell which page is up.
    LoginScreen* login() const { return qobject_cast<LoginScreen*>(root.page()); }
    AppShell* shell() const { return qobject_cast<AppShell*>(root.page()); }
    template <class T = QWidget>
    T* find(const char* name) const
    {
        // Searches recursively by object name, but only under the current page, so the result
        // changes when the page switches.
        return root.page()->findChild<T*>(QLatin1String(name));
    }

    // The shell can appear before the role is known, so the wait also requires the role provider
    // to be done loading.
    bool signIn()
    {
        container.notifier(sessionProvider).login(QStringLiteral("admin"), kPassword);
        return QTest::qWaitFor([this] { return shell() && !container.read(currentRoleProvider).isLoading(); });
    }
    bool signOut()
    {
        container.notifier(sessionProvider).logout();
        return QTest::qWaitFor([this] { return login() != nullptr; });
    }
};

// Pending events are processed first, so focus or state changes made just before are painted into
// the grab.
QImage looks(QWidget* widget)
{
    QApplication::processEvents();
    return widget->grab().toImage();
}

// Whether a control looks different with the keyboard focus than without it.
bool focusShows(QWidget* control)
{
    // Clearing focus first gives an unfocused baseline. A control that refuses Tab focus returns
    // false and so counts as showing no focus. Any pixel difference between the two grabs counts
    // as visible focus.
    control->clearFocus();
    const QImage without = looks(control);
    control->setFocus(Qt::TabFocusReason);
    if (!control->hasFocus())
        return false;
    return looks(control) != without;
}

// Walks the ancestors from the widget's parent up to, but not including, root. It answers true
// when an ancestor is a direct child of a scroll area, that is, a viewport. For example, a scroll
// area's content widget has the viewport as its parent, and the viewport's parent is the area, so
// the answer is true.
bool insideScrolledContent(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(w->parentWidget()))
            return true;
    }
    return false;
}

// The shown widgets whose content does not fit the room they were given, or that stick out of their
// parent (scrolled content aside, which may go beyond its viewport).
QStringList clipped(const QWidget& root)
{
    // Every descendant of root is checked, so parentWidget() below is never null.
    QStringList found;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        // An elided label fits any width by design; a field's icons are sized by the field itself.
        if (!widget->isVisibleTo(&root) || qobject_cast<ElidedLabel*>(widget) ||
            qobject_cast<QLineEdit*>(widget->parentWidget()))
            continue;
        const QString name =
            QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
        // A visible horizontal scroll bar is reported on its own, and the size check is skipped
        // for that widget.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget); area && area->horizontalScrollBar()->isVisible()) {
            found << name + QStringLiteral(" scrolls sideways");
            continue;
        }
        // Labels replace the minimum size hint with their own need. A word-wrapped label needs
        // only the height for its current width; the zero width skips the width test. Other labels
        // need their full size hint, and pixmap-only labels need the pixmap's size in
        // device-independent pixels.
        QSize needed = widget->minimumSizeHint();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            needed = label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->sizeHint();
            if (label->text().isEmpty() && !label->pixmap().isNull())
                needed = label->pixmap().deviceIndependentSize().toSize();
        }
        // A zero in either dimension means that dimension is not checked. For example, a label
        // 80x20 whose size hint is 96x20 is reported as "is 80x20, needs 96x20". A widget that is
        // big enough is then checked for lying within its parent's rectangle.
        if ((needed.width() > 0 && widget->width() < needed.width()) ||
            (needed.height() > 0 && widget->height() < needed.height()))
            found << name + QStringLiteral(" is %1x%2, needs %3x%4")
                                .arg(widget->width())
                                .arg(widget->height())
                                .arg(needed.width())
                                .arg(needed.height());
        else if (!insideScrolledContent(widget, &root) && !widget->parentWidget()->rect().contains(widget->geometry()))
            found << name + QStringLiteral(" sticks out of its parent");
    }
    // Each entry names the widget's class and object name, so a failure message says which widget
    // fails.
    return found;
}

// The office's windows: the smallest, the usual and a wide one.
const QSize kSmallestWindow = ViravApp::kMinimumSize;
const QSize kOfficeWindow = ViravApp::kDefaultSize;

// The cells of a table whose text the column cuts, as "text (column n)".
QStringList cutCells(const DataTableView& view)
{
    // The padding is counted on both sides of the text: with a focus-frame margin of 2, margins is
    // 2*(2+1)=6. Column 0 is skipped here because the agent column is checked separately with
    // agentWidthFor.
    const QAbstractItemModel& model = *view.model();
    const int margins = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    QStringList cut;
    for (int column = 1; column < model.columnCount(); ++column) {
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, column);
            QFont font = view.font();
            // Only the weight is taken from a cell's FontRole; everything else comes from the
            // view's font, so bold cells are measured bold.
            if (const QVariant weight = model.data(index, Qt::FontRole); weight.isValid())
                font.setWeight(weight.value<QFont>().weight());
            const QString text = model.data(index).toString();
            // A cell counts as cut when its text plus padding is wider than the column. For
            // example, 90 px of text with 6 px of margins does not fit in a 95 px column.
            if (QFontMetrics(font).horizontalAdvance(text) + margins > view.columnWidth(column))
                cut << QStringLiteral("%1 (column %2)").arg(text).arg(column);
        }
    }
    return cut;
}

// How wide the agent column must be to show the first letters of a name whole, in its semi-bold.
int agentWidthFor(const DataTableView& view, const QString& letters)
{
    // Uses the same padding formula as cutCells, so column 0 and the other columns are held to the
    // same measure.
    QFont font = view.font();
    font.setWeight(QFont::DemiBold);
    return QFontMetrics(font).horizontalAdvance(letters) +
           2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
}

}  // namespace

class TestKeyboardAndWindow : public QObject {
    Q_OBJECT

private slots:
    void signInPageTakesTheFocusOnEveryShowing();
    void tabVisitsOnlyTheVisibleControls();
    void focusIsVisibleOnEveryControl();
    void requiredMessagesClearAndNothingJumps();
    void arrowKeysWalkTheSidebarAndEnterOpens();
    void signingInPutsTheFocusInTheSection_data();
    void signingInPutsTheFocusInTheSection();
    void enterPressesAFocusedButtonOfTheMainWindow();
    void noPageIsClippedAtTheMinimumSize_data();
    void noPageIsClippedAtTheMinimumSize();
    void theUserNameFitsAtTheDefaultSize();
    void keyFiguresShareTheirRowAtEveryWidth_data();
    void keyFiguresShareTheirRowAtEveryWidth();
    void perAgentTablesShowTheAgentWithoutScrollingSideways_data();
    void perAgentTablesShowTheAgentWithoutScrollingSideways();
    void theClientsNameShowsWholeInTheWorkspaceHeader_data();
    void theClientsNameShowsWholeInTheWorkspaceHeader();
};

void TestKeyboardAndWindow::signInPageTakesTheFocusOnEveryShowing()
{
    Fixture f;
    QVERIFY(f.active);
    // Focus reaches the field only after the window is activated, hence the retrying compare.
    QTRY_COMPARE(QApplication::focusWidget(), f.find("usernameField"));
    // Typing into whatever widget has focus proves that keystrokes land in the username field.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("admin"));
    QCOMPARE(f.find<QLineEdit>("usernameField")->text(), QStringLiteral("admin"));

    QVERIFY(f.signIn());
    QVERIFY(f.signOut());
    // After a sign-out the login page must take focus again without a click.
    QTRY_COMPARE(QApplication::focusWidget(), f.find("usernameField"));
}

void TestKeyboardAndWindow::tabVisitsOnlyTheVisibleControls()
{
    Fixture f;
    QVERIFY(f.active);
    QTRY_COMPARE(QApplication::focusWidget(), f.find("usernameField"));
    QStringList visited;
    // Four Tabs from the username field wrap around once: password, button, username, password.
    // Each stop must be visible, so hidden message labels never take focus.
    for (int press = 0; press < 4; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused && focused->isVisible());
        visited << focused->objectName();
    }
    QCOMPARE(visited, (QStringList{"passwordField", "signInButton", "usernameField", "passwordField"}));

    // Enter on the focused button submits, as a keyboard user expects.
    f.find("signInButton")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Nothing was typed, so submitting shows the username's required message, which proves that
    // Return pressed the button.
    QVERIFY(f.find("usernameMessage")->isVisible());
}

void TestKeyboardAndWindow::focusIsVisibleOnEveryControl()
{
    Fixture f;
    QVERIFY(f.active);
    // QVERIFY2 reports the failing control's name.
    for (const char* name : {"usernameField", "passwordField", "signInButton"})
        QVERIFY2(focusShows(f.find(name)), name);

    QVERIFY(f.signIn());
    Sidebar* sidebar = f.shell()->sidebar();
    // The shell's kinds of focusable control: two tiles, a group header, sign-out and the top
    // bar's menu button.
    const QList<QWidget*> controls{sidebar->tile(QStringLiteral("dashboard")),
                                   sidebar->tile(QStringLiteral("calendar")), sidebar->header(QStringLiteral("CRM")),
                                   sidebar->findChild<QToolButton*>(QStringLiteral("signOutButton")),
                                   f.shell()->topBar()->findChild<QToolButton*>(QStringLiteral("menuButton"))};
    for (QWidget* control : controls) {
        // A missing control fails here instead of being dereferenced in focusShows.
        QVERIFY(control);
        QVERIFY2(focusShows(control), qPrintable(control->objectName()));
    }
}

void TestKeyboardAndWindow::requiredMessagesClearAndNothingJumps()
{
    Fixture f;
    auto* button = f.find("signInButton");
    auto* username = f.find<QLineEdit>("usernameField");
    auto* password = f.find<QLineEdit>("passwordField");
    const auto shown = [&](const char* message) { return f.find(message)->isVisible(); };
    // Positions are taken in root coordinates before submitting, so the test can tell whether
    // showing the messages moved anything.
    const QPoint buttonAt = button->mapTo(&f.root, QPoint());
    const QPoint passwordAt = password->mapTo(&f.root, QPoint());

    // Both fields are empty, so both required messages appear.
    f.login()->submit();
    QVERIFY(shown("usernameMessage"));
    QVERIFY(shown("passwordMessage"));
    QApplication::processEvents();
    QCOMPARE(button->mapTo(&f.root, QPoint()), buttonAt);
    QCOMPARE(password->mapTo(&f.root, QPoint()), passwordAt);

    // Typing clears only that field's own message.
    QTest::keyClicks(username, QStringLiteral("a"));
    QVERIFY(!shown("usernameMessage"));
    QVERIFY(shown("passwordMessage"));  // untouched fields keep theirs
    QTest::keyClicks(password, QStringLiteral("x"));
    QVERIFY(!shown("passwordMessage"));

    // Emptied again, a field says nothing until the next submit.
    username->clear();
    QVERIFY(!shown("usernameMessage"));
    QCOMPARE(button->mapTo(&f.root, QPoint()), buttonAt);
}

void TestKeyboardAndWindow::arrowKeysWalkTheSidebarAndEnterOpens()
{
    Fixture f;
    QVERIFY(f.active);
    QVERIFY(f.signIn());
    Sidebar* sidebar = f.shell()->sidebar();
    const auto focused = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    const auto press = [&](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

    sidebar->tile(QStringLiteral("dashboard"))->setFocus(Qt::TabFocusReason);
    // Up on the first row leaves the focus where it is.
    press(Qt::Key_Up);  // already the first row
    QCOMPARE(focused(), QStringLiteral("navTile_dashboard"));
    press(Qt::Key_Down);
    QCOMPARE(focused(), QStringLiteral("navTile_calendar"));
    press(Qt::Key_Down);
    // The walk goes down from the tiles to the CRM group header, then into its first tile.
    QCOMPARE(focused(), QStringLiteral("groupHeader_CRM"));
    press(Qt::Key_Down);
    QCOMPARE(focused(), QStringLiteral("navTile_clients"));
    // Return opens the clients section and the tile keeps the focus.
    press(Qt::Key_Return);
    QTRY_COMPARE(f.shell()->shownSectionId(), QStringLiteral("clients"));
    QCOMPARE(focused(), QStringLiteral("navTile_clients"));

    // Enter on a header closes its group; the header keeps the focus through the rebuild.
    press(Qt::Key_Up);
    // Key_Enter without a modifier; Return and Enter are both accepted.
    press(Qt::Key_Enter);
    // The header is looked up afresh each time because the sidebar rebuilds, and the old pointer
    // may no longer be the shown header.
    QTRY_VERIFY(sidebar->header(QStringLiteral("CRM")) && sidebar->header(QStringLiteral("CRM"))->isCollapsed());
    QCOMPARE(focused(), QStringLiteral("groupHeader_CRM"));
    press(Qt::Key_Down);
    // The collapsed group's tiles are skipped, so Down goes straight to the next header.
    QCOMPARE(focused(), QStringLiteral("groupHeader_Finance"));

    // End jumps to the last tile and Home to the first, whatever the groups' state.
    press(Qt::Key_End);
    QCOMPARE(focused(), QStringLiteral("navTile_sync"));
    press(Qt::Key_Enter);
    QTRY_COMPARE(f.shell()->shownSectionId(), QStringLiteral("sync"));
    press(Qt::Key_Home);
    QCOMPARE(focused(), QStringLiteral("navTile_dashboard"));
}

void TestKeyboardAndWindow::signingInPutsTheFocusInTheSection_data()
{
    QTest::addColumn<QString>("section");
    // An empty section means nothing is picked before sign-in, so the shell opens its first
    // section.
    QTest::newRow("the first section") << QString();
    QTest::newRow("clients") << "clients";
    QTest::newRow("accounts") << "accounts";
    QTest::newRow("SMS blasting") << "sms_blast";
    QTest::newRow("expenses") << "expenses";
    QTest::newRow("media library") << "media";
    QTest::newRow("users") << "users";
}

void TestKeyboardAndWindow::signingInPutsTheFocusInTheSection()
{
    QFETCH(QString, section);
    Fixture f;
    QVERIFY(f.active);
    // The selection is made before signing in, and the shell has to honour it when it appears.
    if (!section.isEmpty())
        f.container.notifier(navSelectionProvider).select(section);
    QTest::keyClicks(f.find("usernameField"), QStringLiteral("admin"));
    QTest::keyClicks(f.find("passwordField"), kPassword);
    // Return in the password field submits the form, just as a user signing in from the keyboard
    // would.
    QTest::keyClick(f.find("passwordField"), Qt::Key_Return);
    QTRY_VERIFY(f.shell());
    QWidget* content = f.shell()->content();
    QVERIFY(content);
    QTRY_VERIFY(QApplication::focusWidget());
    // The focused widget's name is printed when focus lands outside the section's content.
    QVERIFY2(content->isAncestorOf(QApplication::focusWidget()), qPrintable(QApplication::focusWidget()->objectName()));
    // The first Tab goes on within the section, never to "Sign out", which signs out at once.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget());
    QVERIFY(QApplication::focusWidget()->objectName() != QStringLiteral("signOutButton"));
    // The shell is still shown, which confirms that the Tab did not sign out.
    QVERIFY(f.shell());
}

void TestKeyboardAndWindow::enterPressesAFocusedButtonOfTheMainWindow()
{
    Fixture f;
    QVERIFY(f.active);
    QVERIFY(f.signIn());
    auto* menu = f.shell()->topBar()->findChild<QToolButton*>(QStringLiteral("menuButton"));
    QVERIFY(menu);
    menu->setFocus(Qt::TabFocusReason);
    // Return toggles the sidebar closed. Keypad Enter, sent with KeypadModifier, toggles it open
    // again.
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(f.container.read(sidebarCollapsedProvider));
    QTest::keyClick(menu, Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_VERIFY(!f.container.read(sidebarCollapsedProvider));

    f.container.notifier(navSelectionProvider).select(QStringLiteral("clients"));
    QTRY_COMPARE(f.shell()->shownSectionId(), QStringLiteral("clients"));
    auto* newClient = f.shell()->content()->findChild<QPushButton*>(QStringLiteral("newClient"));
    QVERIFY(newClient);
    newClient->setFocus(Qt::TabFocusReason);
    QTest::keyClick(newClient, Qt::Key_Return);
    // Return on the focused button opens the client form as a modal dialog.
    QTRY_VERIFY(QApplication::activeModalWidget());
    QCOMPARE(QApplication::activeModalWidget()->objectName(), QStringLiteral("ClientFormDialog"));
    // Escape dismisses the dialog before the fixture is torn down.
    QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
}

void TestKeyboardAndWindow::noPageIsClippedAtTheMinimumSize_data()
{
    QTest::addColumn<QString>("section");  // empty: the sign-in page
    QTest::addColumn<bool>("sidebarHidden");
    QTest::newRow("sign-in page") << QString() << false;
    for (const char* id : {"dashboard", "email_blast", "sms_blast", "media", "users", "sync"})
        QTest::newRow(id) << QString::fromLatin1(id) << false;
    // The same section as its own row also runs with the sidebar hidden, which gives the content
    // the most width.
    QTest::newRow("sidebar hidden") << QStringLiteral("email_blast") << true;
}

void TestKeyboardAndWindow::noPageIsClippedAtTheMinimumSize()
{
    QFETCH(QString, section);
    QFETCH(bool, sidebarHidden);
    Fixture f;
    // The request is clamped to the minimum size. The compare retries because a shown window's
    // resize takes effect later.
    f.root.resize(1, 1);  // the window refuses to go below its minimum
    QTRY_COMPARE(f.root.size(), ViravApp::kMinimumSize);
    if (!section.isEmpty()) {
        QVERIFY(f.signIn());
        f.container.notifier(navSelectionProvider).select(section);
        if (sidebarHidden)
            f.container.notifier(sidebarCollapsedProvider).toggle();
        QTRY_COMPARE(f.shell()->shownSectionId(), section);
    }
    // The page fills in as its data arrives; once it has, nothing may be clipped.
    QStringList found;
    // The comma expression settles the layouts and then reassigns found on each retry, so a
    // timeout prints the last list of clipped widgets.
    QTRY_VERIFY2((settleLayouts(), found = clipped(f.root)).isEmpty(), qPrintable(found.join(QStringLiteral("\n"))));
}

void TestKeyboardAndWindow::theUserNameFitsAtTheDefaultSize()
{
    Fixture f;
    QVERIFY(f.signIn());
    settleLayouts();
    auto* name = f.shell()->sidebar()->findChild<ElidedLabel*>(QStringLiteral("sidebarUserName"));
    QVERIFY(name);
    // At the default size the admin's display name must appear unelided, so the shown text equals
    // the full text.
    QCOMPARE(name->fullText(), QStringLiteral("System Administrator"));
    QCOMPARE(name->text(), name->fullText());
}

void TestKeyboardAndWindow::keyFiguresShareTheirRowAtEveryWidth_data()
{
    QTest::addColumn<bool>("sidebarHidden");
    QTest::newRow("beside the sidebar") << false;
    QTest::newRow("full view") << true;
}

void TestKeyboardAndWindow::keyFiguresShareTheirRowAtEveryWidth()
{
    QFETCH(bool, sidebarHidden);
    Fixture f;
    // The largest figures an office shows: nearly a billion pesos owed and collected this month.
    const QDateTime now = QDateTime::currentDateTime();
    // A stage an old import named at length must not widen the page either.
    test::pullRows(f.temp, QStringLiteral("crm_contacts"),
                   {test::crmContact(QStringLiteral("c1"), "Ana"),
                    test::crmContact(QStringLiteral("c2"), "Ben",
                                     QStringLiteral("a stage imported from the old system with a very long name"))});
    // The invoice and payment below use very large amounts, so the figures are as long as the
    // dashboard must show.
    test::pullRows(f.temp, QStringLiteral("crm_invoices"),
                   {test::crmInvoice(QStringLiteral("i1"), QStringLiteral("c1"), now.addDays(-90), 99999999999,
                                     now.addDays(-60))});
    test::pullRows(f.temp, QStringLiteral("crm_payments"),
                   {test::crmPayment(QStringLiteral("p1"), QStringLiteral("c1"), now, 99999999999)});
    // A portfolio in every bucket, so the three collection charts stand side by side under them.
    for (const char* bucket : {"current", "30", "60", "90", "120", "150", "180"}) {
        // Seven accounts, one per bucket, each with the same outstanding amount.
        auto account = test::accountRow(QStringLiteral("Debtor %1").arg(QLatin1String(bucket)));
        account.dpdBucket = QString::fromLatin1(bucket);
        account.outstandingCents = 12345600;
        test::insertRow(f.temp, account);
    }
    QVERIFY(f.signIn());
    f.container.notifier(navSelectionProvider).select(QStringLiteral("dashboard"));
    if (sidebarHidden)
        f.container.notifier(sidebarCollapsedProvider).toggle();
    QTRY_COMPARE(f.shell()->shownSectionId(), QStringLiteral("dashboard"));
    auto* dashboard = f.find<DashboardScreen>("DashboardScreen");
    QVERIFY(dashboard);
    // Waiting for this exact value ensures the dashboard has loaded its data before any width is
    // measured.
    QTRY_COMPARE(dashboard->figure(DashboardScreen::ActivePortfolio).value(), QStringLiteral("\u20B1999,999,999.99"));

    // Each width gets a 16:10 window; for example, 1280 gives 1280x800.
    for (const int width : {960, 1024, 1100, 1280, 1366, 1600, 1920}) {
        f.root.resize(width, width * 10 / 16);
        settleLayouts();
        QStringList widths;
        int narrowest = std::numeric_limits<int>::max();
        int widest = 0;
        for (int figure = 0; figure < DashboardScreen::FigureCount; ++figure) {
            const KeyFigureCard& card = dashboard->figure(DashboardScreen::Figure(figure));
            widths << QString::number(card.width());
            narrowest = std::min(narrowest, card.width());
            widest = std::max(widest, card.width());
            const auto* value = card.findChild<QLabel*>(QStringLiteral("figureValue"));
            // The value label must show the card's whole value at every width, never a shortened
            // one.
            QVERIFY2(value->text() == card.value(),
                     qPrintable(QStringLiteral("%1 shows %2 at %3").arg(card.value(), value->text()).arg(width)));
            const auto* caption = card.findChild<QLabel*>(QStringLiteral("figureLabel"));
            // The caption is cut if it is narrower than its minimum hint or shorter than its
            // height for its width.
            QVERIFY2(caption->width() >= caption->minimumSizeHint().width() &&
                         caption->height() >= caption->heightForWidth(caption->width()),
                     qPrintable(QStringLiteral("%1 is cut at %2").arg(caption->text()).arg(width)));
        }
        // The cards share their row evenly; rounding may leave at most one pixel between the
        // widest and the narrowest.
        QVERIFY2(widest - narrowest <= 1, qPrintable(QStringLiteral("at %1: %2").arg(width).arg(widths.join(u'/'))));
        const auto* page = dashboard->findChild<QScrollArea*>(QStringLiteral("dashboardScroll"));
        const QWidget* content = page->widget();
        // Content wider than the viewport would mean the dashboard scrolls sideways.
        QVERIFY2(content->width() <= page->viewport()->width(),
                 qPrintable(QStringLiteral("at %1 the page is %2 wide in %3")
                                .arg(width)
                                .arg(content->width())
                                .arg(page->viewport()->width())));
    }
}

void TestKeyboardAndWindow::perAgentTablesShowTheAgentWithoutScrollingSideways_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("sidebarHidden");
    QTest::addColumn<bool>("fits");
    // Each of the two tables is tested in three windows; only the smallest window beside the
    // sidebar is allowed to scroll.
    for (const auto& [section, table] :
         {std::pair{"reports", "agentReportTable"}, std::pair{"commission", "commissionTable"}}) {
        const QString id = QString::fromLatin1(section);
        const QString view = QString::fromLatin1(table);
        QTest::addRow("%s, office window", section) << id << view << kOfficeWindow << false << true;
        QTest::addRow("%s, smallest window in full view", section) << id << view << kSmallestWindow << true << true;
        // Ten columns of figures whole beside the sidebar leave the table wider than the window, even
        // with the agent's name at its narrowest.
        QTest::addRow("%s, smallest window", section) << id << view << kSmallestWindow << false << false;
    }
}

void TestKeyboardAndWindow::perAgentTablesShowTheAgentWithoutScrollingSideways()
{
    QFETCH(QString, section);
    QFETCH(QString, table);
    QFETCH(QSize, window);
    QFETCH(bool, sidebarHidden);
    QFETCH(bool, fits);
    Fixture f;
    // A month of the administrator's own calls and payments beside an agent's: six-figure sums.
    const QString admin = QStringLiteral("System Administrator");
    // One account, 120 calls for each of two agents with every third call connected (40 each), and
    // one payment per agent.
    f.temp.run([&admin](SqlConnection& c) {
        // A minute in the past, so no row lies in the future.
        const QDateTime now = QDateTime::currentDateTime().addSecs(-60);
        auto account = test::accountRow(QStringLiteral("DELA CRUZ, JUAN"));
        account.uuid = QStringLiteral("acc-1");
        c.insert(account);
        // The serial gives the payments the distinct ids pay-1 and pay-2.
        int serial = 0;
        for (const QString& agent : {admin, QStringLiteral("Ana Reyes")}) {
            for (int call = 0; call < 120; ++call) {
                auto activity = test::activityRow(QStringLiteral("acc-1"), QStringLiteral("call"));
                activity.occurredAt = now;
                activity.agentUuid = std::optional(agent);
                activity.agentName = std::optional(agent);
                activity.connected = std::optional(call % 3 == 0);
                c.insert(activity);
            }
            auto payment = CollectionPaymentsCompanion::insert(QStringLiteral("pay-%1").arg(++serial),
                                                               QStringLiteral("acc-1"), now);
            payment.agentUuid = std::optional(agent);
            payment.agentName = std::optional(agent);
            payment.amountCents = 98765432;
            payment.cfRateBps = 3500;
            c.insert(payment);
        }
    });
    QVERIFY(f.signIn());
    f.root.resize(window);
    f.container.notifier(navSelectionProvider).select(section);
    if (sidebarHidden)
        f.container.notifier(sidebarCollapsedProvider).toggle();
    QTRY_COMPARE(f.shell()->shownSectionId(), section);
    auto* view = f.find<DataTableView>(table.toLatin1().constData());
    QVERIFY(view);
    // Two rows, one per agent, show the data has arrived.
    QTRY_VERIFY(view->model()->rowCount() >= 2);
    settleLayouts();

    QStringList cut;
    // Cells in columns 1 and up must never be cut, even where the table may scroll.
    QVERIFY2((cut = cutCells(*view)).isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    // Scrolling sideways is forbidden only where fits is true; a maximum of 0 means no horizontal
    // scroll range.
    QVERIFY2(!fits || view->horizontalScrollBar()->maximum() == 0,
             qPrintable(QStringLiteral("scrolls by %1").arg(view->horizontalScrollBar()->maximum())));
    // The whole name in the office's window, its first twelve letters in full view. Beside the
    // sidebar in the smallest window the name gives way first, to a few letters and "…", before the
    // table scrolls.
    const QString shown = window == kOfficeWindow ? admin
                          : sidebarHidden         ? admin.left(12)
                                                  : QStringLiteral("MARIA\u2026");
    // The agent column must be at least as wide as the expected text in semi-bold plus padding. In
    // full view that text is the name's first twelve characters, "System Admin".
    QVERIFY2(view->columnWidth(0) >= agentWidthFor(*view, shown),
             qPrintable(QStringLiteral("the agent column is %1 wide, \"%2\" needs %3")
                            .arg(view->columnWidth(0))
                            .arg(shown)
                            .arg(agentWidthFor(*view, shown))));
}

void TestKeyboardAndWindow::theClientsNameShowsWholeInTheWorkspaceHeader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("whole");
    for (const QSize& window : {kOfficeWindow, kSmallestWindow}) {
        // Row names are suffixed with the window's width so the two windows' rows stay distinct.
        const QByteArray size = QByteArray::number(window.width());
        QTest::newRow("thirteen letters, " + size) << QStringLiteral("Metrobank Card") << window << true;
        QTest::newRow("sixteen letters, " + size) << QStringLiteral("Alpha Finance Co") << window << true;
        QTest::newRow("twenty-four letters, " + size) << QStringLiteral("Pacific Consumer Finance") << window << true;
        QTest::newRow("a long name, " + size)
            << QStringLiteral("Pacific Consolidated Consumer Finance and Savings Bank Incorporated") << window << false;
    }
}

void TestKeyboardAndWindow::theClientsNameShowsWholeInTheWorkspaceHeader()
{
    QFETCH(QString, name);
    QFETCH(QSize, window);
    QFETCH(bool, whole);
    Fixture f;
    // The returned id is what setClient filters the accounts by.
    const qint64 client = test::insertRow(f.temp, ClientsCompanion::insert(QStringLiteral("client-1"), name));
    QVERIFY(f.signIn());
    f.root.resize(window);
    f.container.notifier(navSelectionProvider).select(QStringLiteral("accounts"));
    QTRY_COMPARE(f.shell()->shownSectionId(), QStringLiteral("accounts"));
    f.container.notifier(accountsQueryProvider).setClient(client);
    auto* title = f.find<ElidedLabel>("clientName");
    QVERIFY(title);
    // The wait lasts until the header shows this client, since the filter change reaches the label
    // later.
    QTRY_VERIFY(title->isVisible() && title->fullText() == name);
    settleLayouts();

    if (whole) {
        QCOMPARE(title->text(), name);
    } else {
        // The long name must be elided with a trailing ellipsis (U+2026), yet keep more than 20
        // characters.
        QVERIFY2(title->text().endsWith(QChar(0x2026)) && title->text().size() > 20, qPrintable(title->text()));
    }
    // The tooltip and the accessible name carry the full name whether the text is elided or not.
    QCOMPARE(title->toolTip(), name);
    QCOMPARE(title->accessibleName(), name);

    // The name never pushes the buttons into a tall stack: they keep to two rows, under the title
    // when the window is too narrow for them beside it.
    QSet<int> rows;
    // Each distinct y position among the visible buttons counts as one row.
    for (const QPushButton* button : f.find("headerButtons")->findChildren<QPushButton*>()) {
        if (button->isVisible())
            rows.insert(button->y());
    }
    QVERIFY2(rows.size() <= 2, qPrintable(QStringLiteral("%1 rows of buttons").arg(rows.size())));
}

// QTEST_MAIN creates the QApplication that qApp, widgets and the theme rely on.
QTEST_MAIN(TestKeyboardAndWindow)
#include "tst_keyboard_and_window.moc"
