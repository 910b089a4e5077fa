/*
 * Tests ComplianceConfig, a five-field value holding the call window start and end hours, the
 * daily contact cap, the kill switch and the past-due override days, together with its JSON form.
 * toJsonText writes the fields in a fixed key order. fromJson reads optional text and returns the
 * defaults whenever the text, or any numeric field in it, cannot be used. copyWith replaces only
 * the fields that a ComplianceConfigChange sets.
 */
#include "core/compliance/compliance_config.h"

#include <QTest>

using namespace virav;

Q_DECLARE_METATYPE(ComplianceConfig)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestComplianceConfig : public QObject {
    Q_OBJECT

private slots:
    void defaultsAreTheDocumentedValues();
    void toJsonKeepsKeyOrderAndTypes();
    void roundTrip();
    void fromJson_data();
    void fromJson();
    void copyWithKeepsAbsentFields();
};

void TestComplianceConfig::defaultsAreTheDocumentedValues()
{
    // The braced order is start hour, end hour, cap, kill switch, override days, and a
    // default-constructed value must equal defaults().
    const ComplianceConfig expected{6, 22, 3, false, 15};
    QCOMPARE(ComplianceConfig::defaults(), expected);
    QCOMPARE(ComplianceConfig{}, expected);
}

void TestComplianceConfig::toJsonKeepsKeyOrderAndTypes()
{
    const ComplianceConfig config{7, 21, 5, true, 30};
    // Keys come out in field order with no spaces, numbers as integers and the switch as a JSON
    // boolean.
    QCOMPARE(config.toJsonText(), QStringLiteral("{\"callWindowStartHour\":7,\"callWindowEndHour\":21,"
                                                 "\"dailyFreqCap\":5,\"killSwitch\":true,\"pastDueOverrideDays\":30}"));
}

void TestComplianceConfig::roundTrip()
{
    // Zero and negative values must survive the round trip.
    const ComplianceConfig config{0, 23, 0, true, -1};
    QCOMPARE(ComplianceConfig::fromJson(config.toJsonText()), config);
}

void TestComplianceConfig::fromJson_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<ComplianceConfig>("expected");

    const ComplianceConfig defaults = ComplianceConfig::defaults();
    const auto text = [](const char* json) { return std::optional(QString::fromUtf8(json)); };

    // Absent, empty, non-object or unparsable text all give the defaults.
    QTest::newRow("none") << std::optional<QString>() << defaults;
    QTest::newRow("empty text") << text("") << defaults;
    QTest::newRow("array") << text("[]") << defaults;
    QTest::newRow("truncated object") << text("{") << defaults;
    QTest::newRow("not json") << text("kill") << defaults;
    QTest::newRow("number at top") << text("5") << defaults;
    QTest::newRow("empty object") << text("{}") << defaults;
    // One badly typed numeric field rejects the whole object, so the valid start hour and kill
    // switch in the same text are dropped too.
    QTest::newRow("cap as string poisons all")
        << text("{\"callWindowStartHour\":8,\"dailyFreqCap\":\"3\",\"killSwitch\":true}") << defaults;
    QTest::newRow("hour as bool") << text("{\"callWindowEndHour\":true}") << defaults;
    QTest::newRow("override as object") << text("{\"pastDueOverrideDays\":{}}") << defaults;
    QTest::newRow("start as array") << text("{\"callWindowStartHour\":[1],\"killSwitch\":true}") << defaults;
    // Numbers outside the 32-bit int range, including values past uint64 and a huge float, count
    // as bad fields and reset everything.
    QTest::newRow("above int range") << text("{\"dailyFreqCap\":2147483648,\"killSwitch\":true}") << defaults;
    QTest::newRow("below int range") << text("{\"dailyFreqCap\":-2147483649,\"killSwitch\":true}") << defaults;
    QTest::newRow("past uint64") << text("{\"dailyFreqCap\":18446744073709551616,\"killSwitch\":true}") << defaults;
    QTest::newRow("huge float") << text("{\"pastDueOverrideDays\":1e300,\"killSwitch\":true}") << defaults;
    // The exact int limits themselves are accepted.
    QTest::newRow("int range edges") << text("{\"dailyFreqCap\":2147483647,\"pastDueOverrideDays\":-2147483648}")
                                     << ComplianceConfig{6, 22, 2147483647, false, -2147483648};
    QTest::newRow("only cap") << text("{\"dailyFreqCap\":5}") << ComplianceConfig{6, 22, 5, false, 15};
    // Fractions are truncated toward zero: 6.9 becomes 6 and -2.5 becomes -2.
    QTest::newRow("fraction truncated") << text("{\"callWindowStartHour\":6.9,\"pastDueOverrideDays\":-2.5}")
                                        << ComplianceConfig{6, 22, 3, false, -2};
    // A null value counts as absent, so only that field takes its default.
    QTest::newRow("null takes default") << text("{\"callWindowEndHour\":null,\"dailyFreqCap\":1}")
                                        << ComplianceConfig{6, 22, 1, false, 15};
    QTest::newRow("kill switch true") << text("{\"killSwitch\":true}") << ComplianceConfig{6, 22, 3, true, 15};
    // The kill switch is set only by a JSON true; a string or number there leaves it false without
    // rejecting the other fields.
    QTest::newRow("kill switch string") << text("{\"killSwitch\":\"true\",\"dailyFreqCap\":4}")
                                        << ComplianceConfig{6, 22, 4, false, 15};
    QTest::newRow("kill switch one") << text("{\"killSwitch\":1,\"dailyFreqCap\":4}")
                                     << ComplianceConfig{6, 22, 4, false, 15};
    // Unknown keys are ignored.
    QTest::newRow("unknown key ignored") << text("{\"extra\":\"x\",\"callWindowStartHour\":9}")
                                         << ComplianceConfig{9, 22, 3, false, 15};
    // Keys may appear in any order.
    QTest::newRow("all five") << text("{\"pastDueOverrideDays\":30,\"killSwitch\":true,\"dailyFreqCap\":2,"
                                      "\"callWindowEndHour\":20,\"callWindowStartHour\":8}")
                              << ComplianceConfig{8, 20, 2, true, 30};
}

void TestComplianceConfig::fromJson()
{
    QFETCH(std::optional<QString>, text);
    QFETCH(ComplianceConfig, expected);
    QCOMPARE(ComplianceConfig::fromJson(text), expected);
}

void TestComplianceConfig::copyWithKeepsAbsentFields()
{
    const ComplianceConfig base{7, 21, 5, true, 30};
    // An empty change returns the base unchanged, and fields set to zero or false still count as
    // set and replace the base value.
    QCOMPARE(base.copyWith({}), base);
    QCOMPARE(base.copyWith({.dailyFreqCap = 0, .killSwitch = false}), (ComplianceConfig{7, 21, 0, false, 30}));
    QCOMPARE(base.copyWith({.callWindowStartHour = 1, .callWindowEndHour = 2, .pastDueOverrideDays = 3}),
             (ComplianceConfig{1, 2, 5, true, 3}));
}

QTEST_APPLESS_MAIN(TestComplianceConfig)
#include "tst_compliance_config.moc"
