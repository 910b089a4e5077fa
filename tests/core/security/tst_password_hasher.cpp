/*
 * Checks PasswordHasher's static hash and verify against bcrypt. New hashes take the $2a$, cost 10
 * form with a fresh salt, and verify matches only the exact password. Hashes with $2a$, $2y$ or
 * $2b$ prefixes made elsewhere still verify, and passwords are limited by their UTF-8 byte length.
 * Passwords that are too long or hold NUL, and stored text that is not well-formed bcrypt, make
 * hash or verify throw InvalidArgumentError instead of returning false. initTestCase makes one
 * valid hash for the rejection cases to verify against.
 */
#include "core/security/password_hasher.h"
#include "core/security/security_errors.h"

#include <QRegularExpression>
#include <QTest>

using namespace virav;

class TestPasswordHasher : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void hashIsBcrypt2aCost10();
    void verifyComparesThePassword_data();
    void verifyComparesThePassword();
    void verifyAcceptsReferenceHashes_data();
    void verifyAcceptsReferenceHashes();
    void passwordLimitCountsUtf8Bytes_data();
    void passwordLimitCountsUtf8Bytes();
    void verifyRefusesNonBcryptText_data();
    void verifyRefusesNonBcryptText();
    void everyHashHasAFreshSalt();

private:
    // A known-good hash, so a throw from verify in the rejection cases can only come from the
    // password.
    QString someHash_;
};

namespace {

// anchoredPattern makes the whole string match. The 7-character "$2a$10$" prefix plus 53
// characters of bcrypt Base64 give 60 in all. The expression is built once as a static and reused.
const QRegularExpression& bcrypt2aCost10()
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(\$2a\$10\$[./A-Za-z0-9]{53})")));
    return form;
}

}  // namespace

void TestPasswordHasher::initTestCase()
{
    someHash_ = PasswordHasher::hash(QStringLiteral("any password"));
}

void TestPasswordHasher::hashIsBcrypt2aCost10()
{
    const QString hash = PasswordHasher::hash(QStringLiteral("correct horse"));
    // 60 characters: 7 for prefix and cost, 22 for salt, 31 for digest.
    QCOMPARE(hash.size(), 60);
    QVERIFY2(bcrypt2aCost10().match(hash).hasMatch(), qPrintable(hash));
    QVERIFY(PasswordHasher::verify(QStringLiteral("correct horse"), hash));
}

void TestPasswordHasher::verifyComparesThePassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("matches");

    // 71 'p' characters plus '1' make exactly 72 ASCII bytes, the longest accepted password, so
    // the row below shows the final byte still counts.
    const QString seventyTwo = QStringLiteral("p").repeated(71) + QLatin1Char('1');
    QTest::newRow("same") << "s3cret!"
                          << "s3cret!" << true;
    QTest::newRow("other") << "s3cret!"
                           << "s3cret?" << false;
    QTest::newRow("case differs") << "s3cret!"
                                  << "S3cret!" << false;
    QTest::newRow("prefix") << "s3cret!"
                            << "s3cret" << false;
    // The empty password is a valid password and must match only itself.
    QTest::newRow("empty, same") << ""
                                 << "" << true;
    QTest::newRow("empty against text") << ""
                                        << "x" << false;
    QTest::newRow("multi-byte, same") << "Grüße€😀"
                                      << "Grüße€😀" << true;
    QTest::newRow("multi-byte, other accent") << "Grüße"
                                              << "Grüse" << false;
    QTest::newRow("72 bytes, same") << seventyTwo << seventyTwo << true;
    QTest::newRow("72 bytes, last byte differs")
        << seventyTwo << QString(seventyTwo).replace(71, 1, QLatin1Char('2')) << false;
}

void TestPasswordHasher::verifyComparesThePassword()
{
    QFETCH(QString, password);
    QFETCH(QString, candidate);
    QFETCH(bool, matches);
    QCOMPARE(PasswordHasher::verify(candidate, PasswordHasher::hash(password)), matches);
}

// Published test vectors of bcrypt, so hashes made by other programs keep verifying.
void TestPasswordHasher::verifyAcceptsReferenceHashes_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("hash");
    QTest::newRow("U*U") << "U*U"
                         << "$2a$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW";
    QTest::newRow("U*U*") << "U*U*"
                          << "$2a$05$CCCCCCCCCCCCCCCCCCCCC.VGOzA784oUp/Z0DY336zx7pLYAy0lwK";
    QTest::newRow("U*U*U") << "U*U*U"
                           << "$2a$05$XXXXXXXXXXXXXXXXXXXXXOAcXxm9kjPGEMsLznoKqmqw7tc8WCx4a";
    QTest::newRow("empty") << ""
                           << "$2a$05$CCCCCCCCCCCCCCCCCCCCC.7uG0VCzI2bS7j6ymqJi9CdcdxiRTWNy";
    // Same salt and digest under the $2y$ and $2b$ prefixes; each must verify like the $2a$ form.
    QTest::newRow("$2y$ form") << "U*U"
                               << "$2y$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW";
    QTest::newRow("$2b$ form") << "U*U"
                               << "$2b$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW";
}

void TestPasswordHasher::verifyAcceptsReferenceHashes()
{
    QFETCH(QString, password);
    QFETCH(QString, hash);
    QVERIFY(PasswordHasher::verify(password, hash));
    // One appended byte must fail, so the vector does not accept every input.
    QVERIFY(!PasswordHasher::verify(password + QLatin1Char('x'), hash));
}

void TestPasswordHasher::passwordLimitCountsUtf8Bytes_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");

    // The limit is counted after UTF-8 encoding: 'é' takes 2 bytes, so 36 × 2 = 72 passes and 37 ×
    // 2 = 74 fails; '€' takes 3, so 24 × 3 = 72; '😀' takes 4, so 18 × 4 = 72.
    QTest::newRow("72 ASCII bytes") << QStringLiteral("a").repeated(72) << true;
    QTest::newRow("73 ASCII bytes") << QStringLiteral("a").repeated(73) << false;
    QTest::newRow("36 two-byte characters (72 bytes)") << QStringLiteral("é").repeated(36) << true;
    QTest::newRow("37 two-byte characters (74 bytes)") << QStringLiteral("é").repeated(37) << false;
    QTest::newRow("24 three-byte characters (72 bytes)") << QStringLiteral("€").repeated(24) << true;
    QTest::newRow("25 characters, 73 bytes") << QStringLiteral("€").repeated(24) + QLatin1Char('a') << false;
    QTest::newRow("18 four-byte characters (72 bytes)") << QStringLiteral("😀").repeated(18) << true;
    QTest::newRow("19 characters, 73 bytes") << QStringLiteral("😀").repeated(18) + QLatin1Char('a') << false;
    // fromUtf8 with an explicit length keeps the embedded NUL, giving five characters; it is
    // refused although it is short.
    QTest::newRow("NUL inside") << QString::fromUtf8("ab\0cd", 5) << false;
}

void TestPasswordHasher::passwordLimitCountsUtf8Bytes()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    // Accepted passwords must round-trip, and rejected ones must throw from both hash and verify.
    if (accepted) {
        QVERIFY(PasswordHasher::verify(password, PasswordHasher::hash(password)));
    } else {
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentError, PasswordHasher::hash(password));
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentError, PasswordHasher::verify(password, someHash_));
    }
}

void TestPasswordHasher::verifyRefusesNonBcryptText_data()
{
    QTest::addColumn<QString>("stored");

    // The salt-and-digest part of the U*U vector. Each row below keeps it but breaks the prefix,
    // the cost, the length or the character set.
    const QString salt = QStringLiteral("CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW");
    QTest::newRow("DES crypt") << "abJnggxhB/yWI";
    QTest::newRow("empty") << "";
    QTest::newRow("MD5 crypt") << "$1$saltsalt$qjXMvbEw8oaL.CzflDugX/";
    QTest::newRow("SHA-512 crypt") << "$6$saltsalt$" + QStringLiteral("a").repeated(86);
    QTest::newRow("$2x$ (the buggy variant)") << "$2x$05$" + salt;
    // Costs 03 and 32 are refused, while the two-digit costs 05 and 10 are accepted elsewhere in
    // this file.
    QTest::newRow("cost 03") << "$2a$03$" + salt;
    QTest::newRow("cost 32") << "$2a$32$" + salt;
    QTest::newRow("one-digit cost") << "$2a$5$" + salt;
    // chopped(1) drops the last character: 7 + 52 = 59 characters; the next row appends 'e' to
    // reach 61.
    QTest::newRow("59 characters") << "$2a$05$" + salt.chopped(1);
    QTest::newRow("61 characters") << "$2a$05$" + salt + QLatin1Char('e');
    // Index 3 of the salt part becomes '+', keeping the length at 60 so that only the alphabet is
    // wrong.
    QTest::newRow("'+' is not bcrypt Base64") << "$2a$05$" + QString(salt).replace(3, 1, QLatin1Char('+'));
    // The newline takes the last character's place, so the length stays 60.
    QTest::newRow("trailing newline") << "$2a$05$" + salt.chopped(1) + QLatin1Char('\n');
}

void TestPasswordHasher::verifyRefusesNonBcryptText()
{
    QFETCH(QString, stored);
    // isBcryptText is a plain check; verify must throw for the same text rather than return false.
    QVERIFY(!PasswordHasher::isBcryptText(stored));
    QVERIFY_THROWS_EXCEPTION(InvalidArgumentError, PasswordHasher::verify(QStringLiteral("U*U"), stored));
}

void TestPasswordHasher::everyHashHasAFreshSalt()
{
    const QString password = QStringLiteral("same password");
    const QString first = PasswordHasher::hash(password);
    const QString second = PasswordHasher::hash(password);
    // Characters 7 through 28, after "$2a$10$", are the 22-character salt; two hashes of one
    // password must differ there and both still verify.
    QVERIFY(first.mid(7, 22) != second.mid(7, 22));
    QVERIFY(PasswordHasher::verify(password, first));
    QVERIFY(PasswordHasher::verify(password, second));
}

QTEST_GUILESS_MAIN(TestPasswordHasher)
#include "tst_password_hasher.moc"
