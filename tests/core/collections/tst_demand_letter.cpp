/*
 * Checks DemandLetter. build turns an account, a body template with angle-bracket placeholders and
 * a date into dated, addressed content with labelled rows, and plainText reads that content back
 * in print order. The suite also checks that stored hidden characters never print, that card-like
 * account numbers shrink to their last four, and that fileName yields a safe PDF name of at most
 * 255 UTF-8 bytes. Each test starts from letterAccount and changes only the fields under test.
 * kLetterDay pins the date, and hidden_characters supplies the hidden-text cases and the checker.
 */
#include "core/collections/demand_letter.h"
#include "support/hidden_characters.h"

#include <QTest>

using namespace virav;

namespace {

// The card number ends 1234, which is what <Card No> merges to. 1234567 cents prints as
// ₱12,345.67, and 50000 as ₱500.00.
CollectionAccount letterAccount()
{
    CollectionAccount account;
    account.customerName = QStringLiteral("Ana Cruz");
    account.accountNo = QStringLiteral("AC-77");
    account.cardNo = QStringLiteral("4111111111111234");
    account.address = QStringLiteral("12 Rizal St, Makati");
    account.outstandingCents = 1234567;
    account.minDueCents = 50000;
    return account;
}

// A fixed date keeps "March 1, 2026" and the <Date> merge stable from run to run.
const QDate kLetterDay(2026, 3, 1);

}  // namespace

class TestDemandLetter : public QObject {
    Q_OBJECT

private slots:
    void contentInOrder();
    void noAddressNoMinimumDue();
    void plainTextReadsTheLetterInOrder();
    void bodyIsMergedWithTheCardMasked();
    void storedTextsPrintPlain_data();
    void storedTextsPrintPlain();
    void cardLikeAccountNumberShowsItsLastFour_data();
    void cardLikeAccountNumberShowsItsLastFour();
    void fileName_data();
    void fileName();
    void fileNameFitsEveryFileSystem_data();
    void fileNameFitsEveryFileSystem();
};

// Rows come out in the order Account No, Account Name, Outstanding Balance, Minimum Amount Due.
// The salutation prefixes "Dear Mr./Ms." to the name, and a one-line template gives one body
// paragraph.
void TestDemandLetter::contentInOrder()
{
    const DemandLetter letter = DemandLetter::build(letterAccount(), QStringLiteral("Pay now."), kLetterDay);
    QCOMPARE(letter.dateText, QStringLiteral("March 1, 2026"));
    QCOMPARE(letter.addresseeName, QStringLiteral("Ana Cruz"));
    QCOMPARE(letter.address, QStringLiteral("12 Rizal St, Makati"));
    QCOMPARE(letter.rows, (std::vector<DemandLetterRow>{{"Account No", "AC-77"},
                                                        {"Account Name", "Ana Cruz"},
                                                        {"Outstanding Balance", "₱12,345.67"},
                                                        {"Minimum Amount Due", "₱500.00"}}));
    QCOMPARE(letter.salutation, QStringLiteral("Dear Mr./Ms. Ana Cruz,"));
    QCOMPARE(letter.body.size(), 1u);
    QCOMPARE(letter.body[0].text(), QStringLiteral("Pay now."));
}

// What a screen reader reads of the previewed page: every text, in the order it is printed.
void TestDemandLetter::plainTextReadsTheLetterInOrder()
{
    // Lines are split on '\n'. The note is taken from the letter itself, so this test fixes its
    // position but not its wording.
    const DemandLetter letter = DemandLetter::build(letterAccount(), QStringLiteral("Pay now."), kLetterDay);
    QCOMPARE(letter.plainText().split(QLatin1Char('\n')),
             (QStringList{"ViRAV", "Collection & Recovery System", "March 1, 2026", "Ana Cruz", "12 Rizal St, Makati",
                          "FINAL DEMAND LETTER WITH NOTICE OF LEGAL ACTION", "Account No: AC-77",
                          "Account Name: Ana Cruz", "Outstanding Balance: ₱12,345.67", "Minimum Amount Due: ₱500.00",
                          "Dear Mr./Ms. Ana Cruz,", "Pay now.", "Sincerely,", "Legal Counsel", letter.note,
                          "SETTLE TODAY \u00B7 AVOID LEGAL ACTION"}));
}

// Accounts stored before imports cleaned their texts may still hold controls and direction
// overrides: the letter prints none of them, "Addr" + override + "ssel" reading "Addrssel", not
// "Addrless".
void TestDemandLetter::storedTextsPrintPlain_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    // Each of the five fields gets every hidden-character case plus an override inside a word.
    // Rows are named "field, kind".
    for (const char* field : {"customer name", "account no", "address", "client", "branch"}) {
        for (const auto& hidden : test::hiddenCharacterTexts())
            QTest::addRow("%s, %s", field, hidden.kind) << field << hidden.text << hidden.plain;
        QTest::addRow("%s, override in a word", field)
            << field << QStringLiteral("Addr\u202Essel") << QStringLiteral("Addrssel");
    }
}

void TestDemandLetter::storedTextsPrintPlain()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, plain);
    CollectionAccount account = letterAccount();
    // Only the chosen field is replaced, and the final else covers "branch".
    if (field == QStringLiteral("customer name"))
        account.customerName = text;
    else if (field == QStringLiteral("account no"))
        account.accountNo = text;
    else if (field == QStringLiteral("address"))
        account.address = text;
    else if (field == QStringLiteral("client"))
        account.client = text;
    else
        account.branch = text;

    // The template pulls client, branch and account number into the body so that they reach the
    // printed text. Name and address print through the header and rows.
    const DemandLetter letter =
        DemandLetter::build(account, QStringLiteral("<Client> at <Branch>, <Account No>"), kLetterDay);
    const QString printed = letter.plainText();
    // Each line is checked on its own, so a failure message shows the line that still holds a
    // hidden character.
    for (const QString& line : printed.split(QLatin1Char('\n')))
        QVERIFY2(!test::holdsHiddenCharacters(line), qPrintable(line));
    QVERIFY2(printed.contains(plain), qPrintable(printed));
    // For the address, the letter's own field must also hold the cleaned text, not only the
    // printed output.
    if (field == QStringLiteral("address"))
        QCOMPARE(letter.address, std::optional(plain));
}

// With an empty address, addresseeName is absent as well, even though the name is set. A zero
// minimum due drops that row, leaving 3 rows. A missing account number shows an em dash. An empty
// template is accepted.
void TestDemandLetter::noAddressNoMinimumDue()
{
    CollectionAccount account = letterAccount();
    account.address = QString();
    account.minDueCents = 0;
    account.accountNo = std::nullopt;
    const DemandLetter letter = DemandLetter::build(account, QString(), kLetterDay);
    QVERIFY(!letter.addresseeName);
    QVERIFY(!letter.address);
    QCOMPARE(letter.rows.size(), 3u);
    QCOMPARE(letter.rows[0].value, QStringLiteral("\u2014"));
    QCOMPARE(letter.rows.back().label, QStringLiteral("Outstanding Balance"));
}

// <Card No> merges to the last four digits, <Outstanding> to the formatted balance and <Date> to
// the same text as dateText.
void TestDemandLetter::bodyIsMergedWithTheCardMasked()
{
    const DemandLetter letter = DemandLetter::build(
        letterAccount(), QStringLiteral("Card ending <Card No>, balance <Outstanding>, <Date>."), kLetterDay);
    QCOMPARE(letter.body[0].text(), QStringLiteral("Card ending 1234, balance ₱12,345.67, March 1, 2026."));
}

// The letter leaves the office: an account number that is a card number shows only its last four,
// in the Account No row, in the body and in the file name.
void TestDemandLetter::cardLikeAccountNumberShowsItsLastFour_data()
{
    // The account number shows only its last four when it matches the card number after
    // punctuation is dropped ("REF-7A9Z" against "REF7A9Z"), or when it is 16 digits, blanks
    // allowed, that pass the card check. Twelve digits, a failed check digit or mixed letters
    // leave it whole.
    QTest::addColumn<QString>("accountNo");
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("shown");

    QTest::newRow("the card number") << "4532015112830366"
                                     << "4532015112830366"
                                     << "0366";
    QTest::newRow("the card number, short") << "REF-7A9Z"
                                            << "REF7A9Z"
                                            << "7A9Z";
    QTest::newRow("16 digits") << "4532015112830366"
                               << "4111111111111234"
                               << "0366";
    QTest::newRow("16 digits with blanks") << "4532 0151 1283 0366"
                                           << ""
                                           << "0366";
    QTest::newRow("12 digits stay") << "123456789012"
                                    << "4111111111111234"
                                    << "123456789012";
    QTest::newRow("a loan number that fails the card check stays") << "4532015112830367"
                                                                   << "4111111111111234"
                                                                   << "4532015112830367";
    QTest::newRow("letters and digits stay") << "AB4532015112830366"
                                             << "4111111111111234"
                                             << "AB4532015112830366";
}

void TestDemandLetter::cardLikeAccountNumberShowsItsLastFour()
{
    QFETCH(QString, accountNo);
    QFETCH(QString, cardNo);
    QFETCH(QString, shown);
    CollectionAccount account = letterAccount();
    account.accountNo = accountNo;
    account.cardNo = cardNo;
    // The template repeats <Account No>, so the same shown value is checked in the row, the body
    // and the file name.
    const DemandLetter letter = DemandLetter::build(account, QStringLiteral("Account No. <Account No>."), kLetterDay);
    QCOMPARE(letter.rows.front(), (DemandLetterRow{QStringLiteral("Account No"), shown}));
    QCOMPARE(letter.body[0].text(), QStringLiteral("Account No. %1.").arg(shown));
    QCOMPARE(DemandLetter::fileName(account), QStringLiteral("DemandLetter-%1.pdf").arg(shown));
}

void TestDemandLetter::fileName_data()
{
    // The account number is preferred. The name is used only when the number is nullopt, so an
    // empty number still wins and gives "DemandLetter-.pdf". Slash, backslash, the characters
    // Windows refuses and tab each become "_", while dots are kept.
    QTest::addColumn<std::optional<QString>>("accountNo");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("account number") << std::optional<QString>("AC-77") << "Ana"
                                    << "DemandLetter-AC-77.pdf";
    QTest::newRow("no number: the name") << std::optional<QString>() << "Ana Cruz"
                                         << "DemandLetter-Ana Cruz.pdf";
    QTest::newRow("empty number") << std::optional<QString>("") << "Ana"
                                  << "DemandLetter-.pdf";
    QTest::newRow("separators do not reach another folder") << std::optional<QString>("../../etc/x\\y") << "Ana"
                                                            << "DemandLetter-.._.._etc_x_y.pdf";
    QTest::newRow("characters Windows refuses") << std::optional<QString>() << "A:B*C?\"D\"<E>|F\tG"
                                                << "DemandLetter-A_B_C__D__E__F_G.pdf";
}

void TestDemandLetter::fileName()
{
    QFETCH(std::optional<QString>, accountNo);
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    CollectionAccount account;
    account.customerName = name;
    account.accountNo = accountNo;
    QCOMPARE(DemandLetter::fileName(account), fileName);
}

// The save dialog takes no name longer than the file system does: at most 255 bytes of UTF-8, cut
// between characters, still ending ".pdf".
void TestDemandLetter::fileNameFitsEveryFileSystem_data()
{
    QTest::addColumn<std::optional<QString>>("accountNo");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");

    const QString prefix = QStringLiteral("DemandLetter-");
    const QString pdf = QStringLiteral(".pdf");
    // 255 bytes leave 238 for the name between the prefix (13) and ".pdf" (4).
    const qsizetype room = 255 - prefix.size() - pdf.size();
    // Plain letters are one byte each, so 300 or 294 letters cut to 238, exactly 238 letters pass
    // untouched, and a long account number is cut the same way.
    const QString ascii(300, QLatin1Char('a'));
    QTest::newRow("300 letters") << std::optional<QString>() << ascii << prefix + ascii.first(room) + pdf;
    QTest::newRow("294 letters") << std::optional<QString>() << ascii.first(294) << prefix + ascii.first(room) + pdf;
    QTest::newRow("exactly the room") << std::optional<QString>() << ascii.first(room)
                                      << prefix + ascii.first(room) + pdf;
    QTest::newRow("long account number") << std::optional<QString>(ascii) << "Ana" << prefix + ascii.first(room) + pdf;
    // Two-byte letters: 119 fill the room, and with one byte more the 119th would be cut.
    const QString enye(200, QChar(0x00D1));
    QTest::newRow("Ñ fills the room") << std::optional<QString>() << enye << prefix + enye.first(119) + pdf;
    QTest::newRow("Ñ across the cut") << std::optional<QString>() << QLatin1Char('a') + enye
                                      << prefix + QLatin1Char('a') + enye.first(118) + pdf;
    // Three-byte peso signs: 79 take 237 bytes, an 80th would need 240.
    const QString peso(100, QChar(0x20B1));
    QTest::newRow("₱ across the cut") << std::optional<QString>() << peso << prefix + peso.first(79) + pdf;
    // A four-byte emoji is two UTF-16 units: 59 take 236 bytes, a 60th would need 240.
    QString emoji;
    for (int i = 0; i < 70; ++i)
        emoji += QStringLiteral("\U0001F600");
    QTest::newRow("emoji across the cut") << std::optional<QString>() << emoji << prefix + emoji.first(2 * 59) + pdf;
    // A family emoji is one character of 25 bytes: left out whole rather than cut in its middle.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    // The filler takes room - 10 bytes, leaving 10, which is less than the family emoji's 25, so
    // the whole cluster is dropped.
    const QString filler(room - 10, QLatin1Char('b'));
    QTest::newRow("joined emoji left out whole")
        << std::optional<QString>() << filler + family << prefix + filler + pdf;
    // The separator is replaced before the cut: ".._" uses 3 bytes, so room - 3 letters follow.
    QTest::newRow("separators in a long name") << std::optional<QString>() << QStringLiteral("../") + ascii
                                               << prefix + QStringLiteral(".._") + ascii.first(room - 3) + pdf;
    // The right-to-left override becomes "_", so the name reads in stored order and still ends in
    // ".pdf".
    QTest::newRow("right-to-left override")
        << std::optional<QString>() << QStringLiteral("Ana") + QChar(0x202E) + QStringLiteral("fdp.exe")
        << prefix + QStringLiteral("Ana_fdp.exe") + pdf;
    // A lone high surrogate becomes "_", which is what lets the UTF-8 round-trip below hold.
    QTest::newRow("lone surrogate") << std::optional<QString>() << QStringLiteral("A") + QChar(0xD83D) + u'B'
                                    << prefix + QStringLiteral("A_B") + pdf;
    // An empty name leaves only the prefix and ".pdf".
    QTest::newRow("empty name") << std::optional<QString>() << QString() << prefix + pdf;
}

void TestDemandLetter::fileNameFitsEveryFileSystem()
{
    QFETCH(std::optional<QString>, accountNo);
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    CollectionAccount account;
    account.customerName = name;
    account.accountNo = accountNo;
    const QString written = DemandLetter::fileName(account);
    QCOMPARE(written, fileName);
    // Beyond the exact string, these checks state the rules every name must keep: at most 255
    // UTF-8 bytes and ending in ".pdf".
    QVERIFY(written.toUtf8().size() <= 255);
    QVERIFY(written.endsWith(QStringLiteral(".pdf")));
    // Cut between characters: the UTF-8 reads back to the same text.
    QCOMPARE(QString::fromUtf8(written.toUtf8()), written);
}

QTEST_MAIN(TestDemandLetter)
#include "tst_demand_letter.moc"
