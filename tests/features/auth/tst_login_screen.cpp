/*
 * Drives the sign-in screen through its widgets as a user would, against a temporary database
 * seeded through the auth repository, and checks field messages, the busy state, the error line,
 * keyboard flow, the password visibility action and what a screen reader is told. Each test builds
 * a Fixture, which points the container's database provider at the temporary database, shows the
 * screen and finds its parts by object name. The screen reads the session from that same
 * container, so a successful sign-in is seen through Fixture::session. An unchanged audit trail
 * count is taken as proof that validation stopped an attempt.
 */
#include "core/state/state.h"
#include "features/auth/login_screen.h"
#include "features/common/app_database_provider.h"
#include "features/common/session_provider.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/temp_database.h"
#include "support/worker_gate.h"
#include "tables/users_table.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <future>

using namespace virav;

namespace {

// Members are built in declaration order: the temporary database first, then the container that
// points appDatabaseProvider at it, then the screen that takes the container. Moving the screen
// above either of them would hand it a container or database that is not built yet.
struct Fixture {
    test::TempDatabase temp;
    state::ProviderContainer container{{appDatabaseProvider.overrideWithValue(&temp.db())}};
    LoginScreen screen{container};

    Fixture()
    {
        // Blocks on the seeding future so the account exists before any test submits; the lambda
        // supplies the password to seed with, the one the successful sign-ins below type back in.
        test::await(AuthRepository(temp.db(), [] {
                        return std::optional<QString>(QStringLiteral("abcd1234"));
                    }).ensureSeeded());
        // A fixed size keeps the layout, and so the spot where mouse clicks land, the same on
        // every run.
        screen.resize(1100, 700);
        screen.show();
        // Laid out and on screen, so clicks land on the button.
        exposed = QTest::qWaitForWindowExposed(&screen);
    }

    // Declared after the screen but assigned in the constructor body, so the default runs first
    // and the wait's result then replaces it; tests check it before clicking.
    bool exposed = false;

    // The screen must keep these object names: findChild gives null for a name it does not find.
    QLineEdit* username() const { return screen.findChild<QLineEdit*>(QStringLiteral("usernameField")); }
    QLineEdit* password() const { return screen.findChild<QLineEdit*>(QStringLiteral("passwordField")); }
    QPushButton* signIn() const { return screen.findChild<QPushButton*>(QStringLiteral("signInButton")); }
    QWidget* spinner() const { return screen.findChild<QWidget*>(QStringLiteral("signInSpinner")); }
    QAction* eye() const { return screen.findChild<QAction*>(QStringLiteral("passwordVisibility")); }

    // The message shown under a field, or "" when none is shown.
    QString message(const char* name) const
    {
        // A hidden label counts as no message, so a label that still holds old text after being
        // hidden reads as empty.
        const auto* label = screen.findChild<QLabel*>(QLatin1String(name));
        return label->isVisible() ? label->text() : QString();
    }

    void fill(const QString& name, const QString& secret)
    {
        username()->setText(name);
        password()->setText(secret);
    }

    static QString description(QWidget& field)
    {
        // Reads the accessible Description a screen reader gets for the field, which the tests
        // expect to carry its message or, with none, its hint.
        return QAccessible::queryAccessibleInterface(&field)->text(QAccessible::Description);
    }

    // What the field says besides its name: the message, or its hint when there is none.
    static QString saying(const QLineEdit& field, const QString& message)
    {
        // In the "both empty" row the user name's description must be "Username is required"; in
        // the "blanks around the name" row there is no message, so the placeholder is expected
        // instead.
        return message.isEmpty() ? field.placeholderText() : message;
    }

    // Reads the audit rows from the database on each call, so the count includes writes made since
    // the last call.
    int auditCount() { return int(test::auditTrail(temp.db()).size()); }
    // Reads the current session from the container the screen also uses; it stays empty until a
    // sign-in succeeds.
    std::optional<User> session() { return container.read(sessionProvider); }
};

}  // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT

private slots:
    void validation_data();
    void validation();
    void busyWhileSigningIn();
    void errorLineStaysUntilTheNextValidSubmit();
    void enterMovesOnThenSubmits();
    void eyeButtonTogglesWithoutTouchingTheText();
    void anErrorEndsTheBusyState();
    void fieldsAreNamedByTheirLabels_data();
    void fieldsAreNamedByTheirLabels();
};

// Each row is typed into both fields and submitted with a click. Only the user name is trimmed: a
// name of blanks fails validation, a password of blanks passes it and is refused by the
// repository, and a padded name signs in as the trimmed "admin".
void TestLoginScreen::validation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("nameMessage");
    QTest::addColumn<QString>("secretMessage");
    QTest::addColumn<QString>("outcome");  // "none" (no attempt), "refused" or the signed-in user name
    QTest::newRow("both empty") << ""
                                << ""
                                << "Username is required"
                                << "Password is required"
                                << "none";
    QTest::newRow("user name of blanks") << "   "
                                         << "abcd1234"
                                         << "Username is required"
                                         << ""
                                         << "none";
    QTest::newRow("password of blanks passes") << "admin"
                                               << "   "
                                               << ""
                                               << ""
                                               << "refused";
    QTest::newRow("blanks around the name") << "  admin "
                                            << "abcd1234"
                                            << ""
                                            << ""
                                            << "admin";
}

void TestLoginScreen::validation()
{
    QFETCH(QString, name);
    QFETCH(QString, secret);
    QFETCH(QString, nameMessage);
    QFETCH(QString, secretMessage);
    QFETCH(QString, outcome);
    // The fixture's window must be on screen before clicking, or the click may not reach the
    // button.
    Fixture f;
    QVERIFY(f.exposed);
    // The window is made active so focus behaves as for a real user; the check after a refusal
    // that focus sits on the password needs it.
    QApplication::setActiveWindow(&f.screen);
    QVERIFY(QTest::qWaitForWindowActive(&f.screen));
    // Taken before the submit so the "none" rows can show that no attempt wrote to the audit
    // trail.
    const int entriesBefore = f.auditCount();
    f.fill(name, secret);
    // A real click rather than submit(), so the button's wiring is covered as well.
    QTest::mouseClick(f.signIn(), Qt::LeftButton);

    QCOMPARE(f.message("usernameMessage"), nameMessage);
    QCOMPARE(f.message("passwordMessage"), secretMessage);
    // Each message is told with its field, for a screen reader.
    QCOMPARE(Fixture::description(*f.username()), Fixture::saying(*f.username(), nameMessage));
    // In the "none" rows validation ends the submit at once: the messages, the password's
    // description and the busy state are final when the click returns, so nothing is awaited.
    if (outcome == QLatin1String("none")) {
        QCOMPARE(Fixture::description(*f.password()), Fixture::saying(*f.password(), secretMessage));
        QVERIFY(!f.screen.isBusy());
        QCOMPARE(f.auditCount(), entriesBefore);
        return;
    }
    // An attempt was made: wait for the asynchronous sign-in to finish before reading its outcome.
    QTRY_VERIFY(!f.screen.isBusy());
    if (outcome == QLatin1String("refused")) {
        QCOMPARE(f.screen.errorText(), QStringLiteral("Incorrect username or password."));
        // After a refusal both fields keep what was typed, including a password of blanks.
        QCOMPARE(f.username()->text(), name);
        QCOMPARE(f.password()->text(), secret);
        QVERIFY(!f.session());
        // Spoken as it shows, and with the password, which waits for the next try.
        auto* error = f.screen.findChild<QLabel*>(QStringLiteral("loginErrorText"));
        // The error label carries the AlertMessage role, so it is spoken when it appears.
        QCOMPARE(QAccessible::queryAccessibleInterface(error)->role(), QAccessible::AlertMessage);
        QCOMPARE(Fixture::description(*f.password()), QStringLiteral("Incorrect username or password."));
        // After a refusal focus moves to the password, whose description carries the refusal until
        // the user types into it again.
        QCOMPARE(QApplication::focusWidget(), f.password());
        // One typed character drops the refusal from the password's description, which then falls
        // back to its placeholder.
        QTest::keyClicks(f.password(), QStringLiteral("x"));
        QCOMPARE(Fixture::description(*f.password()), f.password()->placeholderText());
    } else {
        QCOMPARE(f.screen.errorText(), QString());
        QVERIFY(f.session().has_value());
        QCOMPARE(f.session()->username, outcome);
    }
}

// With a WorkerGate on the database the attempt stays busy until gate.release(), so the busy look
// can be checked mid-attempt; submit() is called directly because the click path is covered in
// validation.
void TestLoginScreen::busyWhileSigningIn()
{
    Fixture f;
    // The gate is set before submit() so the attempt cannot finish before the busy checks run.
    test::WorkerGate gate(f.temp.db());
    f.fill(QStringLiteral("admin"), QStringLiteral("wrong-one"));
    f.screen.submit();
    QVERIFY(f.screen.isBusy());
    QVERIFY(!f.signIn()->isEnabled());
    QVERIFY(f.spinner()->isVisible());
    // While busy the button shows no text and is disabled while the spinner is visible; after
    // release the "SIGN IN" text comes back.
    QCOMPARE(f.signIn()->text(), QString());

    gate.release();
    QTRY_VERIFY(!f.screen.isBusy());
    QVERIFY(f.signIn()->isEnabled());
    QVERIFY(!f.spinner()->isVisible());
    QCOMPARE(f.signIn()->text(), QStringLiteral("SIGN IN"));
}

// Three submits: a refusal sets the error line, a submit stopped by validation (empty name) leaves
// it as it was, and a valid submit clears it at once, before its own gated attempt sets it again.
void TestLoginScreen::errorLineStaysUntilTheNextValidSubmit()
{
    Fixture f;
    f.fill(QStringLiteral("admin"), QStringLiteral("wrong-one"));
    f.screen.submit();
    QTRY_COMPARE(f.screen.errorText(), QStringLiteral("Incorrect username or password."));

    // An empty name with a changed password: validation stops this one, so the previous refusal
    // must still show.
    f.fill(QString(), QStringLiteral("edited"));
    f.screen.submit();  // stopped by the validation
    QCOMPARE(f.screen.errorText(), QStringLiteral("Incorrect username or password."));

    // Gated so the cleared error line can be seen before the second refusal sets it back.
    test::WorkerGate gate(f.temp.db());
    f.fill(QStringLiteral("admin"), QStringLiteral("wrong-two"));
    f.screen.submit();
    QCOMPARE(f.screen.errorText(), QString());
    gate.release();
    QTRY_COMPARE(f.screen.errorText(), QStringLiteral("Incorrect username or password."));
}

// Return in the user name moves focus to the password, and Return in the password submits;
// QTRY_VERIFY lets the focus change and the sign-in arrive through the event loop.
void TestLoginScreen::enterMovesOnThenSubmits()
{
    Fixture f;
    f.screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.screen));
    f.username()->setFocus();
    QTest::keyClicks(f.username(), QStringLiteral("admin"));
    // Keys go to the widget that holds focus here, so the earlier setFocus and active window are
    // what make Return act on the user name.
    QTest::keyClick(f.username(), Qt::Key_Return);
    QTRY_VERIFY(f.password()->hasFocus());
    QTest::keyClicks(f.password(), QStringLiteral("abcd1234"));
    QTest::keyClick(f.password(), Qt::Key_Return);
    QTRY_VERIFY(f.session().has_value());
}

// The eye action flips the echo mode between Password and Normal and changes its icon while the
// text stays as typed; the icon is compared as a rendered 20-pixel image.
void TestLoginScreen::eyeButtonTogglesWithoutTouchingTheText()
{
    Fixture f;
    f.password()->setText(QStringLiteral("s3cret"));
    QVERIFY(f.screen.isPasswordHidden());
    QCOMPARE(f.password()->echoMode(), QLineEdit::Password);
    // Captured while hidden, to show after the first trigger that the drawn icon differs.
    const QImage hiddenIcon = f.eye()->icon().pixmap(20).toImage();

    f.eye()->trigger();
    QCOMPARE(f.password()->echoMode(), QLineEdit::Normal);
    QCOMPARE(f.password()->text(), QStringLiteral("s3cret"));
    QVERIFY(f.eye()->icon().pixmap(20).toImage() != hiddenIcon);

    f.eye()->trigger();
    QCOMPARE(f.password()->echoMode(), QLineEdit::Password);
    QCOMPARE(f.password()->text(), QStringLiteral("s3cret"));
}

// A repository error, unlike a refusal, must still leave the screen usable: not busy, button
// enabled, the error shown with an "Error: " prefix and no session.
void TestLoginScreen::anErrorEndsTheBusyState()
{
    Fixture f;
    // Over 72 bytes of UTF-8 for an existing account: the sign-in fails with an error, not a refusal.
    f.fill(QStringLiteral("admin"), QString(73, QLatin1Char('p')));
    f.screen.submit();
    QTRY_VERIFY(!f.screen.isBusy());
    QVERIFY(f.signIn()->isEnabled());
    QCOMPARE(f.screen.errorText(), QStringLiteral("Error: Password must not be longer than 72 bytes in UTF-8."));
    QVERIFY(!f.session());

    // The valid retry shows the error left nothing behind that blocks the next attempt.
    f.fill(QStringLiteral("admin"), QStringLiteral("abcd1234"));
    f.screen.submit();
    QTRY_VERIFY(f.session().has_value());
}

// A screen reader reads each field by its label, not by the hint that goes once typing starts, and
// finds the label through the field's "labelled by" link.
void TestLoginScreen::fieldsAreNamedByTheirLabels_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    QTest::newRow("user name") << "usernameField"
                               << "Username";
    QTest::newRow("password") << "passwordField"
                              << "Password";
}

// The accessible Name must equal the label text, and the Label relation must list exactly that one
// label, so a missing or second link fails the comparison.
void TestLoginScreen::fieldsAreNamedByTheirLabels()
{
    QFETCH(QString, field);
    QFETCH(QString, label);
    Fixture f;
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(f.screen.findChild<QLineEdit*>(field));
    QCOMPARE(read->text(QAccessible::Name), label);
    QStringList labels;
    // relations() gives pairs of the other interface and the relation flags; only the other side's
    // name is kept.
    for (const auto& [other, relation] : read->relations(QAccessible::Label))
        labels << other->text(QAccessible::Name);
    QCOMPARE(labels, QStringList{label});
}

// QTEST_MAIN builds a QApplication, which the shown widgets need.
QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
