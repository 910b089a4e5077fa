#include "app/theme_installer.h"
#include "app/virav_app.h"
#include "core/providers/secure_store_provider.h"
#include "core/state/state.h"
#include "features/auth/login_screen.h"
#include "features/common/app_database_provider.h"
#include "features/common/elided_label.h"
#include "features/common/navigation_providers.h"
#include "features/common/roles_providers.h"
#include "features/common/session_provider.h"
#include "features/shell/app_shell.h"
#include "features/shell/group_header.h"
#include "features/shell/nav_tile.h"
#include "features/shell/sidebar.h"
#include "features/shell/top_bar.h"
#include "support/await_future.h"
#include "support/memory_secure_store.h"
#include "support/temp_database.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace virav;

namespace {

// Runs the layouts that showing and resizing left pending, so sizes are final when measured.
void settleLayouts()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

const QString kPassword = QStringLiteral("abcd1234");

// The application as a user meets it: themed, the root page in its own window, the seeded admin.
struct Fixture {
    test::TempDatabase temp;
    test::MemorySecureStore secrets;  // the sync section reads its token and passphrase
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()), secureStoreProvider.overrideWithValue(&secrets)}};
    ViravApp root{container};
    bool active = false;

    Fixture()
    {
        ThemeInstaller::apply(*qApp, AppTheme::light());
        test::await(AuthRepository(temp.db(), [] { return std::optional(kPassword); }).ensureSeeded());
        root.resize(ViravApp::kDefaultSize);
        root.show();
        root.activateWindow();
        active = QTest::qWaitForWindowActive(&root);
    }

    LoginScreen* login() const { return qobject_cast<LoginScreen*>(root.page()); }
    AppShell* shell() const { return qobject_cast<AppShell*>(root.page()); }
    template <class T = QWidget>
    T* find(const char* name) const
    {
        return root.page()->findChild<T*>(QLatin1String(name));
    }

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

QImage looks(QWidget* widget)
{
    QApplication::processEvents();
    return widget->grab().toImage();
}

// Whether a control looks different with the keyboard focus than without it.
bool focusShows(QWidget* control)
{
    control->clearFocus();
    const QImage without = looks(control);
    control->setFocus(Qt::TabFocusReason);
    if (!control->hasFocus())
        return false;
    return looks(control) != without;
}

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
    QStringList found;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        // An elided label fits any width by design; a field's icons are sized by the field itself.
        if (!widget->isVisibleTo(&root) || qobject_cast<ElidedLabel*>(widget) ||
            qobject_cast<QLineEdit*>(widget->parentWidget()))
            continue;
        const QString name =
            QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget); area && area->horizontalScrollBar()->isVisible()) {
            found << name + QStringLiteral(" scrolls sideways");
            continue;
        }
        QSize needed = widget->minimumSizeHint();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            needed = label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->sizeHint();
            if (label->text().isEmpty() && !label->pixmap().isNull())
                needed = label->pixmap().deviceIndependentSize().toSize();
        }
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
    return found;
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
    void noPageIsClippedAtTheMinimumSize_data();
    void noPageIsClippedAtTheMinimumSize();
    void theUserNameFitsAtTheDefaultSize();
};

void TestKeyboardAndWindow::signInPageTakesTheFocusOnEveryShowing()
{
    Fixture f;
    QVERIFY(f.active);
    QTRY_COMPARE(QApplication::focusWidget(), f.find("usernameField"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("admin"));
    QCOMPARE(f.find<QLineEdit>("usernameField")->text(), QStringLiteral("admin"));

    QVERIFY(f.signIn());
    QVERIFY(f.signOut());
    QTRY_COMPARE(QApplication::focusWidget(), f.find("usernameField"));
}

void TestKeyboardAndWindow::tabVisitsOnlyTheVisibleControls()
{
    Fixture f;
    QVERIFY(f.active);
    QTRY_COMPARE(QApplication::focusWidget(), f.find("usernameField"));
    QStringList visited;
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
    QVERIFY(f.find("usernameMessage")->isVisible());
}

void TestKeyboardAndWindow::focusIsVisibleOnEveryControl()
{
    Fixture f;
    QVERIFY(f.active);
    for (const char* name : {"usernameField", "passwordField", "signInButton"})
        QVERIFY2(focusShows(f.find(name)), name);

    QVERIFY(f.signIn());
    Sidebar* sidebar = f.shell()->sidebar();
    const QList<QWidget*> controls{sidebar->tile(QStringLiteral("dashboard")),
                                   sidebar->tile(QStringLiteral("calendar")), sidebar->header(QStringLiteral("CRM")),
                                   sidebar->findChild<QToolButton*>(QStringLiteral("signOutButton")),
                                   f.shell()->topBar()->findChild<QToolButton*>(QStringLiteral("menuButton"))};
    for (QWidget* control : controls) {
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
    const QPoint buttonAt = button->mapTo(&f.root, QPoint());
    const QPoint passwordAt = password->mapTo(&f.root, QPoint());

    f.login()->submit();
    QVERIFY(shown("usernameMessage"));
    QVERIFY(shown("passwordMessage"));
    QApplication::processEvents();
    QCOMPARE(button->mapTo(&f.root, QPoint()), buttonAt);
    QCOMPARE(password->mapTo(&f.root, QPoint()), passwordAt);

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
    press(Qt::Key_Up);  // already the first row
    QCOMPARE(focused(), QStringLiteral("navTile_dashboard"));
    press(Qt::Key_Down);
    QCOMPARE(focused(), QStringLiteral("navTile_calendar"));
    press(Qt::Key_Down);
    QCOMPARE(focused(), QStringLiteral("groupHeader_CRM"));
    press(Qt::Key_Down);
    QCOMPARE(focused(), QStringLiteral("navTile_clients"));
    press(Qt::Key_Return);
    QTRY_COMPARE(f.shell()->shownSectionId(), QStringLiteral("clients"));
    QCOMPARE(focused(), QStringLiteral("navTile_clients"));

    // Enter on a header closes its group; the header keeps the focus through the rebuild.
    press(Qt::Key_Up);
    press(Qt::Key_Enter);
    QTRY_VERIFY(sidebar->header(QStringLiteral("CRM")) && sidebar->header(QStringLiteral("CRM"))->isCollapsed());
    QCOMPARE(focused(), QStringLiteral("groupHeader_CRM"));
    press(Qt::Key_Down);
    QCOMPARE(focused(), QStringLiteral("groupHeader_Finance"));

    press(Qt::Key_End);
    QCOMPARE(focused(), QStringLiteral("navTile_sync"));
    press(Qt::Key_Enter);
    QTRY_COMPARE(f.shell()->shownSectionId(), QStringLiteral("sync"));
    press(Qt::Key_Home);
    QCOMPARE(focused(), QStringLiteral("navTile_dashboard"));
}

void TestKeyboardAndWindow::noPageIsClippedAtTheMinimumSize_data()
{
    QTest::addColumn<QString>("section");  // empty: the sign-in page
    QTest::addColumn<bool>("sidebarHidden");
    QTest::newRow("sign-in page") << QString() << false;
    for (const char* id : {"dashboard", "email_blast", "sms_blast", "media", "users", "sync"})
        QTest::newRow(id) << QString::fromLatin1(id) << false;
    QTest::newRow("sidebar hidden") << QStringLiteral("email_blast") << true;
}

void TestKeyboardAndWindow::noPageIsClippedAtTheMinimumSize()
{
    QFETCH(QString, section);
    QFETCH(bool, sidebarHidden);
    Fixture f;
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
    QTRY_VERIFY2((settleLayouts(), found = clipped(f.root)).isEmpty(), qPrintable(found.join(QStringLiteral("\n"))));
}

void TestKeyboardAndWindow::theUserNameFitsAtTheDefaultSize()
{
    Fixture f;
    QVERIFY(f.signIn());
    settleLayouts();
    auto* name = f.shell()->sidebar()->findChild<ElidedLabel*>(QStringLiteral("sidebarUserName"));
    QVERIFY(name);
    QCOMPARE(name->fullText(), QStringLiteral("System Administrator"));
    QCOMPARE(name->text(), name->fullText());
}

QTEST_MAIN(TestKeyboardAndWindow)
#include "tst_keyboard_and_window.moc"
