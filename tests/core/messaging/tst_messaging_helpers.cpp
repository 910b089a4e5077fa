/*
 * Unit-tests small messaging helpers by calling them directly, with no network and no service
 * instance. The helpers are md5Hex, the static MessagingService::normalizePhone and shorten,
 * PortCycle's round-robin over a comma-separated port list, and LoginToken's time-limited memory
 * of one token. Each data-driven slot lists inputs with their exact expected outputs.
 */
#include "core/messaging/login_token.h"
#include "core/messaging/md5_hex.h"
#include "core/messaging/messaging_service.h"
#include "core/messaging/port_cycle.h"

#include <QStringList>
#include <QTest>

using namespace virav;

class TestMessagingHelpers : public QObject {
    Q_OBJECT

private slots:
    void md5HexOfTheRfc1321Suite_data();
    void md5HexOfTheRfc1321Suite();
    void normalizePhone_data();
    void normalizePhone();
    void shorten_data();
    void shorten();
    void portCycle_data();
    void portCycle();
    void loginTokenAge_data();
    void loginTokenAge();
    void forgottenTokenIsGone();
};

void TestMessagingHelpers::md5HexOfTheRfc1321Suite_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("digest");
    // These are the standard MD5 test inputs; each digest must be 32 lowercase hex characters, and
    // the first row shows that a null QByteArray hashes as empty input.
    QTest::newRow("empty") << QByteArray() << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("a") << QByteArray("a") << "0cc175b9c0f1b6a831c399e269772661";
    QTest::newRow("abc") << QByteArray("abc") << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("message digest") << QByteArray("message digest") << "f96b697d7cb7938d525a2f31aaf161d0";
    QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz") << "c3fcd3d76192e4007dfb496cca67e13b";
    QTest::newRow("alphanumerics") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
                                   << "d174ab98d277d9f5a5611c2c9f419d9f";
    QTest::newRow("eight times 1234567890")
        << QByteArray("1234567890").repeated(8) << "57edf4a22be3c955ac49da2e2107b67a";
}

void TestMessagingHelpers::md5HexOfTheRfc1321Suite()
{
    QFETCH(QByteArray, input);
    QTEST(md5Hex(input), "digest");
}

void TestMessagingHelpers::normalizePhone_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // A leading 0 is replaced by 63, after separators such as spaces, brackets, dashes and dots
    // have been removed.
    QTest::newRow("0 and ten digits") << "09171234567"
                                      << "639171234567";
    QTest::newRow("with +63") << "+639171234567"
                              << "639171234567";
    QTest::newRow("with 63") << "639171234567"
                             << "639171234567";
    // Ten digits with no prefix pass unchanged, because nothing adds 63 to them.
    QTest::newRow("no prefix passes") << "9171234567"
                                      << "9171234567";
    QTest::newRow("separators removed") << "(0917) 123-45.67"
                                        << "639171234567";
    QTest::newRow("spaced +63") << "+63 917 123 4567"
                                << "639171234567";
    // Only the first 0 is replaced, so "0063917" becomes 63 followed by "063917".
    QTest::newRow("only the first 0 becomes 63") << "0063917"
                                                 << "63063917";
    // A leading plus is dropped, but the 0 after it is then not turned into 63.
    QTest::newRow("plus before a 0 is only dropped") << "+09171234567"
                                                     << "09171234567";
    // A plus inside the number is kept as it stands.
    QTest::newRow("inner plus kept") << "12+34"
                                     << "12+34";
    // Text with no digits at all gives an empty string.
    QTest::newRow("no digits") << "n/a"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMessagingHelpers::normalizePhone()
{
    QFETCH(QString, input);
    QTEST(MessagingService::normalizePhone(input), "expected");
}

void TestMessagingHelpers::shorten_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("expected");
    // eighty is 80 characters long, the longest text that shorten leaves alone; 81 or more
    // characters are cut to the first 80 plus one ellipsis character, 81 in total.
    const QString eighty = QString(40, QLatin1Char('a')) + QString(40, QLatin1Char('b'));
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("80 characters unchanged") << eighty << eighty;
    QTest::newRow("81 characters cut") << eighty + QLatin1Char('c') << eighty + QStringLiteral("…");
    QTest::newRow("100 characters cut") << eighty + QString(20, QLatin1Char('c')) << eighty + QStringLiteral("…");
}

void TestMessagingHelpers::shorten()
{
    QFETCH(QString, error);
    QTEST(MessagingService::shorten(error), "expected");
}

void TestMessagingHelpers::portCycle_data()
{
    QTest::addColumn<QString>("ports");
    QTest::addColumn<QStringList>("expected");
    // Pieces are trimmed and empty ones skipped, so ports 1 and 3 remain and next() gives 1, 3, 1,
    // 3, 1, wrapping back to the start.
    QTest::newRow("blanks around and empty pieces after") << " 1 , 3 ,, , " << QStringList{"1", "3", "1", "3", "1"};
    // With no usable port at all, next() returns "1" every time.
    QTest::newRow("empty list") << "" << QStringList{"1", "1", "1"};
    QTest::newRow("only separators") << " , ,," << QStringList{"1", "1"};
    QTest::newRow("one port") << "2" << QStringList{"2", "2"};
    QTest::newRow("three ports in order") << "4,2,3" << QStringList{"4", "2", "3", "4"};
    // Trimming also removes a no-break space and a byte-order mark, not only ASCII white space.
    QTest::newRow("no-break space and byte-order mark trimmed")
        << QStringLiteral("\u00A05\uFEFF,6") << QStringList{"5", "6", "5"};
}

void TestMessagingHelpers::portCycle()
{
    QFETCH(QString, ports);
    QFETCH(QStringList, expected);
    PortCycle cycle(ports);
    QStringList taken;
    // next() is called exactly as many times as the row expects, so the length of the row sets how
    // far the cycle is driven.
    for (qsizetype i = 0; i < expected.size(); ++i)
        taken << cycle.next();
    QCOMPARE(taken, expected);
}

void TestMessagingHelpers::loginTokenAge_data()
{
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("fresh");
    QTest::newRow("just obtained") << 0 << true;
    // Ages from 0 up to 24 minutes 59 seconds are fresh and 25 minutes is not, so the limit is
    // strictly under 1500 seconds.
    QTest::newRow("24 minutes") << 24 * 60 << true;
    QTest::newRow("24 minutes 59 seconds") << 25 * 60 - 1 << true;
    QTest::newRow("25 minutes") << 25 * 60 << false;
    QTest::newRow("an hour") << 3600 << false;
    // A check time earlier than the time the token was remembered counts as stale.
    QTest::newRow("clock went back") << -60 << false;
}

void TestMessagingHelpers::loginTokenAge()
{
    QFETCH(int, ageSeconds);
    QFETCH(bool, fresh);
    const QDateTime obtained(QDate(2024, 2, 29), QTime(23, 50));
    LoginToken token;
    // Before remember is called, no token is returned at any time.
    QCOMPARE(token.freshAt(obtained), std::nullopt);
    token.remember(QStringLiteral("t-1"), obtained);
    QCOMPARE(token.freshAt(obtained.addSecs(ageSeconds)),
             fresh ? std::optional<QString>(QStringLiteral("t-1")) : std::nullopt);
}

void TestMessagingHelpers::forgottenTokenIsGone()
{
    const QDateTime now(QDate(2024, 1, 1), QTime(8, 0));
    LoginToken token;
    token.remember(QStringLiteral("t-1"), now);
    // forget removes the token even though it would still be fresh at this same moment.
    token.forget();
    QCOMPARE(token.freshAt(now), std::nullopt);
}

QTEST_GUILESS_MAIN(TestMessagingHelpers)
#include "tst_messaging_helpers.moc"
