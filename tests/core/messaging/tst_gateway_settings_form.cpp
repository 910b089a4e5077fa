/*
 * Tests GatewaySettingsForm, the editable text between a stored MessagingConfig and the settings
 * saved back. fromConfig fills the form from the stored settings but leaves both passwords unset.
 * build(stored) turns the typed text into a MessagingConfig: it trims text, uses defaults for
 * blank or unreadable numbers, and keeps a stored password only while its SMS address or SMTP host
 * and port are unchanged. problems(stored) gives one optional message per field. test(stored,
 * clock, timeouts) sends a trial request with the unsaved values to a recording T200StandIn or
 * YeastarStandIn on loopback. The stored config passed to build, problems, needsSmsPassword and
 * test is what decides whether a stored password may be used.
 */
#include "core/messaging/gateway_settings_form.h"

#include "support/t200_stand_in.h"
#include "support/ui_await.h"
#include "support/yeastar_stand_in.h"

#include <QTest>

using namespace virav;

namespace {

using namespace std::chrono_literals;

// Both limits are 2000 ms, long enough for loopback servers so that only the cases meant to fail
// do.
const HttpTimeouts kFormTimeouts{2000ms, 2000ms};

// The stored settings most cases start from. Both passwords are set, so each case can see whether
// build keeps or drops them. The throttle of 7000 and SMTP port 2525 differ from every default
// these tests show (4000, 10000, 587), so reading them back proves they came from storage.
MessagingConfig storedSettings()
{
    MessagingConfig stored;
    stored.smsUrl = QStringLiteral("http://127.0.0.1:9");
    stored.smsUser = QStringLiteral("old");
    stored.smsPass = QStringLiteral("stored sms secret");
    stored.smtpPass = QStringLiteral("stored smtp secret");
    stored.throttleMs = 7000;
    stored.smtpPort = 2525;
    return stored;
}

}  // namespace

class TestGatewaySettingsForm : public QObject {
    Q_OBJECT

private slots:
    void formShowsStoredSettingsButNoPassword();
    void typeSwitchProposesItsThrottle();
    void build_data();
    void build();
    void passwords();
    void throttleOfZeroOrLessIsRefused_data();
    void throttleOfZeroOrLessIsRefused();
    void addressesAndPortsAreRefusedWhenNotUsable_data();
    void addressesAndPortsAreRefusedWhenNotUsable();
    void testUsesTheUnsavedT200Settings();
    void yeastarTestLogsInAndIgnoresTheTestNumber();
    void testWithoutUrlAsksNothing();
    void storedPasswordStaysWithItsAddress_data();
    void storedPasswordStaysWithItsAddress();
    void storedSmtpPasswordStaysWithItsServer_data();
    void storedSmtpPasswordStaysWithItsServer();
    void aChangedAddressNeverReceivesTheStoredPassword_data();
    void aChangedAddressNeverReceivesTheStoredPassword();
};

void TestGatewaySettingsForm::formShowsStoredSettingsButNoPassword()
{
    // Numbers appear as text in the form. 7000 and 2525 become "7000" and "2525".
    const GatewaySettingsForm form = GatewaySettingsForm::fromConfig(storedSettings());
    QCOMPARE(form.baseUrl, QStringLiteral("http://127.0.0.1:9"));
    QCOMPARE(form.throttle, QStringLiteral("7000"));
    QCOMPARE(form.smtpPort, QStringLiteral("2525"));
    // An unset optional password means the form never holds the stored secret. A typed value is
    // what sets it.
    QVERIFY(!form.password);
    QVERIFY(!form.smtpPassword);
    // Saved untouched, the form gives back what is stored.
    QCOMPARE(form.build(storedSettings()), storedSettings());
}

void TestGatewaySettingsForm::typeSwitchProposesItsThrottle()
{
    // A default form. Its gatewayType before any choice is not checked here.
    GatewaySettingsForm form;
    form.throttle = QStringLiteral("1234");
    form.testNumber = QStringLiteral("0917");
    // Choosing a type replaces whatever throttle was typed with that type's proposal: 1234 becomes
    // 4000 for kYeastar.
    form.chooseGatewayType(GatewaySettingsForm::kYeastar);
    QCOMPARE(form.throttle, QStringLiteral("4000"));
    form.throttle = QStringLiteral("999");
    // Again overwrites a typed value: 999 becomes 10000 for kT200.
    form.chooseGatewayType(GatewaySettingsForm::kT200);
    QCOMPARE(form.throttle, QStringLiteral("10000"));
    // Choosing no type leaves gatewayType at "t200" and does not touch the test number. A type
    // switch never clears testNumber either.
    form.chooseGatewayType(std::nullopt);
    QCOMPARE(form.gatewayType, QStringLiteral("t200"));
    QCOMPARE(form.testNumber, QStringLiteral("0917"));
}

void TestGatewaySettingsForm::build_data()
{
    QTest::addColumn<GatewaySettingsForm>("form");
    QTest::addColumn<MessagingConfig>("expected");

    // A form typed from scratch. Every text has stray blanks, the address has trailing slashes,
    // and the throttle is not a number.
    GatewaySettingsForm typed;
    typed.gatewayType = GatewaySettingsForm::kYeastar;
    typed.baseUrl = QStringLiteral("  http://10.0.0.5:80// ");
    typed.user = QStringLiteral(" api ");
    typed.trunk = QStringLiteral("  ");
    typed.port = QString();
    typed.reportPort = QStringLiteral(" 8261 ");
    typed.throttle = QStringLiteral("soon");
    typed.smtpHost = QStringLiteral(" smtp.example.com ");
    typed.smtpPort = QString();
    typed.smtpUser = QStringLiteral(" me ");
    typed.smtpFrom = QStringLiteral(" me@example.com ");
    MessagingConfig expected;
    expected.gatewayType = QStringLiteral("yeastar");
    expected.smsUrl = QStringLiteral("http://10.0.0.5:80");
    expected.smsUser = QStringLiteral("api");
    // Fields left out of expected (trunk, SIM port, throttle, SMTP port, both passwords) must
    // equal a default MessagingConfig. Blank trunk, empty ports and the unreadable "soon"
    // therefore take the defaults.
    expected.smsReportPort = QStringLiteral("8261");
    expected.smtpHost = QStringLiteral("smtp.example.com");
    expected.smtpUser = QStringLiteral("me");
    expected.smtpFrom = QStringLiteral("me@example.com");
    // Another address and another server: the stored passwords stay behind.
    QTest::newRow("normalised, defaults for blanks and unreadable numbers") << typed << expected;

    // Starts from the stored settings, so the address and both passwords are unchanged unless a
    // row changes them.
    GatewaySettingsForm numbers = GatewaySettingsForm::fromConfig(storedSettings());
    // An emptied user is saved empty, not replaced by the stored one.
    numbers.user = QString();
    numbers.throttle = QStringLiteral(" 2500 ");
    numbers.smtpPort = QStringLiteral("465");
    // The SIM port field is a comma list kept as text. Only the blanks around it are trimmed: "
    // 1,2 " becomes "1,2".
    numbers.port = QStringLiteral(" 1,2 ");
    MessagingConfig numbersExpected = storedSettings();
    numbersExpected.smsUser = QString();
    numbersExpected.throttleMs = 2500;
    numbersExpected.smtpPort = 465;
    numbersExpected.smsPort = QStringLiteral("1,2");
    // The same address keeps the stored password; no SMTP host is no server, whatever its port.
    QTest::newRow("numbers read") << numbers << numbersExpected;
}

void TestGatewaySettingsForm::build()
{
    QFETCH(GatewaySettingsForm, form);
    QFETCH(MessagingConfig, expected);
    // The same stored settings are passed in, so password carry-over is judged against what each
    // row started from.
    QCOMPARE(form.build(storedSettings()), expected);
}

void TestGatewaySettingsForm::passwords()
{
    GatewaySettingsForm form;
    form.password = QStringLiteral("  new secret ");
    form.smtpPassword = QString();
    const MessagingConfig built = form.build(storedSettings());
    // Passwords are not trimmed like other fields. Leading and trailing blanks are kept as typed.
    QCOMPARE(built.smsPass, QStringLiteral("  new secret "));
    // Typed empty is a choice: the stored password goes.
    QCOMPARE(built.smtpPass, QString());
}

void TestGatewaySettingsForm::throttleOfZeroOrLessIsRefused_data()
{
    QTest::addColumn<QString>("throttle");
    QTest::addColumn<bool>("refused");

    // The field is trimmed before being read, so " -100 " is read as -100 and refused.
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("negative") << " -100 " << true;
    QTest::newRow("one") << "1" << false;
    // An unreadable throttle is not flagged because build falls back to the default for it, as the
    // build rows show.
    QTest::newRow("unreadable takes the default") << "fast" << false;
}

void TestGatewaySettingsForm::throttleOfZeroOrLessIsRefused()
{
    QFETCH(QString, throttle);
    QFETCH(bool, refused);
    GatewaySettingsForm form;
    form.throttle = throttle;
    // An empty stored config is passed. The throttle check does not depend on it, and any() shows
    // no other field of a default form is flagged.
    QCOMPARE(form.problems({}).throttle.has_value(), refused);
    QCOMPARE(form.problems({}).any(), refused);
    if (refused)
        QCOMPARE(*form.problems({}).throttle,
                 QStringLiteral("The throttle must be a whole number of milliseconds above 0."));
}

void TestGatewaySettingsForm::addressesAndPortsAreRefusedWhenNotUsable_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");

    // A blank address is allowed: it means working without a gateway.
    QTest::newRow("blank address: offline") << "t200"
                                            << "baseUrl"
                                            << "  " << false;
    QTest::newRow("http address with port") << "t200"
                                            << "baseUrl"
                                            << " http://10.0.0.5:80// " << false;
    // An https host name with a path is accepted for either type.
    QTest::newRow("https host name with a path") << "yeastar"
                                                 << "baseUrl"
                                                 << "https://gw.office.lan/api" << false;
    QTest::newRow("markup") << "t200"
                            << "baseUrl"
                            << "<b>x</b>" << true;
    QTest::newRow("markup as the host") << "t200"
                                        << "baseUrl"
                                        << "http://<b>x</b>" << true;
    QTest::newRow("no scheme") << "t200"
                               << "baseUrl"
                               << "10.0.0.5:80" << true;
    QTest::newRow("another scheme") << "t200"
                                    << "baseUrl"
                                    << "ftp://10.0.0.5" << true;
    QTest::newRow("no host") << "t200"
                             << "baseUrl"
                             << "http://" << true;
    // User info and a query are both refused, even though the scheme and host are valid.
    QTest::newRow("a user in the address") << "t200"
                                           << "baseUrl"
                                           << "http://admin:pw@10.0.0.5" << true;
    QTest::newRow("a query") << "t200"
                             << "baseUrl"
                             << "http://10.0.0.5/?x=1" << true;
    // The port in the address is range-checked too, not only the port fields.
    QTest::newRow("a port above 65535 in the address") << "t200"
                                                       << "baseUrl"
                                                       << "http://10.0.0.5:70000" << true;
    // The SIM port list is trimmed per entry, and each entry must be 1 to 65535. Blank means the
    // first port.
    QTest::newRow("one SIM port") << "t200"
                                  << "port"
                                  << " 2 " << false;
    QTest::newRow("several SIM ports") << "t200"
                                       << "port"
                                       << "1, 2,4" << false;
    QTest::newRow("blank SIM port: the first") << "t200"
                                               << "port"
                                               << "" << false;
    // Exponent notation is not read as a number, so "1e9" is refused in every port field.
    QTest::newRow("SIM port 1e9") << "t200"
                                  << "port"
                                  << "1e9" << true;
    QTest::newRow("SIM port 0") << "t200"
                                << "port"
                                << "0" << true;
    QTest::newRow("SIM port 65536") << "t200"
                                    << "port"
                                    << "65536" << true;
    // One bad entry refuses the whole list.
    QTest::newRow("a bad SIM port among good ones") << "t200"
                                                    << "port"
                                                    << "1,x" << true;
    // The SIM ports are only checked for t200, and the report port only for yeastar, so a bad
    // value in the other type's field passes.
    QTest::newRow("SIM port of another type is not read") << "yeastar"
                                                          << "port"
                                                          << "1e9" << false;
    QTest::newRow("report port") << "yeastar"
                                 << "reportPort"
                                 << "8260" << false;
    QTest::newRow("blank report port") << "yeastar"
                                       << "reportPort"
                                       << " " << false;
    QTest::newRow("report port 1e9") << "yeastar"
                                     << "reportPort"
                                     << "1e9" << true;
    QTest::newRow("report port negative") << "yeastar"
                                          << "reportPort"
                                          << "-1" << true;
    QTest::newRow("report port of the t200 is not read") << "t200"
                                                         << "reportPort"
                                                         << "x" << false;
    QTest::newRow("SMTP port") << "t200"
                               << "smtpPort"
                               << "465" << false;
    // A blank SMTP port is allowed and takes 587.
    QTest::newRow("blank SMTP port: 587") << "t200"
                                          << "smtpPort"
                                          << "" << false;
    QTest::newRow("SMTP port 1e9") << "t200"
                                   << "smtpPort"
                                   << "1e9" << true;
    // 65535 is the inclusive upper bound. 99999 is refused.
    QTest::newRow("SMTP port 65535") << "t200"
                                     << "smtpPort"
                                     << "65535" << false;
    QTest::newRow("SMTP port 99999") << "t200"
                                     << "smtpPort"
                                     << "99999" << true;
}

void TestGatewaySettingsForm::addressesAndPortsAreRefusedWhenNotUsable()
{
    QFETCH(QString, type);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, refused);
    GatewaySettingsForm form;
    form.gatewayType = type;
    // A default Problems has every field unset. Comparing the whole struct makes any unexpected
    // extra problem fail the row.
    GatewaySettingsForm::Problems expected;
    const auto problem = [&](const char* words) {
        // Yields the message only for a refused row, so accepted rows expect that field unset too.
        return refused ? std::optional(QString::fromUtf8(words)) : std::nullopt;
    };
    if (field == u"baseUrl") {
        form.baseUrl = text;
        expected.baseUrl =
            problem("Enter the gateway's address starting with http:// or https://, such as http://192.168.1.10:80.");
    } else if (field == u"port") {
        form.port = text;
        expected.port = problem("Each port is a whole number from 1 to 65535; separate several with commas.");
    } else if (field == u"reportPort") {
        form.reportPort = text;
        expected.reportPort = problem("The port is a whole number from 1 to 65535.");
    } else {
        form.smtpPort = text;
        expected.smtpPort = problem("The port is a whole number from 1 to 65535.");
    }
    QCOMPARE(form.problems({}), expected);
}

void TestGatewaySettingsForm::testUsesTheUnsavedT200Settings()
{
    test::T200StandIn gateway;
    GatewaySettingsForm form = GatewaySettingsForm::fromConfig(storedSettings());
    // The test gateway's address plus a trailing slash, which differs from the stored address. The
    // typed password below is what allows it to be sent.
    form.baseUrl = gateway.baseUrl() + QStringLiteral("/");
    form.user = QStringLiteral("typed");
    form.password = QStringLiteral("typed secret");
    // The number is trimmed, and its leading 0 becomes 63: " 09171234567 " is sent as destination
    // 639171234567.
    form.testNumber = QStringLiteral(" 09171234567 ");

    const GatewayTestResult result =
        test::awaitOnUiThread(form.test(storedSettings(), platform::systemClock(), kFormTimeouts));
    QVERIFY2(result.ok, qPrintable(result.detail));
    QCOMPARE(gateway.requests().size(), 1);
    const auto parameters = test::T200StandIn::parameters(gateway.requests().first());
    QVERIFY(parameters.contains({QStringLiteral("1500101"), QStringLiteral("account=typed")}));
    QVERIFY(parameters.contains({QStringLiteral("password"), QStringLiteral("typed secret")}));
    QVERIFY(parameters.contains({QStringLiteral("destination"), QStringLiteral("639171234567")}));

    // An HTTP 500 from the gateway makes the test result not ok, even though the request itself
    // went through.
    gateway.setReply(test::StandInReply::answer(500, "busy"));
    QVERIFY(!test::awaitOnUiThread(form.test(storedSettings(), platform::systemClock(), kFormTimeouts)).ok);
}

void TestGatewaySettingsForm::yeastarTestLogsInAndIgnoresTheTestNumber()
{
    // The server is built with the user name and a hex credential string that the login must match
    // for the form's password.
    test::YeastarStandIn gateway(QStringLiteral("api"), QStringLiteral("5ebe2294ecd0e0f08eab7690d2a6ee69"));
    GatewaySettingsForm form;
    form.chooseGatewayType(GatewaySettingsForm::kYeastar);
    form.baseUrl = gateway.baseUrl();
    form.user = QStringLiteral("api");
    form.password = QStringLiteral("secret");
    // This number must not be used. The single recorded request below being a login shows no
    // message was sent.
    form.testNumber = QStringLiteral("hidden for this type");

    const GatewayTestResult result =
        test::awaitOnUiThread(form.test(storedSettings(), platform::systemClock(), kFormTimeouts));
    QVERIFY2(result.ok, qPrintable(result.detail));
    QCOMPARE(result.detail, QStringLiteral("Connected — token acquired"));
    // Exactly one login and one request: the test ends once a token is acquired.
    QCOMPARE(gateway.loginCount(), 1);
    QCOMPARE(gateway.requests().size(), 1);
    // A caller that gives no clock gets the system's, not a crash of the token's time stamp.
    QVERIFY(test::awaitOnUiThread(form.test(storedSettings(), {}, kFormTimeouts)).ok);
}

void TestGatewaySettingsForm::testWithoutUrlAsksNothing()
{
    GatewaySettingsForm form;
    // Blank after trimming, so there is no address to contact.
    form.baseUrl = QStringLiteral("  ");
    const GatewayTestResult result =
        test::awaitOnUiThread(form.test(storedSettings(), platform::systemClock(), kFormTimeouts));
    // The result comes without any network request, and ok is false.
    QCOMPARE(result, (GatewayTestResult{QStringLiteral("No URL set"), false}));
}

void TestGatewaySettingsForm::storedPasswordStaysWithItsAddress_data()
{
    QTest::addColumn<QString>("storedUrl");
    QTest::addColumn<QString>("storedPass");
    QTest::addColumn<QString>("typedUrl");
    QTest::addColumn<std::optional<QString>>("typedPass");
    // The password build returns for the SMS gateway.
    QTest::addColumn<QString>("built");   // the password the settings carry
    // needsSmsPassword, problems().password and problems().any() must all agree with this column.
    QTest::addColumn<bool>("needsPass");  // the form refuses until one is typed

    const QString gw = QStringLiteral("http://10.0.0.5:8080");
    const QString secret = QStringLiteral("stored secret");
    const std::optional<QString> untouched;
    QTest::newRow("the saved address") << gw << secret << gw << untouched << secret << false;
    // Blanks and a trailing slash do not count as a different address.
    QTest::newRow("the saved address, blanks and a slash")
        << gw << secret << " http://10.0.0.5:8080/ " << untouched << secret << false;
    // Scheme and host are compared case-insensitively.
    QTest::newRow("scheme and host in capitals")
        << "http://gw.office.lan" << secret << "HTTP://GW.Office.LAN" << untouched << secret << false;
    // An explicit :80 on http equals no port.
    QTest::newRow("the scheme's own port written out")
        << "http://10.0.0.5" << secret << "http://10.0.0.5:80" << untouched << secret << false;
    // A different host, port, scheme or path drops the stored password and asks for a new one.
    QTest::newRow("another host") << gw << secret << "http://10.0.0.66:8080" << untouched << QString() << true;
    QTest::newRow("another port") << gw << secret << "http://10.0.0.5:8081" << untouched << QString() << true;
    QTest::newRow("another scheme") << gw << secret << "https://10.0.0.5:8080" << untouched << QString() << true;
    QTest::newRow("another path") << gw << secret << "http://10.0.0.5:8080/relay" << untouched << QString() << true;
    QTest::newRow("another host, the password typed")
        << gw << secret << "http://10.0.0.66:8080" << std::optional(QStringLiteral("new one"))
        << QStringLiteral("new one") << false;
    // Typing an empty password is a choice and needs nothing more.
    QTest::newRow("another host, typed empty")
        << gw << secret << "http://10.0.0.66:8080" << std::optional(QString()) << QString() << false;
    // A blank address drops the password without asking, since nothing will be contacted.
    QTest::newRow("no address: offline, the password goes") << gw << secret << "  " << untouched << QString() << false;
    // Nothing was stored, so there is nothing to keep or ask for.
    QTest::newRow("nothing stored to keep")
        << gw << QString() << "http://10.0.0.66:8080" << untouched << QString() << false;
    // A password stored with no address belongs to no address, so the first address entered needs
    // one typed.
    QTest::newRow("first address after none") << QString() << secret << gw << untouched << QString() << true;
}

void TestGatewaySettingsForm::storedPasswordStaysWithItsAddress()
{
    QFETCH(QString, storedUrl);
    QFETCH(QString, storedPass);
    QFETCH(QString, typedUrl);
    QFETCH(std::optional<QString>, typedPass);
    QFETCH(QString, built);
    QFETCH(bool, needsPass);
    MessagingConfig stored = storedSettings();
    stored.smsUrl = storedUrl;
    // Only the SMS address and password vary. The stored SMTP password stays fixed and must come
    // through every row.
    stored.smsPass = storedPass;
    GatewaySettingsForm form = GatewaySettingsForm::fromConfig(stored);
    form.baseUrl = typedUrl;
    form.password = typedPass;

    // build, needsSmsPassword and problems each take the same stored settings, so they must reach
    // the same judgement.
    QCOMPARE(form.build(stored).smsPass, built);
    QCOMPARE(form.needsSmsPassword(stored), needsPass);
    const GatewaySettingsForm::Problems problems = form.problems(stored);
    QCOMPARE(problems.password.has_value(), needsPass);
    QCOMPARE(problems.any(), needsPass);
    if (needsPass)
        QCOMPARE(*problems.password, QStringLiteral("The address changed: type the password again. The stored "
                                                    "password is sent only to the address it was saved with."));
    // The SMTP password is another place's: the SMS address leaves it as it was.
    QCOMPARE(form.build(stored).smtpPass, stored.smtpPass);
}

void TestGatewaySettingsForm::storedSmtpPasswordStaysWithItsServer_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<std::optional<QString>>("typedPass");
    QTest::addColumn<QString>("built");
    QTest::addColumn<bool>("needsPass");

    const std::optional<QString> untouched;
    // The secret from storedSettings, whose SMTP port 2525 is the saved port the rows compare
    // against.
    const QString secret = storedSettings().smtpPass;
    QTest::newRow("the saved server") << "smtp.office.lan"
                                      << "2525" << untouched << secret << false;
    // The host is compared trimmed and case-insensitively, and the port trimmed.
    QTest::newRow("the host in capitals, with blanks") << " SMTP.Office.lan "
                                                       << " 2525 " << untouched << secret << false;
    QTest::newRow("another host") << "smtp.elsewhere.example"
                                  << "2525" << untouched << QString() << true;
    // Changing only the port counts as another server.
    QTest::newRow("another port") << "smtp.office.lan"
                                  << "465" << untouched << QString() << true;
    QTest::newRow("another host, the password typed")
        << "smtp.elsewhere.example"
        << "2525" << std::optional(QStringLiteral("mail pass")) << QStringLiteral("mail pass") << false;
    // An empty host means no server, so the password goes without asking.
    QTest::newRow("no host: the password goes") << ""
                                                << "2525" << untouched << QString() << false;
}

void TestGatewaySettingsForm::storedSmtpPasswordStaysWithItsServer()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(std::optional<QString>, typedPass);
    QFETCH(QString, built);
    QFETCH(bool, needsPass);
    MessagingConfig stored = storedSettings();
    // The host the stored SMTP password belongs to. Port 2525 comes from storedSettings.
    stored.smtpHost = QStringLiteral("smtp.office.lan");
    GatewaySettingsForm form = GatewaySettingsForm::fromConfig(stored);
    form.smtpHost = host;
    form.smtpPort = port;
    form.smtpPassword = typedPass;

    QCOMPARE(form.build(stored).smtpPass, built);
    QCOMPARE(form.problems(stored).smtpPassword.has_value(), needsPass);
    QCOMPARE(form.problems(stored).any(), needsPass);
    // SMTP changes never affect the SMS password. The SMS address is not touched here.
    QCOMPARE(form.build(stored).smsPass, stored.smsPass);
}

void TestGatewaySettingsForm::aChangedAddressNeverReceivesTheStoredPassword_data()
{
    QTest::addColumn<bool>("toListener");  // the address typed: another listener, or the saved gateway
    QTest::addColumn<std::optional<QString>>("typedPass");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("passwordSent");  // what the address typed receives; empty: nothing at all

    const QString needed = QStringLiteral("The address changed: type the password again. The stored password is "
                                          "sent only to the address it was saved with.");
    // The saved gateway with an untouched password gets the stored secret. The blank SIM port
    // means port 1.
    QTest::newRow("the saved gateway, untouched") << false << std::optional<QString>() << "Sent via T200 (port 1)"
                                                  << "stored secret";
    // A changed address with no typed password gets nothing: the detail is the problem text and ok
    // is false.
    QTest::newRow("a listener, untouched") << true << std::optional<QString>() << needed << QString();
    QTest::newRow("a listener, typed") << true << std::optional(QStringLiteral("its own")) << "Sent via T200 (port 1)"
                                       << "its own";
}

// Two loopback gateways that record what they receive: the saved one, and a listener of someone
// who may open the settings.
void TestGatewaySettingsForm::aChangedAddressNeverReceivesTheStoredPassword()
{
    // Two servers on loopback. Only the one whose address was typed may be reached at all.
    QFETCH(bool, toListener);
    QFETCH(std::optional<QString>, typedPass);
    QFETCH(QString, detail);
    QFETCH(QString, passwordSent);
    test::T200StandIn saved;
    test::T200StandIn listener;
    MessagingConfig stored = storedSettings();
    stored.smsUrl = saved.baseUrl();
    stored.smsPass = QStringLiteral("stored secret");
    GatewaySettingsForm form = GatewaySettingsForm::fromConfig(stored);
    // The only difference between rows besides the password: which server's address is typed.
    form.baseUrl = toListener ? listener.baseUrl() : saved.baseUrl();
    form.password = typedPass;
    form.testNumber = QStringLiteral("09171234567");

    const GatewayTestResult result = test::awaitOnUiThread(form.test(stored, platform::systemClock(), kFormTimeouts));
    QCOMPARE(result.detail, detail);
    // A row expects ok exactly when some password was sent.
    QCOMPARE(result.ok, !passwordSent.isEmpty());
    const test::T200StandIn& reached = toListener ? listener : saved;
    const test::T200StandIn& other = toListener ? saved : listener;
    // The server not typed must never be contacted, whichever row.
    QCOMPARE(other.requests().size(), 0);
    // One request when a password is sent, otherwise none: the form refuses before any connection.
    QCOMPARE(reached.requests().size(), passwordSent.isEmpty() ? 0 : 1);
    if (!passwordSent.isEmpty())
        QVERIFY(test::T200StandIn::parameters(reached.requests().first())
                    .contains({QStringLiteral("password"), passwordSent}));
    // Nor do the settings it would save carry the stored password there.
    if (toListener)
        QVERIFY(form.build(stored).smsPass != stored.smsPass);
}

// QTEST_MAIN picks the application type from the Qt modules the test is built with, unlike the
// GUI-less main of the HTTP client test.
QTEST_MAIN(TestGatewaySettingsForm)
#include "tst_gateway_settings_form.moc"
