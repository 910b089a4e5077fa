#include "core/collections/template_merge.h"
#include "tables/collection_accounts_table.h"

#include <QTest>

using namespace virav;

Q_DECLARE_METATYPE(virav::CollectionAccount)

namespace {

const QDate kToday(2026, 3, 1);

CollectionAccount fullAccount()
{
    CollectionAccount account;
    account.customerName = QStringLiteral("Ana Cruz");
    account.accountNo = QStringLiteral("AC-77");
    account.cardNo = QStringLiteral("4321");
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
};

void TestTemplateMerge::merge_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CollectionAccount>("account");
    QTest::addColumn<QString>("expected");

    CollectionAccount bare;
    bare.customerName = QStringLiteral("Ben");
    CollectionAccount zero = fullAccount();
    zero.outstandingCents = 0;

    QTest::newRow("every placeholder")
        << QStringLiteral("<CH Name>|<Customer Name>|<Account No>|<Card No>|<Outstanding>|<Min Due>|<Grand Total>|"
                          "<Client>|<Branch>|<Date>|<Collector Name>|<Number>")
        << fullAccount()
        << QStringLiteral("Ana Cruz|Ana Cruz|AC-77|4321|₱1,234.56|₱500.00|₱1,000,000.00|Eastbank|Makati|March 1, "
                          "2026|(collector)|(contact number)");
    QTest::newRow("zero amount") << QStringLiteral("<Outstanding>") << zero << QStringLiteral("₱0.00");
    QTest::newRow("missing optional values") << QStringLiteral("No. <Account No>. Card <Card No>, <Branch>; <Client>.")
                                             << bare << QStringLiteral("No. . Card , ; our client.");
    QTest::newRow("every occurrence") << QStringLiteral("<CH Name> and <CH Name>") << fullAccount()
                                      << QStringLiteral("Ana Cruz and Ana Cruz");
    QTest::newRow("name holding a later placeholder is filled again")
        << QStringLiteral("Dear <CH Name>") << withName(QStringLiteral("<Date>"))
        << QStringLiteral("Dear March 1, 2026");
    QTest::newRow("name holding an earlier placeholder stays")
        << QStringLiteral("Dear <Customer Name>") << withName(QStringLiteral("<CH Name>"))
        << QStringLiteral("Dear <CH Name>");
    QTest::newRow("other letter case stays")
        << QStringLiteral("<ch name> <DATE>") << fullAccount() << QStringLiteral("<ch name> <DATE>");
    QTest::newRow("unknown bracket text stays")
        << QStringLiteral("<Due Date> <CH Name>") << fullAccount() << QStringLiteral("<Due Date> Ana Cruz");
    CollectionAccount card = fullAccount();
    card.cardNo = QStringLiteral("4111 1111-1111 1234");
    QTest::newRow("whole card number leaves only its last four")
        << QStringLiteral("ending <Card No>") << card << QStringLiteral("ending 1234");
    card.cardNo = QStringLiteral("REF-7A9Z");
    QTest::newRow("reference with letters keeps its last four")
        << QStringLiteral("<Card No>") << card << QStringLiteral("7A9Z");
    card.cardNo = QStringLiteral("12");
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
    const platform::Clock clock = [] { return QDateTime(QDate(2025, 12, 25), QTime(23, 59)); };
    QCOMPARE(TemplateMerge::merge(QStringLiteral("on <Date>"), fullAccount(), clock),
             QStringLiteral("on December 25, 2025"));
}

QTEST_GUILESS_MAIN(TestTemplateMerge)
#include "tst_template_merge.moc"
