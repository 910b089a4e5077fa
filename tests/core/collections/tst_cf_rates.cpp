/*
 * Checks the per-bucket fee rates held as basis points. `CfRates::defaults` gives one rate per
 * bucket in the order of `Dpd::codes`, and `rateFor` looks a code up. `fromJson` reads optional
 * stored text and overlays numeric values onto the defaults by bucket key. Every fromJson row
 * checks both that the bucket order is kept and what each bucket's rate comes out as. The rows
 * cover missing or malformed text, ignored extra keys, non-numeric values under bucket keys,
 * fraction truncation and the limits of `int`.
 */
#include "core/collections/cf_rates.h"
#include "core/collections/dpd.h"

#include <QTest>

using namespace virav;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Default basis points by position in `Dpd::codes`: index 0 is "current", 1 is "30", 2 is "60", 3
// is "90", 4 is "120", 5 is "150", 6 is "180".
const QList<int> kDefaultBps{1500, 1500, 1800, 2000, 2500, 3000, 3500};

// Lists the bucket codes in stored order, so a comparison with `Dpd::codes()` checks both order
// and count.
QStringList bucketsOf(const CfRates& rates)
{
    QStringList buckets;
    for (const CfRate& rate : rates.rates())
        buckets << rate.bucket;
    return buckets;
}

// Lists the rates in the same stored order as `bucketsOf`.
QList<int> bpsOf(const CfRates& rates)
{
    QList<int> bps;
    for (const CfRate& rate : rates.rates())
        bps << rate.bps;
    return bps;
}

// Copies the defaults with one position replaced. For example, `defaultsWith(3, 2200)` changes the
// "90" bucket from 2000 to 2200.
QList<int> defaultsWith(qsizetype index, int bps)
{
    QList<int> values = kDefaultBps;
    values[index] = bps;
    return values;
}

}  // namespace

class TestCfRates : public QObject {
    Q_OBJECT

private slots:
    void defaultsHoldTheSevenBucketsInOrder();
    void rateForLooksUpTheBucket();
    void fromJson_data();
    void fromJson();
};

void TestCfRates::defaultsHoldTheSevenBucketsInOrder()
{
    QCOMPARE(bucketsOf(CfRates::defaults()), Dpd::codes());
    QCOMPARE(bpsOf(CfRates::defaults()), kDefaultBps);
    // A default-constructed `CfRates` holds the same rates as `defaults()`.
    QCOMPARE(CfRates(), CfRates::defaults());
}

void TestCfRates::rateForLooksUpTheBucket()
{
    const CfRates rates = CfRates::fromJson(QStringLiteral("{\"current\":1100,\"180\":4000}"));
    QCOMPARE(rates.rateFor(u"current"), 1100);
    // "90" is not in the JSON, so it keeps its default of 2000 while the two stored keys override
    // their buckets.
    QCOMPARE(rates.rateFor(u"90"), 2000);
    QCOMPARE(rates.rateFor(u"180"), 4000);
    // Codes outside the seven, including near misses, earn no fee.
    QCOMPARE(rates.rateFor(u"210"), 0);
    QCOMPARE(rates.rateFor(u"Current"), 0);
    QCOMPARE(rates.rateFor(u""), 0);
}

void TestCfRates::fromJson_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<QList<int>>("bps");

    const auto text = [](const char* json) { return std::optional<QString>(QString::fromUtf8(json)); };

    // Absent text, empty text and an empty object all give the defaults unchanged.
    QTest::newRow("no row") << std::optional<QString>() << kDefaultBps;
    QTest::newRow("empty text") << text("") << kDefaultBps;
    QTest::newRow("empty object") << text("{}") << kDefaultBps;
    QTest::newRow("only 90 stored") << text("{\"90\":2200}") << defaultsWith(3, 2200);
    // The JSON key order does not matter: the results always follow bucket order.
    QTest::newRow("all seven stored") << text(
                                             "{\"180\":7,\"150\":6,\"120\":5,\"90\":4,\"60\":3,\"30\":2,\"current\":1}")
                                      << QList<int>{1, 2, 3, 4, 5, 6, 7};
    // A null value counts as not stored, so "60" keeps 1800 while "30" takes 900.
    QTest::newRow("null keeps the default") << text("{\"60\":null,\"30\":900}") << defaultsWith(1, 900);
    QTest::newRow("fraction truncated") << text("{\"60\":1850.9}") << defaultsWith(2, 1850);
    // Truncation goes toward zero, so -10.7 becomes -10, not -11.
    QTest::newRow("negative fraction truncated toward zero") << text("{\"60\":-10.7}") << defaultsWith(2, -10);
    QTest::newRow("exponent form") << text("{\"120\":2.75e3}") << defaultsWith(4, 2750);
    QTest::newRow("extra keys of any kind ignored")
        << text("{\"90\":2200,\"210\":\"x\",\"Current\":[1],\"note\":{\"a\":true},\" 30\":false}")
        << defaultsWith(3, 2200);

    // A non-number under any bucket key throws away the whole object. The valid 900 for "30" is
    // dropped too, and all seven defaults come back.
    QTest::newRow("text under a bucket key") << text("{\"30\":900,\"90\":\"2200\"}") << kDefaultBps;
    QTest::newRow("boolean under a bucket key") << text("{\"current\":true}") << kDefaultBps;
    QTest::newRow("array under a bucket key") << text("{\"180\":[3500]}") << kDefaultBps;
    QTest::newRow("object under a bucket key") << text("{\"150\":{\"bps\":1}}") << kDefaultBps;

    // Anything that does not parse as a JSON object gives the defaults, including a string whose
    // content would itself be a valid object.
    QTest::newRow("malformed") << text("{\"90\": 22") << kDefaultBps;
    QTest::newRow("blank") << text("   ") << kDefaultBps;
    QTest::newRow("array") << text("[2200]") << kDefaultBps;
    QTest::newRow("number") << text("2200") << kDefaultBps;
    QTest::newRow("string") << text("\"{\\\"90\\\":2200}\"") << kDefaultBps;
    QTest::newRow("json null") << text("null") << kDefaultBps;

    QTest::newRow("largest int") << text("{\"90\":2147483647}") << defaultsWith(3, 2147483647);
    // Written as `-2147483647 - 1` because `2147483648` does not fit in `int`, so `-2147483648`
    // would be negating a wider literal.
    QTest::newRow("smallest int") << text("{\"90\":-2147483648}") << defaultsWith(3, -2147483647 - 1);
    // The range check applies after truncation: 2147483647.9 truncates to the largest `int` and is
    // accepted.
    QTest::newRow("fraction just under the limit") << text("{\"90\":2147483647.9}") << defaultsWith(3, 2147483647);
    // A value outside the `int` range, even by one, discards the whole object as a non-number
    // would.
    QTest::newRow("one past int") << text("{\"90\":2147483648}") << kDefaultBps;
    QTest::newRow("one below int") << text("{\"90\":-2147483649}") << kDefaultBps;
    QTest::newRow("past 64 bits unsigned") << text("{\"90\":18446744073709551615}") << kDefaultBps;
    QTest::newRow("past every integer") << text("{\"90\":1e300}") << kDefaultBps;
    QTest::newRow("huge negative") << text("{\"90\":-1e300}") << kDefaultBps;
}

void TestCfRates::fromJson()
{
    QFETCH(std::optional<QString>, text);
    QFETCH(QList<int>, bps);

    const CfRates rates = CfRates::fromJson(text);

    QCOMPARE(bucketsOf(rates), Dpd::codes());
    QCOMPARE(bpsOf(rates), bps);
}

// These tests need no application object, so the appless main runs the slots directly.
QTEST_APPLESS_MAIN(TestCfRates)
#include "tst_cf_rates.moc"
