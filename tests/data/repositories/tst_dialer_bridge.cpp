/*
 * Table-driven Qt tests for three static helpers of DialerBridge: the name mask, the amount band
 * and the calling-list line. Each _data slot adds rows of input and expected output, and the slot
 * of the same name fetches one row and compares the helper's result. callingListLine builds a
 * CollectionAccount from the row's name and five numbers, with fixed amount, aging and bucket
 * fields, so every expected line ends with the same tail.
 */
#include "data/repositories/dialer_bridge.h"
#include "support/hidden_characters.h"
#include "tables/collection_accounts_table.h"

#include <QTest>

using namespace virav;

// Registering std::optional<QString> lets addColumn and QFETCH carry the expected calling-list
// line, where an empty optional stands for "no line at all".
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Passed as the token argument to callingListLine; every expected line starts with it followed by
// a comma.
const QString kToken = QStringLiteral("3f1c2a9e-0000-4000-8000-000000000001");

}  // namespace

class TestDialerBridge : public QObject {
    Q_OBJECT

private slots:
    void maskName_data();
    void maskName();
    void amountBand_data();
    void amountBand();
    void callingListLine_data();
    void callingListLine();
};

void TestDialerBridge::maskName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // Each word becomes its first character upper-cased plus three asterisks, and the words are
    // joined by one space whatever separated them.
    QTest::newRow("three words") << QStringLiteral("alpha beta gamma") << QStringLiteral("A*** B*** G***");
    QTest::newRow("runs of white space") << QStringLiteral("  juan \t dela\n\ncruz  ")
                                         << QStringLiteral("J*** D*** C***");
    // The byte-order mark before the first word is dropped and the no-break spaces act as
    // separators, so no empty word is masked.
    QTest::newRow("no-break space and byte-order mark")
        << QString::fromUtf8("\xEF\xBB\xBFMaria\xC2\xA0Santos\xC2\xA0") << QStringLiteral("M*** S***");
    QTest::newRow("one letter") << QStringLiteral("x") << QStringLiteral("X***");
    QTest::newRow("accented capital") << QString::fromUtf8("\xC3\xB1ino \xC3\xA9lan")
                                      << QString::fromUtf8("\xC3\x91*** \xC3\x89***");
    // The first character takes two UTF-16 units; both are kept, so the output holds the whole
    // character before the asterisks.
    QTest::newRow("character outside the basic plane kept whole") << QString::fromUtf8("\xF0\x9D\x92\x9C"
                                                                                       "bc")
                                                                  << QString::fromUtf8("\xF0\x9D\x92\x9C***");
    // The first character of a word is taken as it is even when it is punctuation: the second word
    // starts with a double quote, giving a quote and asterisks.
    QTest::newRow("punctuation stays") << QStringLiteral("o'neil \"Jr\"") << QStringLiteral("O*** \"***");
    // Empty and blank names give a null QString, not a string of asterisks.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blank") << QStringLiteral(" \t ") << QString();
}

void TestDialerBridge::maskName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(DialerBridge::maskName(name), expected);
}

void TestDialerBridge::amountBand_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("expected");

    // Bands are read from cents with the lower bound inclusive: 999'999 cents is 9,999.99 and
    // stays "<10k", while 1'000'000 is 10,000.00 and opens "10k-50k". Negative and zero amounts
    // fall in the lowest band.
    QTest::newRow("negative") << qint64(-500) << QStringLiteral("<10k");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("<10k");
    QTest::newRow("9,999.99") << qint64(999'999) << QStringLiteral("<10k");
    QTest::newRow("10,000.00") << qint64(1'000'000) << QStringLiteral("10k-50k");
    QTest::newRow("49,999.99") << qint64(4'999'999) << QStringLiteral("10k-50k");
    QTest::newRow("50,000.00") << qint64(5'000'000) << QStringLiteral("50k-100k");
    QTest::newRow("99,999.99") << qint64(9'999'999) << QStringLiteral("50k-100k");
    QTest::newRow("100,000.00") << qint64(10'000'000) << QStringLiteral("100k-250k");
    QTest::newRow("249,999.99") << qint64(24'999'999) << QStringLiteral("100k-250k");
    QTest::newRow("250,000.00") << qint64(25'000'000) << QStringLiteral("250k-500k");
    QTest::newRow("499,999.99") << qint64(49'999'999) << QStringLiteral("250k-500k");
    QTest::newRow("500,000.00") << qint64(50'000'000) << QStringLiteral("500k+");
    // The top band has no upper bound, so any amount from 500,000.00 up reads "500k+".
    QTest::newRow("huge") << qint64(9'000'000'000'000) << QStringLiteral("500k+");
}

void TestDialerBridge::amountBand()
{
    QFETCH(qint64, cents);
    QFETCH(QString, expected);
    QCOMPARE(DialerBridge::amountBand(cents), expected);
}

void TestDialerBridge::callingListLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("numbers");  // mobile, phone, home, office, other; "<none>" for NULL
    QTest::addColumn<std::optional<QString>>("expected");

    const QString none = QStringLiteral("<none>");
    // The tail comes from the fixed account in callingListLine: 1'234'500 cents is 12,345.00, so
    // band "10k-50k", then aging 95, bucket "90" and the last argument 7.
    const QString tail = QStringLiteral(",10k-50k,95,90,7");

    // Line layout: token, the numbers joined by ';' in mobile, phone, home, office, other order,
    // the masked name, then the tail.
    QTest::newRow("bare fields, numbers in column order")
        << QStringLiteral("ana cruz")
        << QStringList{QStringLiteral("0917"), QStringLiteral("02-81"), QStringLiteral("044"), QStringLiteral("088"),
                       QStringLiteral("099")}
        << std::optional<QString>(kToken + QStringLiteral(",0917;02-81;044;088;099,A*** C***") + tail);
    // Null, empty and blank numbers are dropped rather than leaving empty slots between the
    // semicolons, and the kept ones are trimmed.
    QTest::newRow("none and blank numbers left out, others trimmed")
        << QStringLiteral("ana")
        << QStringList{none, QStringLiteral(" 0917 "), QStringLiteral(" \t"), QString(), QStringLiteral("099")}
        << std::optional<QString>(kToken + QStringLiteral(",0917;099,A***") + tail);
    // The joined numbers form one field; a comma inside it makes the whole field double-quoted.
    QTest::newRow("comma in a number quotes the field")
        << QStringLiteral("ana") << QStringList{QStringLiteral("0917,1"), none, none, none, none}
        << std::optional<QString>(kToken + QStringLiteral(",\"0917,1\",A***") + tail);
    // Inside a quoted field each double quote is written twice.
    QTest::newRow("double quote doubled inside quotes")
        << QStringLiteral("ana") << QStringList{QStringLiteral("02 \"8\""), none, none, none, none}
        << std::optional<QString>(kToken + QStringLiteral(",\"02 \"\"8\"\"\",A***") + tail);
    // A stored number may still hide a direction override or a control character: the dialer
    // gets the number as it reads.
    for (const auto& hidden : test::hiddenCharacterTexts()) {
        // hidden.text carries the hidden characters and hidden.plain is the expected text without
        // them.
        QTest::addRow("number with %s", hidden.kind)
            << QStringLiteral("ana") << QStringList{none, hidden.text, none, none, QStringLiteral("099")}
            << std::optional<QString>(kToken + QLatin1Char(',') + hidden.plain + QStringLiteral(";099,A***") + tail);
    }
    // A number made only of hidden characters is empty once they are removed, so it is dropped
    // like a blank number.
    QTest::newRow("number of hidden characters alone left out")
        << QStringLiteral("ana") << QStringList{QStringLiteral("\u202E\u202C"), none, none, none, QStringLiteral("099")}
        << std::optional<QString>(kToken + QStringLiteral(",099,A***") + tail);
    // Hidden characters are removed from the name before masking, so the initials are A and C and
    // not the override characters.
    QTest::newRow("override before the name's initial")
        << QStringLiteral("\u202Eana \u2066cruz") << QStringList{QStringLiteral("0917"), none, none, none, none}
        << std::optional<QString>(kToken + QStringLiteral(",0917,A*** C***") + tail);
    // The masked name starts with a double quote, so the name field is quoted and that quote
    // doubled.
    QTest::newRow("masked name with a quote")
        << QStringLiteral("\"jr\" ana") << QStringList{QStringLiteral("0917"), none, none, none, none}
        << std::optional<QString>(kToken + QStringLiteral(",0917,\"\"\"*** A***\"") + tail);
    // With no number left after dropping, callingListLine returns an empty optional instead of a
    // line without numbers.
    QTest::newRow("no number at all gives no line")
        << QStringLiteral("ana") << QStringList{none, QStringLiteral("  "), QString(), none, none}
        << std::optional<QString>();
}

void TestDialerBridge::callingListLine()
{
    QFETCH(QString, name);
    QFETCH(QStringList, numbers);
    QFETCH(std::optional<QString>, expected);

    const auto number = [&numbers](int i) {
        return numbers[i] == QStringLiteral("<none>") ? std::nullopt : std::optional<QString>(numbers[i]);
    };
    CollectionAccount account;
    account.customerName = name;
    account.mobile = number(0);
    account.phone = number(1);
    account.homeNumber = number(2);
    account.officeNumber = number(3);
    account.otherNumber = number(4);
    // 1'234'500 cents gives the "10k-50k" band seen in every expected tail.
    account.outstandingCents = 1'234'500;
    account.agingDays = 95;
    account.dpdBucket = QStringLiteral("90");

    QCOMPARE(DialerBridge::callingListLine(account, kToken, 7), expected);
}

// The helpers are static and need no application object, so the test runs without one.
QTEST_APPLESS_MAIN(TestDialerBridge)
#include "tst_dialer_bridge.moc"
