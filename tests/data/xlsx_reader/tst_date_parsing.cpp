/*
 * Tests date and number parsing with data tables. DateParsing::parseDate and excelSerialToDate
 * return optional date-times; NumberText::wholeNumber and decimalNumber return optional numbers.
 * The optionals are registered as metatypes so a row can expect "no result". dateOf turns each
 * date result into a plain date, but only after checking that it is midnight UTC; otherwise the
 * comparison fails.
 */
#include "data/xlsx_reader/date_parsing.h"
#include "data/xlsx_reader/number_text.h"

#include <QTest>

#include <limits>

using namespace virav;

using Date = std::optional<QDate>;
using Whole = std::optional<qint64>;
using Decimal = std::optional<double>;

// Registration lets the optional types serve as QTest data columns.
Q_DECLARE_METATYPE(Date)
Q_DECLARE_METATYPE(Whole)
Q_DECLARE_METATYPE(Decimal)

namespace {

// Every result must be midnight UTC; the date alone is compared after that check.
Date dateOf(const std::optional<QDateTime>& value)
{
    if (!value)
        return std::nullopt;
    // An invalid QDate equals neither an expected date nor an empty optional, so a result with the
    // wrong time or zone fails the comparison.
    if (value->timeSpec() != Qt::UTC || value->time() != QTime(0, 0))
        return QDate();  // fails the comparison visibly
    return value->date();
}

}  // namespace

class TestDateParsing : public QObject {
    Q_OBJECT

private slots:
    void parseDate_data();
    void parseDate();
    void excelSerialToDate_data();
    void excelSerialToDate();
    void wholeNumber_data();
    void wholeNumber();
    void decimalNumber_data();
    void decimalNumber();
};

void TestDateParsing::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Date>("date");
    // Year first when the first part has four characters.
    QTest::newRow("2024-01-05") << "2024-01-05" << Date(QDate(2024, 1, 5));
    QTest::newRow("2024-1-5") << "2024-1-5" << Date(QDate(2024, 1, 5));
    QTest::newRow("2024/12/31") << "2024/12/31" << Date(QDate(2024, 12, 31));
    QTest::newRow("mixed separators 2024.01-05") << "2024.01-05" << Date(QDate(2024, 1, 5));
    // Day first otherwise, unless only month-first makes sense.
    QTest::newRow("05/01/2024") << "05/01/2024" << Date(QDate(2024, 1, 5));
    // Both parts could be months, so day first wins: 3 April.
    QTest::newRow("03/04/2024 is 3 April") << "03/04/2024" << Date(QDate(2024, 4, 3));
    // 13 cannot be a month, so the parts are read month first.
    QTest::newRow("01/13/2024 is 13 January") << "01/13/2024" << Date(QDate(2024, 1, 13));
    QTest::newRow("03/15/2024 is 15 March") << "03/15/2024" << Date(QDate(2024, 3, 15));
    QTest::newRow("13/13/2024") << "13/13/2024" << Date();
    // A two-digit year is taken as 20yy: 24 gives 2024, and 99 gives 2099 in the next row.
    QTest::newRow("5.1.24, two-digit year") << "5.1.24" << Date(QDate(2024, 1, 5));
    QTest::newRow("05-01-99 is 2099") << "05-01-99" << Date(QDate(2099, 1, 5));
    QTest::newRow("5/1/1999 stays 1999") << "5/1/1999" << Date(QDate(1999, 1, 5));
    // The day is not checked against the month's length: February 2024 has 29 days, so day 31 runs
    // two days on to 2 March.
    QTest::newRow("31/02/2024 runs into March") << "31/02/2024" << Date(QDate(2024, 3, 2));
    QTest::newRow("day 0") << "0/01/2024" << Date();
    QTest::newRow("day 32") << "2024-01-32" << Date();
    QTest::newRow("month 13, year first") << "2024-13-01" << Date();
    QTest::newRow("year 0") << "0000-01-05" << Date();
    QTest::newRow("trimmed, byte-order mark too")
        << QStringLiteral("\uFEFF 2024-01-05\u00A0") << Date(QDate(2024, 1, 5));
    // Not a calendar date although 6 to 10 characters long.
    QTest::newRow("one separator") << "2024-0105" << Date();
    QTest::newRow("second separator last") << "12/12/" << Date();
    QTest::newRow("letter first") << "x1/01/2024" << Date();
    QTest::newRow("a part is no number") << "1/a/2024" << Date();
    QTest::newRow("third part holds a separator") << "1/2/2024/5" << Date();
    QTest::newRow("digits only, 8 long") << "20240105" << Date();
    // A length of 6 to 10 means a calendar form only, so this 7-character text is not tried as a
    // serial and fails.
    QTest::newRow("45292.5, 7 long, is not a serial") << "45292.5" << Date();
    // Other lengths are serial day numbers.
    QTest::newRow("45292") << "45292" << Date(QDate(2024, 1, 1));
    QTest::newRow("45292.0416667") << "45292.0416667" << Date(QDate(2024, 1, 1));
    // 19999 is below the lowest accepted serial, 20000.
    QTest::newRow("19999") << "19999" << Date();
    // At 5 characters this is read as a serial number, which it is not.
    QTest::newRow("1-2-3, 5 long") << "1-2-3" << Date();
    QTest::newRow("NaN") << "NaN" << Date();
    QTest::newRow("Jan 5, 2024") << "Jan 5, 2024" << Date();
    QTest::newRow("empty") << "" << Date();
    QTest::newRow("blank") << "   " << Date();
}

void TestDateParsing::parseDate()
{
    QFETCH(QString, text);
    QFETCH(Date, date);
    QCOMPARE(dateOf(DateParsing::parseDate(text)), date);
}

void TestDateParsing::excelSerialToDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Date>("date");
    // Accepted serials run from 20000 (3 October 1954) to 80000 (11 January 2119) inclusive, and
    // any fraction is cut off.
    QTest::newRow("45292") << "45292" << Date(QDate(2024, 1, 1));
    QTest::newRow("fraction cut toward zero") << "45292.99" << Date(QDate(2024, 1, 1));
    QTest::newRow("blanks, sign, exponent") << " +4.5292e4 " << Date(QDate(2024, 1, 1));
    QTest::newRow("lowest") << "20000" << Date(QDate(1954, 10, 3));
    QTest::newRow("highest") << "80000" << Date(QDate(2119, 1, 11));
    QTest::newRow("just below") << "19999.999" << Date();
    // 80000.5 is refused though cutting it would give 80000, so the range is checked before the
    // fraction is dropped; the same holds for 19999.999.
    QTest::newRow("just above") << "80000.5" << Date();
    QTest::newRow("negative") << "-45292" << Date();
    QTest::newRow("thousands separator") << "45,292" << Date();
    QTest::newRow("Infinity") << "Infinity" << Date();
    QTest::newRow("empty") << "" << Date();
}

void TestDateParsing::excelSerialToDate()
{
    QFETCH(QString, text);
    QFETCH(Date, date);
    QCOMPARE(dateOf(DateParsing::excelSerialToDate(text)), date);
}

void TestDateParsing::wholeNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Whole>("value");
    QTest::newRow("digits") << "42" << Whole(42);
    QTest::newRow("blanks and minus") << " -7\t" << Whole(-7);
    QTest::newRow("plus") << "+3" << Whole(3);
    QTest::newRow("leading zeros") << "007" << Whole(7);
    // The bounds of qint64 are accepted, and one past the largest overflows and is refused.
    QTest::newRow("largest") << "9223372036854775807" << Whole(std::numeric_limits<qint64>::max());
    QTest::newRow("smallest") << "-9223372036854775808" << Whole(std::numeric_limits<qint64>::min());
    QTest::newRow("one past the largest") << "9223372036854775808" << Whole();
    QTest::newRow("empty") << "" << Whole();
    QTest::newRow("sign alone") << "-" << Whole();
    QTest::newRow("decimal point") << "1.0" << Whole();
    QTest::newRow("inner blank") << "1 2" << Whole();
    // Only ASCII digits count; these are not ASCII.
    QTest::newRow("non-ASCII digits") << QStringLiteral("\u0661\u0662") << Whole();
    // A byte-order mark is neither white space nor a digit, wherever it stands.
    QTest::newRow("byte-order mark first") << QStringLiteral("\uFEFF12") << Whole();
    QTest::newRow("byte-order mark last") << QStringLiteral("12\uFEFF") << Whole();
    QTest::newRow("byte-order mark after blanks") << QStringLiteral(" \uFEFF12") << Whole();
    // A no-break space counts as a blank and is trimmed, unlike the byte-order mark.
    QTest::newRow("no-break space around") << QStringLiteral("\u00A012\u00A0") << Whole(12);
}

// The UTF-8 form reads the same text to the same number.
void TestDateParsing::wholeNumber()
{
    QFETCH(QString, text);
    QFETCH(Whole, value);
    QCOMPARE(NumberText::wholeNumber(text), value);
    // The UTF-8 overload gets the same text as bytes, including the non-ASCII blanks and marks.
    QCOMPARE(NumberText::wholeNumber(QByteArrayView(text.toUtf8())), value);
}

void TestDateParsing::decimalNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Decimal>("value");
    QTest::newRow("integer") << "12" << Decimal(12);
    QTest::newRow("leading point") << ".5" << Decimal(0.5);
    QTest::newRow("trailing point") << "5." << Decimal(5);
    QTest::newRow("exponent") << "1e3" << Decimal(1000);
    QTest::newRow("signed everything") << " -2.5E+2 " << Decimal(-250);
    QTest::newRow("plus sign") << "+0.25" << Decimal(0.25);
    // An underflow rounds to zero and is accepted, whereas an overflow in the next row is refused.
    QTest::newRow("too small for a double is zero") << "1e-400" << Decimal(0);
    QTest::newRow("too large for a double") << "1e400" << Decimal();
    QTest::newRow("NaN") << "NaN" << Decimal();
    QTest::newRow("Infinity") << "Infinity" << Decimal();
    QTest::newRow("inf") << "inf" << Decimal();
    QTest::newRow("point alone") << "." << Decimal();
    QTest::newRow("exponent alone") << "e5" << Decimal();
    // An exponent mark needs at least one digit after its sign.
    QTest::newRow("exponent without digits") << "1e+" << Decimal();
    QTest::newRow("blank before the exponent") << "1 e5" << Decimal();
    QTest::newRow("comma") << "1,5" << Decimal();
    QTest::newRow("hexadecimal") << "0x10" << Decimal();
    QTest::newRow("empty") << "" << Decimal();
}

void TestDateParsing::decimalNumber()
{
    QFETCH(QString, text);
    QFETCH(Decimal, value);
    QCOMPARE(NumberText::decimalNumber(text), value);
}

QTEST_APPLESS_MAIN(TestDateParsing)
#include "tst_date_parsing.moc"
