/*
 * Pins Money's text forms for amounts held as qint64 centavos: format() with the peso sign,
 * plain() without it, formattedLength(), and parse(), which yields nullopt for text it refuses. A
 * German default locale is set before every case, so any form that used locale separators would
 * fail here. roundTrip ties the two directions together: parse must read back both printed forms
 * of each listed amount.
 */
#include "core/money/money.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace virav;

// Registers the optional type so QTest can carry it as a data column and compare it with QCOMPARE.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestMoney : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void format_data();
    void format();
    void parse_data();
    void parse();
    void roundTrip_data();
    void roundTrip();
};

// A regional setting with the other separators must not leak into any form.
void TestMoney::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestMoney::format_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("formatted");
    QTest::addColumn<QString>("plain");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("₱0.00") << QStringLiteral("0.00");
    QTest::newRow("five centavos") << qint64(5) << QStringLiteral("₱0.05") << QStringLiteral("0.05");
    // The minus comes before the peso sign, and one centavo keeps its leading zero: "-₱0.01".
    QTest::newRow("minus one centavo") << qint64(-1) << QStringLiteral("-₱0.01") << QStringLiteral("-0.01");
    QTest::newRow("thousands") << qint64(123456) << QStringLiteral("₱1,234.56") << QStringLiteral("1,234.56");
    QTest::newRow("negative") << qint64(-5000) << QStringLiteral("-₱50.00") << QStringLiteral("-50.00");
    QTest::newRow("millions") << qint64(123456789) << QStringLiteral("₱1,234,567.89") << QStringLiteral("1,234,567.89");
    QTest::newRow("exact million") << qint64(100000000) << QStringLiteral("₱1,000,000.00")
                                   << QStringLiteral("1,000,000.00");
    // This row ties kLargestCents to its twelve-digit peso text, so changing the constant changes
    // this expectation.
    QTest::newRow("largest") << Money::kLargestCents << QStringLiteral("₱999,999,999,999.99")
                             << QStringLiteral("999,999,999,999.99");
    QTest::newRow("three-digit group edge") << qint64(99999) << QStringLiteral("₱999.99") << QStringLiteral("999.99");
    // The magnitude here, 2^63 centavos, has no positive qint64, yet the expected text prints it
    // in full.
    QTest::newRow("most negative") << std::numeric_limits<qint64>::min()
                                   << QStringLiteral("-₱92,233,720,368,547,758.08")
                                   << QStringLiteral("-92,233,720,368,547,758.08");
}

void TestMoney::format()
{
    QFETCH(qint64, cents);
    QFETCH(QString, formatted);
    QFETCH(QString, plain);
    QCOMPARE(Money::format(cents), formatted);
    QCOMPARE(Money::plain(cents), plain);
    // formattedLength must equal the formatted QString's size for every row; the peso sign counts
    // as one UTF-16 unit.
    QCOMPARE(Money::formattedLength(cents), formatted.size());
}

void TestMoney::parse_data()
{
    using Amount = std::optional<qint64>;
    QTest::addColumn<QString>("text");
    QTest::addColumn<Amount>("cents");
    QTest::newRow("peso sign and commas") << QStringLiteral("₱1,234.50") << Amount(123450);
    QTest::newRow("blanks around") << QStringLiteral("  12 \t") << Amount(1200);
    QTest::newRow("negative") << QStringLiteral("-5") << Amount(-500);
    QTest::newRow("plus sign") << QStringLiteral("+7.5") << Amount(750);
    QTest::newRow("exponent") << QStringLiteral("1e3") << Amount(100000);
    // 0.125 pesos is 12.5 centavos; rounding half away from zero gives 13, and -0.125 gives -13.
    QTest::newRow("half rounds away from zero") << QStringLiteral("0.125") << Amount(13);
    QTest::newRow("negative half too") << QStringLiteral("-0.125") << Amount(-13);
    QTest::newRow("third decimal") << QStringLiteral("12.345") << Amount(1235);
    // The double nearest 1.005 lies just below it, so its value in centavos is under 100.5. The
    // expected 100 shows that rounding works on that binary value, not on the decimal text.
    QTest::newRow("1.005 lies below the half") << QStringLiteral("1.005") << Amount(100);
    QTest::newRow("leading point") << QStringLiteral(".5") << Amount(50);
    QTest::newRow("trailing point") << QStringLiteral("3.") << Amount(300);
    // An exponent too small for a double underflows to 0 and is accepted, unlike 1e400 below,
    // which is refused.
    QTest::newRow("underflow is zero") << QStringLiteral("1e-400") << Amount(0);
    // Ninety quadrillion pesos is 9e18 centavos, just under the qint64 maximum of
    // 9,223,372,036,854,775,807, so it is accepted.
    QTest::newRow("large amount") << QStringLiteral("90,000,000,000,000,000") << Amount(9'000'000'000'000'000'000);
    QTest::newRow("empty") << QString() << Amount();
    QTest::newRow("peso sign alone") << QStringLiteral("₱") << Amount();
    QTest::newRow("comma alone") << QStringLiteral(",") << Amount();
    QTest::newRow("letters") << QStringLiteral("abc") << Amount();
    QTest::newRow("inner blank") << QStringLiteral("1 000") << Amount();
    QTest::newRow("two points") << QStringLiteral("1.2.3") << Amount();
    QTest::newRow("other currency") << QStringLiteral("$5") << Amount();
    QTest::newRow("sign alone") << QStringLiteral("-") << Amount();
    QTest::newRow("NaN") << QStringLiteral("NaN") << Amount();
    QTest::newRow("Infinity") << QStringLiteral("Infinity") << Amount();
    QTest::newRow("minus inf") << QStringLiteral("-inf") << Amount();
    QTest::newRow("hexadecimal") << QStringLiteral("0x10") << Amount();
    QTest::newRow("exponent overflow") << QStringLiteral("1e400") << Amount();
    QTest::newRow("beyond 64 bits") << QStringLiteral("92233720368547758.08") << Amount();  // 2^63 centavos
    // -1e17 pesos is -1e19 centavos, below the qint64 minimum, so it is refused.
    QTest::newRow("beyond 64 bits negative") << QStringLiteral("-1e17") << Amount();
    // The exponents at the edge of 64 bits, where adding the mantissa's own order would overflow.
    QTest::newRow("largest 64-bit exponent") << QStringLiteral("12e9223372036854775807") << Amount();
    QTest::newRow("exponent past 64 bits") << QStringLiteral("12e9223372036854775808") << Amount();
    // At the lowest 64-bit exponent the amount is far below a centavo, so 0 is expected rather
    // than a refusal.
    QTest::newRow("smallest 64-bit exponent") << QStringLiteral("0.012e-9223372036854775808") << Amount(0);
    // An exponent one below the 64-bit range must still read as a tiny amount, giving 0.
    QTest::newRow("exponent below 64 bits") << QStringLiteral("5e-9223372036854775809") << Amount(0);
    // A negative amount with the largest exponent is refused as overflow, like the positive one.
    QTest::newRow("negative with the largest exponent") << QStringLiteral("-3e+9223372036854775807") << Amount();
}

void TestMoney::parse()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, cents);
    QCOMPARE(Money::parse(text), cents);
}

void TestMoney::roundTrip_data()
{
    QTest::addColumn<qint64>("cents");
    // The amounts reach ±1e14 centavos, a trillion pesos. 99,999,999,999,999 is the count that
    // formats as 999,999,999,999.99.
    for (const qint64 cents : {qint64(0), qint64(1), qint64(-99), qint64(100), qint64(123456), qint64(-7654321),
                               qint64(100'000'000'000'000), qint64(-100'000'000'000'000), qint64(99'999'999'999'999)})
        QTest::newRow(qPrintable(QString::number(cents))) << cents;
}

// Up to a trillion pesos either way every amount survives both text forms.
void TestMoney::roundTrip()
{
    QFETCH(qint64, cents);
    QCOMPARE(Money::parse(Money::format(cents)), std::optional<qint64>(cents));
    QCOMPARE(Money::parse(Money::plain(cents)), std::optional<qint64>(cents));
}

// Runs without an application object; nothing in these cases needs one.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
