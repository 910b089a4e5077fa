/*
 * Table-driven QTest checks of two readers that turn an optional text cell into a qint64:
 * MasterlistValues::money, which yields whole cents, and MasterlistValues::wholeNumberOrZero,
 * which yields an integer. Each _data slot adds rows of a cell and its expected value, and the
 * matching slot fetches each row and compares. Cells that are absent, blank, unreadable or too
 * large for 64 bits all expect 0.
 */
#include "data/repositories/masterlist_values.h"

#include <QTest>

using namespace virav;

namespace {

// An empty optional, for a cell with no value at all, as against the "empty" rows that hold an
// empty string.
const std::optional<QString> kNone;

// Decodes the literal as UTF-8 so rows with the peso sign or a no-break space arrive intact; the
// result always holds a value.
std::optional<QString> text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

}  // namespace

class TestMasterlistValues : public QObject {
    Q_OBJECT

private slots:
    void money_data();
    void money();
    void wholeNumberOrZero_data();
    void wholeNumberOrZero();
};

void TestMasterlistValues::money_data()
{
    QTest::addColumn<std::optional<QString>>("cell");
    QTest::addColumn<qint64>("cents");
    // Separators are dropped and the amount is scaled by 100: 1,234.50 becomes 123450 cents.
    QTest::newRow("thousands and centavos") << text("1,234.50") << qint64(123450);
    QTest::newRow("peso sign") << text("₱2,000") << qint64(200000);
    QTest::newRow("peso sign after the minus") << text("-₱15") << qint64(-1500);
    QTest::newRow("negative") << text("-15") << qint64(-1500);
    QTest::newRow("explicit plus") << text("+7.1") << qint64(710);
    QTest::newRow("white space around") << text("\u00A0 42 \t") << qint64(4200);
    QTest::newRow("leading point") << text(".5") << qint64(50);
    QTest::newRow("trailing point") << text("5.") << qint64(500);
    // Decimal digits round on the text, not on a double: 0.285 as a double is 0.28499...
    QTest::newRow("half away from zero") << text("0.285") << qint64(29);
    QTest::newRow("negative half away from zero") << text("-0.285") << qint64(-29);
    // 1234.5049 is 123450.49 cents; the digits past the second decimal are below half, so the
    // value rounds down to 123450.
    QTest::newRow("below the half") << text("1234.5049") << qint64(123450);
    // 1.5e3 is 1500, which is 150000 cents.
    QTest::newRow("exponent") << text("1.5e3") << qint64(150000);
    QTest::newRow("letters") << text("abc") << qint64(0);
    QTest::newRow("NaN") << text("NaN") << qint64(0);
    QTest::newRow("Infinity") << text("Infinity") << qint64(0);
    QTest::newRow("inner space") << text("1 234") << qint64(0);
    QTest::newRow("two points") << text("1.2.3") << qint64(0);
    QTest::newRow("sign only") << text("-") << qint64(0);
    QTest::newRow("empty") << text("") << qint64(0);
    QTest::newRow("blank") << text("  ") << qint64(0);
    QTest::newRow("none") << kNone << qint64(0);
    // The exact cents sit just under the qint64 maximum of 9223372036854775807; near 2^63 a double
    // steps by 1024, so it could not carry this value exactly.
    QTest::newRow("largest exact") << text("92233720368547749") << qint64(9223372036854774900);
    // 1e30 in cents overflows qint64, and the row expects 0 rather than a wrapped or clamped
    // number.
    QTest::newRow("beyond 64 bits") << text("1e30") << qint64(0);
}

void TestMasterlistValues::money()
{
    QFETCH(std::optional<QString>, cell);
    QFETCH(qint64, cents);
    QCOMPARE(MasterlistValues::money(cell), cents);
}

void TestMasterlistValues::wholeNumberOrZero_data()
{
    QTest::addColumn<std::optional<QString>>("cell");
    QTest::addColumn<qint64>("number");
    QTest::newRow("plain") << text("45") << qint64(45);
    QTest::newRow("negative") << text("-3") << qint64(-3);
    // A decimal point is refused even when the fraction is zero.
    QTest::newRow("decimal is no whole number") << text("45.0") << qint64(0);
    QTest::newRow("letters") << text("45 days") << qint64(0);
    QTest::newRow("empty") << text("") << qint64(0);
    QTest::newRow("none") << kNone << qint64(0);
    // Twenty nines exceed the nineteen-digit qint64 range, so the row expects 0.
    QTest::newRow("beyond 64 bits") << text("99999999999999999999") << qint64(0);
}

void TestMasterlistValues::wholeNumberOrZero()
{
    QFETCH(std::optional<QString>, cell);
    QFETCH(qint64, number);
    QCOMPARE(MasterlistValues::wholeNumberOrZero(cell), number);
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMasterlistValues)
#include "tst_masterlist_values.moc"
