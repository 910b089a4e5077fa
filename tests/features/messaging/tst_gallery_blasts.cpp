/*
 * Drives the blast screen and its gateway settings dialog through a `BlastScreenFixture` and saves
 * a gallery screenshot of each state: empty, loaded, sending, stopped, failed writes, long names,
 * and the dialog's test, refusal and load-failure views. Each block in `blastScreens` builds its
 * own fixture, so rows seeded in one block never reach another. `blastDialogs` shares one fixture
 * across three dialog openings, and Escape closes each dialog before the next one opens. The last
 * test checks that, after a run in the smallest window, the message bar covers no visible, enabled
 * button.
 */
#include "app/theme_installer.h"
#include "features/common/load_state_view.h"
#include "features/messaging/gateway_settings_dialog.h"
#include "support/t200_stand_in.h"
#include "support/ui/blast_screen_fixture.h"
#include "support/ui/gallery.h"
#include "support/ui/user_input.h"
#include "tables/clients_table.h"
#include "tables/message_templates_table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

using namespace virav;

namespace {

using test::BlastScreenFixture;

// Default shot size; `kBlastSmallShotSize` is used where long names must fit a smaller window.
constexpr QSize kBlastShotSize{1280, 800};
constexpr QSize kBlastSmallShotSize{960, 600};

// Inserts one client, six accounts with a mobile, an email, SMS consent and a campaign, and one
// SMS template. With `longNames` every client, debtor and campaign name is long enough to test how
// the screen fits text.
void seedBlastPortfolio(BlastScreenFixture& f, bool longNames)
{
    const QString longClient =
        QStringLiteral("Banco de Oro Universal Savings and Credit Card Receivables Portfolio — Metro Manila North");
    auto client =
        ClientsCompanion::insert(QStringLiteral("client-1"), longNames ? longClient : QStringLiteral("Acme Bank"));
    test::insertRow(f.temp, client);
    for (int i = 0; i < 6; ++i) {
        auto row =
            test::accountRow(longNames ? QStringLiteral("Maria Concepcion Dela Cruz-Villanueva y Santos %1").arg(i)
                                       : QStringLiteral("Debtor %1").arg(i));
        // Balances rise by account: i = 0 gives 100000, i = 5 gives 600000.
        row.outstandingCents = 100000 * (i + 1);
        // The index is appended, so each account gets its own mobile and email.
        row.mobile = std::optional<QString>(QStringLiteral("0917000000%1").arg(i));
        row.email = std::optional<QString>(QStringLiteral("debtor%1@example.com").arg(i));
        row.consentSms = true;
        row.campaign = std::optional<QString>(longNames ? QStringLiteral("Q1 2026 Credit Card Recovery Drive — Wave 3")
                                                        : QStringLiteral("Q1 Drive"));
        test::insertRow(f.temp, row);
    }
    auto reminder = MessageTemplatesCompanion::insert(QStringLiteral("t-1"), QStringLiteral("Reminder 1"),
                                                      QStringLiteral("Hi <CH Name>, your balance is <Outstanding>."));
    // Typed as "sms", so this template is the single entry the SMS template box waits for later.
    reminder.type = QStringLiteral("sms");
    test::insertRow(f.temp, reminder);
}

void shootBlast(QWidget& widget, const QString& name, QSize size = kBlastShotSize)
{
    // `QVERIFY` returns only from this helper on failure, so the calling test records the failure
    // but carries on.
    QVERIFY(test::saveGalleryShot(widget, name, size));
}

GatewaySettingsDialog* openBlastGatewayDialog(BlastScreenFixture& f)
{
    QTest::mouseClick(f.button("gatewaySettingsButton"), Qt::LeftButton);
    auto* dialog = test::shownChild<GatewaySettingsDialog>(*f.screen);
    if (dialog)
        (void)QTest::qWaitFor([&] { return dialog->primaryButton().isEnabled(); }, test::kBlastScreenWaitMs);
    return dialog;
}

}  // namespace

class TestGalleryBlasts : public QObject {
    Q_OBJECT

private slots:
    // Applied once before every test so that all shots use the light theme.
    void initTestCase() { ThemeInstaller::apply(*qApp, AppTheme::light()); }
    void blastScreens();
    void blastDialogs();
    void theOutcomeLeavesTheButtonsFreeInTheSmallestWindow();
};

void TestGalleryBlasts::blastScreens()
{
    {
        BlastScreenFixture f;
        // No rows are seeded, so both channels show their empty state.
        shootBlast(f.open(), QStringLiteral("blast_sms_empty"));
        shootBlast(f.open(QStringLiteral("email")), QStringLiteral("blast_email_empty"));
    }
    {
        BlastScreenFixture f;
        test::T200StandIn gateway;
        seedBlastPortfolio(f, false);
        f.storeGateway(gateway.baseUrl(), 600000);
        f.open();
        f.typeMessage(QStringLiteral("Hi <CH Name>, your balance is <Outstanding>. Please call us today."));
        shootBlast(*f.screen, QStringLiteral("blast_sms_loaded_live"));
        ConfirmDialog* confirm = f.pressSend();
        QVERIFY(confirm);
        shootBlast(*confirm, QStringLiteral("blast_sms_confirm_live"), {});
        QTest::mouseClick(&confirm->confirmButton(), Qt::LeftButton);
        // Waits until the run has processed exactly one message, so the "sending" shot catches the
        // run partway through.
        QTRY_COMPARE(f.container.read(blastRunProvider).counts.processed, 1);
        QApplication::setActiveWindow(f.screen.get());  // as the window manager does once the dialog is gone
        QTRY_VERIFY(f.button("stopButton")->hasFocus());
        shootBlast(*f.screen, QStringLiteral("blast_sms_sending"));
        // Switches to email mid-run, then back to SMS so Stop can be pressed on the screen that
        // owns the run.
        f.open(QStringLiteral("email"));
        shootBlast(*f.screen, QStringLiteral("blast_email_while_sms_sends"));
        f.open();
        // Stopped from the keyboard: Stop keeps the focus while the run ends, then the closing
        // line has it.
        f.button("stopButton")->setFocus();
        QTest::keyClick(f.button("stopButton"), Qt::Key_Space);
        QVERIFY(f.waitUntilIdle(5000));
        // Once idle, focus must have moved from Stop to the message bar, as the comment above
        // states.
        QVERIFY(f.screen->messageBar().hasFocus());
        shootBlast(*f.screen, QStringLiteral("blast_sms_stopped"));
    }
    {
        BlastScreenFixture f;
        seedBlastPortfolio(f, true);
        f.open();
        f.typeMessage(
            QStringLiteral("Hi <CH Name>, your balance is <Outstanding>. Please settle it at the nearest branch "
                           "or call our hotline before the end of the month to avoid further charges."));
        // Picks the second client filter entry; `waitCounted` then waits for the recount before
        // the shot is taken.
        test::chooseItem(*test::child<QComboBox>(*f.screen, QStringLiteral("clientFilter")), 1);
        f.waitCounted();
        shootBlast(*f.screen, QStringLiteral("blast_sms_long_names_small_window"), kBlastSmallShotSize);
        f.open(QStringLiteral("email"));
        QTest::keyClicks(test::child<QLineEdit>(*f.screen, QStringLiteral("subjectField")),
                         QStringLiteral("Final notice before endorsement"));
        f.typeMessage(QStringLiteral("Dear <CH Name>,\n\nYour account shows <Outstanding>.\n\nRegards"));
        shootBlast(*f.screen, QStringLiteral("blast_email_loaded"));
    }
    {
        // A template picked over a typed message asks first.
        BlastScreenFixture f;
        seedBlastPortfolio(f, false);
        f.open();
        f.typeMessage(QStringLiteral("Good morning <CH Name>, this is about your balance."));
        auto* box = test::child<QComboBox>(*f.screen, QStringLiteral("templateBox"));
        // The template box fills asynchronously; this waits for the one seeded SMS template.
        QTRY_COMPARE(box->count(), 1);
        test::chooseItem(*box, 0);
        auto* confirm = test::shownChild<ConfirmDialog>(*f.screen);
        QVERIFY(confirm);
        shootBlast(*confirm, QStringLiteral("blast_sms_replace_typed_message"), {});
        // Cancel closes the dialog before the fixture is destroyed.
        QTest::mouseClick(&confirm->cancelButton(), Qt::LeftButton);
    }
    {
        BlastScreenFixture f;
        // The id of "Gone" is kept so that its row can be deleted after the confirm dialog is up
        // and before the run starts.
        const qint64 gone = f.account(QStringLiteral("Gone"), 2000);
        f.account(QStringLiteral("Ana"), 1000);
        f.open();
        f.typeMessage(QStringLiteral("Hello"));
        ConfirmDialog* confirm = f.pressSend();
        QVERIFY(confirm);
        f.temp.run([gone](SqlConnection& c) {
            c.execute(QStringLiteral("DELETE FROM collection_accounts WHERE id = ?"), {gone});
        });
        QTest::mouseClick(&confirm->confirmButton(), Qt::LeftButton);
        QVERIFY(f.waitUntilIdle());
        // A long duration keeps the failure message on screen until the shot is taken.
        f.screen->messageBar().setDuration(60000);
        shootBlast(*f.screen, QStringLiteral("blast_sms_failed_write"));
    }
}

void TestGalleryBlasts::blastDialogs()
{
    BlastScreenFixture f;
    test::T200StandIn gateway;
    f.storeGateway(QStringLiteral("http://192.168.1.50:80"), 10000);
    f.open();
    {
        GatewaySettingsDialog* dialog = openBlastGatewayDialog(f);
        QVERIFY(dialog);
        shootBlast(*dialog, QStringLiteral("gateway_settings_t200"), {});
        test::retype(*test::child<QLineEdit>(*dialog, QStringLiteral("baseUrl")), gateway.baseUrl());
        // Another address: the stored password is not for it, and the field says so at once.
        shootBlast(*dialog, QStringLiteral("gateway_settings_password_for_a_new_address"), {});
        QTest::keyClicks(test::child<QLineEdit>(*dialog, QStringLiteral("smsPassword")), QStringLiteral("secret"));
        QTest::keyClicks(test::child<QLineEdit>(*dialog, QStringLiteral("testNumber")), QStringLiteral("09171234567"));
        QTest::mouseClick(test::child<QPushButton>(*dialog, QStringLiteral("testConnectionButton")), Qt::LeftButton);
        auto* result = test::child<QLabel>(*dialog, QStringLiteral("testResult"));
        QTRY_VERIFY_WITH_TIMEOUT(result->isVisible(), test::kBlastScreenWaitMs);
        shootBlast(*dialog, QStringLiteral("gateway_settings_test_ok"), {});
        // A throttle of 0 is refused on Save, and the dialog stays open for the shot.
        test::retype(*test::child<QLineEdit>(*dialog, QStringLiteral("throttle")), QStringLiteral("0"));
        QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
        shootBlast(*dialog, QStringLiteral("gateway_settings_throttle_refused"), {});
        // What is no gateway is refused under its field, at the smallest window too.
        test::retype(*test::child<QLineEdit>(*dialog, QStringLiteral("baseUrl")), QStringLiteral("<b>x</b>"));
        // The same invalid text goes into both ports, so both fields show their refusal at once.
        test::retype(*test::child<QLineEdit>(*dialog, QStringLiteral("smsPort")), QStringLiteral("1e9"));
        test::retype(*test::child<QLineEdit>(*dialog, QStringLiteral("smtpPort")), QStringLiteral("1e9"));
        QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
        shootBlast(*dialog, QStringLiteral("gateway_settings_refused_under_the_fields"), {});
        // Closes this dialog so the next block's click opens a fresh one with the stored settings.
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    {
        GatewaySettingsDialog* dialog = openBlastGatewayDialog(f);
        QVERIFY(dialog);
        // Switching the type to yeastar and testing produces the failed-test view.
        test::chooseData(*test::child<QComboBox>(*dialog, QStringLiteral("gatewayType")), QStringLiteral("yeastar"));
        QTest::mouseClick(test::child<QPushButton>(*dialog, QStringLiteral("testConnectionButton")), Qt::LeftButton);
        auto* result = test::child<QLabel>(*dialog, QStringLiteral("testResult"));
        QTRY_VERIFY_WITH_TIMEOUT(result->isVisible(), test::kBlastScreenWaitMs);
        shootBlast(*dialog, QStringLiteral("gateway_settings_yeastar_test_failed"), {});
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    {
        // The stored settings cannot be read: the error in place of the form, "Save" disabled.
        f.secrets.setFailing(test::MemorySecureStore::Operation::Read);
        QTest::mouseClick(f.button("gatewaySettingsButton"), Qt::LeftButton);
        auto* dialog = test::shownChild<GatewaySettingsDialog>(*f.screen);
        QVERIFY(dialog);
        // While stored settings cannot be read, the load-state view replaces the form and must
        // reach its Error state.
        auto* loadState = test::child<LoadStateView>(*dialog, QStringLiteral("gatewayLoadState"));
        QTRY_COMPARE_WITH_TIMEOUT(loadState->showing(), LoadStateView::Showing::Error, test::kBlastScreenWaitMs);
        QVERIFY(!dialog->primaryButton().isEnabled());
        shootBlast(*dialog, QStringLiteral("gateway_settings_load_failed"), {});
        QTest::keyClick(dialog, Qt::Key_Escape);
        // Clears the read failure so the secret store works again for any later use of this
        // fixture.
        f.secrets.setFailing(test::MemorySecureStore::Operation::Read, false);
    }
}

namespace {

// The part of widget that shows inside root (clipped by every ancestor), in root's coordinates.
QRect blastGalleryShownPart(const QWidget& widget, const QWidget& root)
{
    QRect shown = widget.rect();
    // Each step moves the rectangle into the parent's coordinates and clips it to the parent's
    // rect. Example: a 100×30 button at (650, 10) in a 704-wide parent becomes (650, 10, 54, 30).
    // The walk stops at `root` or at a widget without a parent.
    for (const QWidget* at = &widget; at != &root && at->parentWidget(); at = at->parentWidget()) {
        shown.translate(at->pos());
        shown &= at->parentWidget()->rect();
    }
    return shown;
}

}  // namespace

void TestGalleryBlasts::theOutcomeLeavesTheButtonsFreeInTheSmallestWindow()
{
    BlastScreenFixture f;
    f.account(QStringLiteral("Ana"), 1000);
    f.open();
    // The screen's room in the smallest window, beside the sidebar and under the top bar.
    f.screen->resize(704, 536);
    // Waits until the screen reports the new size before typing.
    QTRY_COMPARE(f.screen->size(), QSize(704, 536));
    f.typeMessage(QStringLiteral("Pay <CH Name>"));
    ConfirmDialog* confirm = f.pressSend();
    QVERIFY(confirm);
    // Return on the confirm dialog starts the run, as the confirm button does in the other tests.
    QTest::keyClick(confirm, Qt::Key_Return);
    QVERIFY(f.waitUntilIdle());
    QTRY_VERIFY(f.screen->messageBar().isVisible());
    QVERIFY(test::saveGalleryShot(*f.screen, QStringLiteral("blast_sms_outcome_small"), {704, 536}));
    // The bar's geometry is the area that every visible, enabled button must stay clear of.
    const QRect bar = f.screen->messageBar().geometry();
    int buttonsInSight = 0;
    for (const QAbstractButton* button : f.screen->findChildren<QAbstractButton*>()) {
        // Hidden or disabled buttons cannot be clicked, so they are not checked.
        if (!button->isVisible() || !button->isEnabled())
            continue;
        const QRect shown = blastGalleryShownPart(*button, *f.screen);
        // A button clipped away entirely has an empty shown part. It cannot overlap the bar, and
        // it does not count as in sight.
        buttonsInSight += shown.isEmpty() ? 0 : 1;
        // On failure, the message names the button by object name and text.
        QVERIFY2(!shown.intersects(bar), qPrintable(button->objectName() + u' ' + button->text()));
    }
    // Makes sure at least one button was actually checked, so the test cannot pass with nothing in
    // sight.
    QVERIFY(buttonsInSight > 0);
}

QTEST_MAIN(TestGalleryBlasts)
#include "tst_gallery_blasts.moc"
