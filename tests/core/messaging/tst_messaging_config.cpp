/*
 * Exercises MessagingConfig's JSON form and its derived flags. Each slot builds a config by hand,
 * with filledConfig or defaultsWith, or by parsing text through fromJson, then compares it with an
 * expected value. The tests fix several rules. toJson writes a fixed key order and leaves out both
 * passwords. Missing or null keys keep their own defaults. Any key of the wrong type, or text that
 * is not a JSON object, makes fromJson return a whole default config. Each data-driven slot pairs
 * an _data function that adds rows with a body that fetches and checks them.
 */
#include "core/messaging/messaging_config.h"

#include <QTest>

using namespace virav;

// Registering the type lets QTest::addColumn<MessagingConfig> and QFETCH hold it in a QVariant;
// without this the lenientForms rows could not carry an expected config.
Q_DECLARE_METATYPE(virav::MessagingConfig)

namespace {

// Sets every field to a non-default value, including both passwords, so any field that toJson
// drops or fromJson misreads shows up as a difference; for example throttleMs 2500 and smtpPort
// 465 differ from the defaults 10000 and 587.
MessagingConfig filledConfig()
{
    return MessagingConfig{
        .gatewayType = QStringLiteral("yeastar"),
        .smsUrl = QStringLiteral("http://10.0.0.5:80"),
        .smsUser = QStringLiteral("api"),
        .smsPass = QStringLiteral("sms-secret"),
        .smsTrunk = QStringLiteral("GSM2"),
        .smsPort = QStringLiteral("1,3"),
        .smsReportPort = QStringLiteral("8261"),
        .throttleMs = 2500,
        .smtpHost = QStringLiteral("smtp.example.ph"),
        .smtpPort = 465,
        .smtpUser = QStringLiteral("mailer"),
        .smtpPass = QStringLiteral("smtp-secret"),
        .smtpFrom = QStringLiteral("Collections <collect@example.ph>"),
    };
}

// Starts from a default-constructed config and applies the callable to it, so each row states only
// the fields it expects to differ from the defaults; the auto parameter makes this an abbreviated
// function template.
MessagingConfig defaultsWith(auto change)
{
    MessagingConfig config;
    change(config);
    return config;
}

}  // namespace

class TestMessagingConfig : public QObject {
    Q_OBJECT

private slots:
    void noTextGivesTheDefaults();
    void jsonHoldsEveryKeyButThePasswordsInOrder();
    void jsonRoundTripKeepsEverythingButThePasswords();
    void lenientForms_data();
    void lenientForms();
    void malformedTextGivesAllDefaults_data();
    void malformedTextGivesAllDefaults();
    void derivedValues_data();
    void derivedValues();
};

void TestMessagingConfig::noTextGivesTheDefaults()
{
    const MessagingConfig defaults;
    // An absent value and an empty string both count as no text and give a default config.
    QCOMPARE(MessagingConfig::fromJson(std::nullopt), defaults);
    QCOMPARE(MessagingConfig::fromJson(QString()), defaults);
    // These defaults are the values that toJson writes for a fresh config and that missing or null
    // keys fall back to.
    QCOMPARE(defaults.gatewayType, QStringLiteral("t200"));
    QCOMPARE(defaults.smsTrunk, QStringLiteral("GSM"));
    QCOMPARE(defaults.smsPort, QStringLiteral("1"));
    QCOMPARE(defaults.smsReportPort, QStringLiteral("8260"));
    QCOMPARE(defaults.throttleMs, 10000);
    QCOMPARE(defaults.smtpPort, 587);
}

void TestMessagingConfig::jsonHoldsEveryKeyButThePasswordsInOrder()
{
    // The whole compact string is compared, so reordering the keys, adding spaces or emitting a
    // smsPass or smtpPass key would each fail this check.
    QCOMPARE(
        MessagingConfig().toJson(),
        QString::fromUtf8(R"({"gatewayType":"t200","smsUrl":"","smsUser":"","smsTrunk":"GSM","smsPort":"1",)"
                          R"("smsReportPort":"8260","throttleMs":10000,"smtpHost":"","smtpPort":587,"smtpUser":"",)"
                          R"("smtpFrom":""})"));
    // The passwords are set here yet are still absent from the output, and the angle brackets in
    // smtpFrom pass through unescaped.
    QCOMPARE(filledConfig().toJson(),
             QString::fromUtf8(R"({"gatewayType":"yeastar","smsUrl":"http://10.0.0.5:80","smsUser":"api",)"
                               R"("smsTrunk":"GSM2","smsPort":"1,3","smsReportPort":"8261","throttleMs":2500,)"
                               R"("smtpHost":"smtp.example.ph","smtpPort":465,"smtpUser":"mailer",)"
                               R"("smtpFrom":"Collections <collect@example.ph>"})"));
}

void TestMessagingConfig::jsonRoundTripKeepsEverythingButThePasswords()
{
    // Both passwords are cleared from the expectation because toJson omits them, so a round trip
    // can only bring them back empty.
    MessagingConfig expected = filledConfig();
    expected.smsPass.clear();
    expected.smtpPass.clear();
    QCOMPARE(MessagingConfig::fromJson(filledConfig().toJson()), expected);

    // Non-ASCII letters, double quotes, a backslash and an em dash check that toJson escapes them
    // and fromJson restores them exactly.
    MessagingConfig unicode;
    unicode.smtpFrom = QStringLiteral("Señora \"Ñ\" — \\ ✓");
    QCOMPARE(MessagingConfig::fromJson(unicode.toJson()), unicode);
}

void TestMessagingConfig::lenientForms_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<MessagingConfig>("expected");

    // Each row is text that parses but is incomplete or uses a tolerated form; its expected config
    // differs from the defaults only in the fields the row sets.
    QTest::newRow("missing keys keep their defaults")
        << R"({"smsUrl":"http://gw"})" << defaultsWith([](auto& c) { c.smsUrl = QStringLiteral("http://gw"); });
    // A JSON null counts as missing, so the field keeps its default instead of making the whole
    // text invalid.
    QTest::newRow("null keys keep their defaults")
        << R"({"gatewayType":null,"smsPort":null,"throttleMs":null,"smtpPort":null,"smsUrl":"http://gw"})"
        << defaultsWith([](auto& c) { c.smsUrl = QStringLiteral("http://gw"); });
    // smsPort and smsReportPort accept a JSON number and store its decimal text, so 2 becomes "2".
    QTest::newRow("port stored as a number")
        << R"({"smsPort":2})" << defaultsWith([](auto& c) { c.smsPort = QStringLiteral("2"); });
    QTest::newRow("report port stored as a number")
        << R"({"smsReportPort":8262})" << defaultsWith([](auto& c) { c.smsReportPort = QStringLiteral("8262"); });
    // A boolean in a port field is also stored as text, giving "true"; in smsUrl or gatewayType a
    // non-string instead rejects the whole text.
    QTest::newRow("port stored as a boolean")
        << R"({"smsPort":true})" << defaultsWith([](auto& c) { c.smsPort = QStringLiteral("true"); });
    // Unknown keys are skipped whatever nested value they hold, and the known keys around them are
    // still read.
    QTest::newRow("unknown keys are ignored")
        << R"({"legacy":[1,{"a":2}],"gatewayType":"yeastar"})"
        << defaultsWith([](auto& c) { c.gatewayType = QStringLiteral("yeastar"); });
    // Integers exactly at the two ends of the 32-bit signed range are accepted; the malformed rows
    // reject values one beyond either end.
    QTest::newRow("whole numbers at the ends of the int range")
        << R"({"throttleMs":2147483647,"smtpPort":-2147483648})" << defaultsWith([](auto& c) {
               c.throttleMs = 2147483647;
               // The value is written as -2147483647 - 1 because the literal 2147483648 does not
               // fit in int, so -2147483648 would negate a wider type.
               c.smtpPort = -2147483647 - 1;
           });
    // Although toJson never writes them, fromJson still reads smsPass and smtpPass when they are
    // present as strings.
    QTest::newRow("clear-text passwords of an older version")
        << R"({"smsPass":"old-sms","smtpPass":"old-smtp"})" << defaultsWith([](auto& c) {
               c.smsPass = QStringLiteral("old-sms");
               c.smtpPass = QStringLiteral("old-smtp");
           });
}

void TestMessagingConfig::lenientForms()
{
    QFETCH(QString, json);
    QFETCH(MessagingConfig, expected);
    QCOMPARE(MessagingConfig::fromJson(json), expected);
}

void TestMessagingConfig::malformedTextGivesAllDefaults_data()
{
    // Every row also sets valid keys, which must be dropped with the bad one.
    QTest::addColumn<QString>("json");
    // good holds three valid keys and a trailing comma, so "{%1...}" makes a full object whose
    // only fault is the last key; the result must still be the plain defaults, which shows that no
    // partially filled config is kept.
    const QString good = QString::fromUtf8(R"("gatewayType":"yeastar","smsUrl":"http://gw","smsPort":"4",)");

    // Truncated text is a parse error.
    QTest::newRow("not JSON") << QString::fromUtf8(R"({"smsUrl":"http://gw",)");
    QTest::newRow("only white space") << QStringLiteral("  ");
    // Valid JSON that is not an object, such as a list, a bare string or null, is rejected as
    // well.
    QTest::newRow("a list") << QString::fromUtf8(R"(["smsUrl","http://gw"])");
    QTest::newRow("a string") << QString::fromUtf8(R"("http://gw")");
    QTest::newRow("null") << QStringLiteral("null");
    // Integer fields refuse a numeric string, unlike the port fields, which accept numbers.
    QTest::newRow("smtpPort holds a string") << QStringLiteral("{%1\"smtpPort\":\"587\"}").arg(good);
    QTest::newRow("throttleMs holds a fraction") << QStringLiteral("{%1\"throttleMs\":1.5}").arg(good);
    // 10000.0 is rejected even though its value is whole, so only integer syntax is accepted for
    // throttleMs.
    QTest::newRow("throttleMs holds 10000.0") << QStringLiteral("{%1\"throttleMs\":10000.0}").arg(good);
    // Values one past either end of int, and a value beyond 64 bits, are rejected rather than
    // wrapped or clamped.
    QTest::newRow("throttleMs past the int range") << QStringLiteral("{%1\"throttleMs\":2147483648}").arg(good);
    QTest::newRow("smtpPort below the int range") << QStringLiteral("{%1\"smtpPort\":-2147483649}").arg(good);
    QTest::newRow("smtpPort past 64 bits") << QStringLiteral("{%1\"smtpPort\":18446744073709551616}").arg(good);
    // These two rows put a valid key before or after the bad one, which shows that key order does
    // not decide the outcome.
    QTest::newRow("smsUrl holds a number") << QString::fromUtf8(R"({"smsPort":"4","smsUrl":5})");
    QTest::newRow("gatewayType holds a boolean") << QString::fromUtf8(R"({"smsUrl":"http://gw","gatewayType":false})");
    // Password keys follow the same string-only rule as the other text fields.
    QTest::newRow("smsPass holds a number") << QStringLiteral("{%1\"smsPass\":1234}").arg(good);
    QTest::newRow("smtpFrom holds an object") << QStringLiteral("{%1\"smtpFrom\":{}}").arg(good);
}

void TestMessagingConfig::malformedTextGivesAllDefaults()
{
    QFETCH(QString, json);
    // Every malformed row must equal a default-constructed config in every field.
    QCOMPARE(MessagingConfig::fromJson(json), MessagingConfig());
}

void TestMessagingConfig::derivedValues_data()
{
    QTest::addColumn<QString>("gatewayType");
    QTest::addColumn<QString>("smsUrl");
    QTest::addColumn<QString>("smtpHost");
    QTest::addColumn<bool>("isT200");
    QTest::addColumn<bool>("smsConfigured");
    QTest::addColumn<bool>("smtpConfigured");

    // isT200 depends only on gatewayType, while smsConfigured and smtpConfigured depend on whether
    // smsUrl and smtpHost hold anything other than blank characters.
    QTest::newRow("t200 with both hosts") << "t200"
                                          << "http://gw"
                                          << "smtp.x" << true << true << true;
    // A non-default type with a URL still counts as SMS-configured, so smsConfigured does not look
    // at the type.
    QTest::newRow("yeastar") << "yeastar"
                             << "http://gw"
                             << "" << false << true << false;
    // The type comparison is exact, so the upper-case form is not the default type.
    QTest::newRow("the type is case-sensitive") << "T200"
                                                << ""
                                                << "" << false << false << false;
    QTest::newRow("any other type") << "other"
                                    << ""
                                    << "" << false << false << false;
    // smsUrl holds a space, a tab, a no-break space and a byte-order mark, and all four must count
    // as blank for smsConfigured to be false.
    QTest::newRow("blank hosts") << "t200" << QStringLiteral(" \t\u00A0\uFEFF") << "  " << true << false << false;
}

void TestMessagingConfig::derivedValues()
{
    QFETCH(QString, gatewayType);
    QFETCH(QString, smsUrl);
    QFETCH(QString, smtpHost);
    MessagingConfig config;
    config.gatewayType = gatewayType;
    config.smsUrl = smsUrl;
    config.smtpHost = smtpHost;
    // QTEST fetches the named column of the current row and compares it with the computed flag.
    QTEST(config.isT200(), "isT200");
    QTEST(config.smsConfigured(), "smsConfigured");
    QTEST(config.smtpConfigured(), "smtpConfigured");
}

QTEST_GUILESS_MAIN(TestMessagingConfig)
#include "tst_messaging_config.moc"
