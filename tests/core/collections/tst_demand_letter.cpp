#include "core/collections/demand_letter.h"

#include <QTest>

using namespace virav;

namespace {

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

const QDate kLetterDay(2026, 3, 1);

}  // namespace

class TestDemandLetter : public QObject {
    Q_OBJECT

private slots:
    void contentInOrder();
    void noAddressNoMinimumDue();
    void bodyIsMergedWithTheCardMasked();
    void fileName_data();
    void fileName();
};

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

void TestDemandLetter::bodyIsMergedWithTheCardMasked()
{
    const DemandLetter letter = DemandLetter::build(
        letterAccount(), QStringLiteral("Card ending <Card No>, balance <Outstanding>, <Date>."), kLetterDay);
    QCOMPARE(letter.body[0].text(), QStringLiteral("Card ending 1234, balance ₱12,345.67, March 1, 2026."));
}

void TestDemandLetter::fileName_data()
{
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

QTEST_MAIN(TestDemandLetter)
#include "tst_demand_letter.moc"
