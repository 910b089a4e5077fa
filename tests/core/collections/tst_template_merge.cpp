/*
 * Tests TemplateMerge::merge, which fills angle-bracket placeholders in a message. The values come
 * from a CollectionAccount and a day, given either directly or through a platform::Clock. The
 * first table fixes amount formatting with a peso sign and thousands grouping, empty or fallback
 * text for missing values, replacement of every occurrence, case-sensitive matching and the order
 * in which placeholders are filled. A second table checks that an account number shaped like a
 * card number and passing the card-number check is cut to its last four characters, as the card
 * number is.
 */
#include "core/collections/template_merge.h"
#include "tables/collection_accounts_table.h"

#include <QTest>

using namespace virav;

// Registers CollectionAccount with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(virav::CollectionAccount)

namespace {

// A fixed day is passed to merge so the <Date> results do not depend on the real clock.
const QDate kToday(2026, 3, 1);

CollectionAccount fullAccount()
{
    CollectionAccount account;
    account.customerName = QStringLiteral("Ana Cruz");
    account.accountNo = QStringLiteral("AC-77");
    account.cardNo = QStringLiteral("4321");
    // Amounts are held as integer cents: 123456 shows as ₱1,234.56 and 100000000 as ₱1,000,000.00.
    account.outstandingCents = 123456;
    account.minDueCents = 50000;
    account.grandTotalCents = 100000000;
    account.client = QStringLiteral("Eastbank");
    account.branch = QStringLiteral("Makati");
    return account;
}

CollectionAccount withName(const QString& name)
{
    CollectionAccount account = fullAccount();
    account.customerName = name;
    return account;
}

}  // namespace

class TestTemplateMerge : public QObject {
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void clockGivesTheDate();
    void cardLikeAccountNumberShowsItsLastFour_data();
    void cardLikeAccountNumberShowsItsLastFour();
};

void TestTemplateMerge::merge_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CollectionAccount>("account");
    QTest::addColumn<QString>("expected");

    // Only the name is set, so every optional field stays empty.
    CollectionAccount bare;
    bare.customerName = QStringLiteral("Ben");
    CollectionAccount zero = fullAccount();
    zero.outstandingCents = 0;

    // Every placeholder in one line, split by '|'; the collector name and contact number have no
    // account field here and come out as parenthesised fallback words.
    QTest::newRow("every placeholder")
        << QStringLiteral("<CH Name>|<Customer Name>|<Account No>|<Card No>|<Outstanding>|<Min Due>|<Grand Total>|"
                          "<Client>|<Branch>|<Date>|<Collector Name>|<Number>")
        << fullAccount()
        << QStringLiteral("Ana Cruz|Ana Cruz|AC-77|4321|₱1,234.56|₱500.00|₱1,000,000.00|Eastbank|Makati|March 1, "
                          "2026|(collector)|(contact number)");
    QTest::newRow("zero amount") << QStringLiteral("<Outstanding>") << zero << QStringLiteral("₱0.00");
    // Missing account, card and branch values give empty text, while a missing client falls back
    // to "our client".
    QTest::newRow("missing optional values") << QStringLiteral("No. <Account No>. Card <Card No>, <Branch>; <Client>.")
                                             << bare << QStringLiteral("No. . Card , ; our client.");
    QTest::newRow("every occurrence") << QStringLiteral("<CH Name> and <CH Name>") << fullAccount()
                                      << QStringLiteral("Ana Cruz and Ana Cruz");
    // Placeholders are filled one after another in a fixed order, so a name that contains <Date>
    // is filled again when the <Date> turn comes later.
    QTest::newRow("name holding a later placeholder is filled again")
        << QStringLiteral("Dear <CH Name>") << withName(QStringLiteral("<Date>"))
        << QStringLiteral("Dear March 1, 2026");
    // Here the name contains <CH Name>, whose turn came before <Customer Name>, so it stays in the
    // output as typed.
    QTest::newRow("name holding an earlier placeholder stays")
        << QStringLiteral("Dear <Customer Name>") << withName(QStringLiteral("<CH Name>"))
        << QStringLiteral("Dear <CH Name>");
    // Matching is case sensitive: lower- or upper-case forms are not placeholders.
    QTest::newRow("other letter case stays")
        << QStringLiteral("<ch name> <DATE>") << fullAccount() << QStringLiteral("<ch name> <DATE>");
    QTest::newRow("unknown bracket text stays")
        << QStringLiteral("<Due Date> <CH Name>") << fullAccount() << QStringLiteral("<Due Date> Ana Cruz");
    CollectionAccount card = fullAccount();
    card.cardNo = QStringLiteral("4111 1111-1111 1234");
    // Separators inside the number are ignored, and only its last four digits are shown.
    QTest::newRow("whole card number leaves only its last four")
        << QStringLiteral("ending <Card No>") << card << QStringLiteral("ending 1234");
    card.cardNo = QStringLiteral("REF-7A9Z");
    // The last four characters are kept even when they include letters.
    QTest::newRow("reference with letters keeps its last four")
        << QStringLiteral("<Card No>") << card << QStringLiteral("7A9Z");
    card.cardNo = QStringLiteral("12");
    // A value shorter than four characters is shown whole.
    QTest::newRow("short card number stays whole") << QStringLiteral("<Card No>") << card << QStringLiteral("12");
    QTest::newRow("single-digit day without zero")
        << QStringLiteral("<Date>") << fullAccount() << QStringLiteral("March 1, 2026");
}

void TestTemplateMerge::merge()
{
    QFETCH(QString, text);
    QFETCH(CollectionAccount, account);
    QFETCH(QString, expected);
    QCOMPARE(TemplateMerge::merge(text, account, kToday), expected);
}

void TestTemplateMerge::clockGivesTheDate()
{
    // Only the date part of the moment the clock returns is used, so a time late at night still
    // gives that same day.
    const platform::Clock clock = [] { return QDateTime(QDate(2025, 12, 25), QTime(23, 59)); };
    QCOMPARE(TemplateMerge::merge(QStringLiteral("on <Date>"), fullAccount(), clock),
             QStringLiteral("on December 25, 2025"));
}

// A merged text leaves the office; an account number that is a card number must not leave whole.
void TestTemplateMerge::cardLikeAccountNumberShowsItsLastFour_data()
{
    // An optional column lets a row leave the account number out.
    QTest::addColumn<std::optional<QString>>("accountNo");
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("shown");

    using Number = std::optional<QString>;
    // When the account number matches the card number once separators are dropped, it is cut to
    // its last four, even if it is short or fails the check.
    QTest::newRow("the card number") << Number("4532015112830366") << "4532015112830366"
                                     << "0366";
    QTest::newRow("the card number, written another way") << Number("4532-0151-1283-0366") << "4532 0151 1283 0366"
                                                          << "0366";
    QTest::newRow("the card number, short") << Number("REF-7A9Z") << "REF7A9Z"
                                            << "7A9Z";
    // Otherwise it is cut only when it has 13 to 19 digits, with blanks or dashes allowed between
    // them, and passes the card-number check.
    QTest::newRow("16 digits") << Number("4532015112830366") << "4321"
                               << "0366";
    QTest::newRow("16 digits with blanks") << Number("4532 0151 1283 0366") << ""
                                           << "0366";
    QTest::newRow("16 digits with dashes") << Number("4532-0151-1283-0366") << ""
                                           << "0366";
    QTest::newRow("13 digits") << Number("1234567890128") << ""
                               << "0128";
    QTest::newRow("15 digits") << Number("378282246310005") << ""
                               << "0005";
    QTest::newRow("19 digits") << Number("1234567890123456785") << ""
                               << "6785";
    // A loan number the debtor pays with: the form of a card number, but it fails the check.
    QTest::newRow("16 digits failing the check stay") << Number("4532015112830367") << "4321"
                                                      << "4532015112830367";
    QTest::newRow("13 digits failing the check stay") << Number("1234567890123") << ""
                                                      << "1234567890123";
    QTest::newRow("19 digits failing the check stay") << Number("1234-5678-9012-3456-789") << ""
                                                      << "1234-5678-9012-3456-789";
    QTest::newRow("the card number failing the check") << Number("4532015112830367") << "4532-0151-1283-0367"
                                                       << "0367";
    // Too few or too many digits, letters, or a slash leave the value whole.
    QTest::newRow("12 digits stay") << Number("123456789012") << "4321"
                                    << "123456789012";
    QTest::newRow("20 digits stay") << Number("12345678901234567890") << ""
                                    << "12345678901234567890";
    QTest::newRow("letters and digits stay") << Number("AB4532015112830366") << "4321"
                                             << "AB4532015112830366";
    QTest::newRow("digits with a slash stay") << Number("4532/0151/1283/0366") << ""
                                              << "4532/0151/1283/0366";
    QTest::newRow("no card number stays") << Number("AC-77") << ""
                                          << "AC-77";
    // A missing account number merges as empty text.
    QTest::newRow("no account number") << Number() << "4532015112830366"
                                       << "";
}

void TestTemplateMerge::cardLikeAccountNumberShowsItsLastFour()
{
    QFETCH(std::optional<QString>, accountNo);
    QFETCH(QString, cardNo);
    QFETCH(QString, shown);
    CollectionAccount account = fullAccount();
    account.accountNo = accountNo;
    account.cardNo = cardNo;
    // The expected card part comes from cardLastFour itself, so these rows test only the
    // account-number part.
    QCOMPARE(TemplateMerge::merge(QStringLiteral("your account <Account No> ending <Card No>"), account, kToday),
             QStringLiteral("your account %1 ending %2").arg(shown, TemplateMerge::cardLastFour(cardNo)));
}

QTEST_GUILESS_MAIN(TestTemplateMerge)
#include "tst_template_merge.moc"
