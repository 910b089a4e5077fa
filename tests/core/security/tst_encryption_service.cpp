/*
 * Tests EncryptionService, which takes a 32-byte key and turns text into a Base64 envelope and
 * back. An envelope is standard padded Base64 of a 12-byte nonce, the AES-256-GCM ciphertext of
 * the text's UTF-8, and a 16-byte tag. sealWithEvp builds that same layout straight through
 * OpenSSL, so the format is pinned apart from the service. failureOf maps the service's exception
 * types to names so that data rows can state the expected error as text. Cases cover key length
 * and decoding, round trips, fresh nonces, tampering by byte and by character, a wrong key,
 * malformed envelopes and foreign plaintext that is not valid UTF-8.
 */
#include "core/security/encryption_service.h"
#include "core/security/security_errors.h"

#include <QTest>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <functional>
#include <memory>

using namespace virav;

namespace {

// Bytes whose standard Base64 holds '+' and '/' (0xfb 0xff 0xbf encodes as "+/+/"), so the two
// alphabets give different texts.
QByteArray sampleKey()
{
    // 3 bytes × 10 + 2 = 32 bytes, the length the constructor is expected to require.
    return QByteArray("\xfb\xff\xbf", 3).repeated(10) + QByteArray("\x01\x02", 2);
}

QByteArray otherKey()
{
    // Same length as sampleKey with different bytes, for the wrong-key case.
    return QByteArray(32, '\x5a');
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // RAND_bytes returns 1 on success; any other result ends the run, since uninitialized key or
    // nonce bytes would make every result meaningless.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        qFatal("RAND_bytes failed");
    return bytes;
}

// Which exception a call raised and its message; both stay empty when the call returns normally.
struct Failure {
    QString type;  // "" when nothing was thrown
    QString message;
};

// The three specific types are tried before SecurityError, so if they derive from it they are
// still named by their own type; an exception of any other type is not caught here and reaches
// QTest.
Failure failureOf(const std::function<void()>& action)
{
    try {
        action();
        return {};
    } catch (const InvalidArgumentError& error) {
        return {QStringLiteral("InvalidArgumentError"), error.message()};
    } catch (const FormatError& error) {
        return {QStringLiteral("FormatError"), error.message()};
    } catch (const AuthenticationError& error) {
        return {QStringLiteral("AuthenticationError"), error.message()};
    } catch (const SecurityError& error) {
        return {QStringLiteral("SecurityError"), error.message()};
    }
}

QString errorOf(const std::function<void()>& action)
{
    return failureOf(action).type;
}

QByteArray decodedEnvelope(const QString& envelope)
{
    // Qt's lenient decoding, enough to read back envelopes the service itself produced.
    return QByteArray::fromBase64(envelope.toLatin1());
}

// An envelope built with EVP directly, not through EncryptionService: any plaintext bytes, any
// nonce. It pins the layout nonce + ciphertext + tag that other programs rely on.
QString sealWithEvp(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain)
{
    struct Free {
        void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
    };
    // The deleter frees the context on every path, including when ok is false.
    const std::unique_ptr<EVP_CIPHER_CTX, Free> context(EVP_CIPHER_CTX_new());
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* nonceBytes = reinterpret_cast<const unsigned char*>(nonce.constData());
    // GCM adds no padding, so the ciphertext is exactly as long as the plaintext and
    // EncryptFinal_ex adds nothing.
    QByteArray ciphertext(plain.size(), Qt::Uninitialized);
    QByteArray tag(16, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    // The && chain stops at the first failing call, and a null context stops it before any use.
    // The tag is read only after EncryptFinal_ex.
    const bool ok = context &&
                    EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, keyBytes, nonceBytes) == 1 &&
                    EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(ciphertext.data()), &written,
                                      reinterpret_cast<const unsigned char*>(plain.constData()),
                                      static_cast<int>(plain.size())) == 1 &&
                    EVP_EncryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(ciphertext.data()) + written,
                                        &finalWritten) == 1 &&
                    EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, tag.data()) == 1;
    if (!ok)
        qFatal("EVP encryption failed");
    // Standard alphabet with padding, the only form decrypt is expected to accept.
    return QString::fromLatin1((nonce + ciphertext + tag).toBase64());
}

}  // namespace

class TestEncryptionService : public QObject {
    Q_OBJECT

private slots:
    void constructorWantsExactly32Bytes_data();
    void constructorWantsExactly32Bytes();
    void decodeKeyAcceptsBothAlphabets_data();
    void decodeKeyAcceptsBothAlphabets();
    void decodeKeyRefuses_data();
    void decodeKeyRefuses();
    void roundTrip_data();
    void roundTrip();
    void everyEncryptionDrawsAFreshNonce();
    void alteredEnvelopeBytesFailAuthentication_data();
    void alteredEnvelopeBytesFailAuthentication();
    void alteredEnvelopeCharactersFail_data();
    void alteredEnvelopeCharactersFail();
    void anotherKeyFailsAuthentication();
    void decryptRefuses_data();
    void decryptRefuses();
    void decryptOpensForeignEnvelopes_data();
    void decryptOpensForeignEnvelopes();
};

void TestEncryptionService::constructorWantsExactly32Bytes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("16 bytes") << 16 << false;
    QTest::newRow("31 bytes") << 31 << false;
    QTest::newRow("32 bytes") << 32 << true;
    QTest::newRow("33 bytes") << 33 << false;
}

void TestEncryptionService::constructorWantsExactly32Bytes()
{
    QFETCH(int, size);
    QFETCH(bool, accepted);
    // The service is built inside the lambda, so a throwing constructor shows up as an error name
    // instead of ending the test.
    const QString error = errorOf([&] { EncryptionService service(randomBytes(size)); });
    QCOMPARE(error, accepted ? QString() : QStringLiteral("InvalidArgumentError"));
}

void TestEncryptionService::decodeKeyAcceptsBothAlphabets_data()
{
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray key = sampleKey();
    const QString standard = QString::fromLatin1(key.toBase64());
    const QString urlSafe =
        QString::fromLatin1(key.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // Guards the premise: without '+' and '/' the standard and URL-safe rows would be the same
    // text.
    QVERIFY(standard.contains(QLatin1Char('+')) && standard.contains(QLatin1Char('/')));
    // 32 bytes make 11 groups of up to three bytes, 44 characters with one '=' of padding and 43
    // without.
    QCOMPARE(urlSafe.size(), 43);
    QCOMPARE(standard.size(), 44);

    QTest::newRow("url-safe, unpadded (43)") << urlSafe << key;
    QTest::newRow("standard, padded (44)") << standard << key;
    QTest::newRow("url-safe, padded") << QString::fromLatin1(key.toBase64(QByteArray::Base64UrlEncoding)) << key;
    QTest::newRow("standard, unpadded") << QString::fromLatin1(key.toBase64(QByteArray::OmitTrailingEquals)) << key;
    // A longer decoded key is expected to be cut to its first 32 bytes rather than refused.
    QTest::newRow("64 bytes: the first 32") << QString::fromLatin1((key + otherKey()).toBase64()) << key;
    QTest::newRow("33 bytes: the first 32") << QString::fromLatin1((key + "\x7f").toBase64()) << key;
}

void TestEncryptionService::decodeKeyAcceptsBothAlphabets()
{
    QFETCH(QString, keyText);
    QFETCH(QByteArray, expected);
    QCOMPARE(EncryptionService::decodeKey(keyText), expected);
}

void TestEncryptionService::decodeKeyRefuses_data()
{
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message");

    // Short keys get this fixed message; format rows expect only the error type, so their empty
    // message skips the message check.
    const QString tooShort = QStringLiteral("Encryption key must be at least 256 bits.");
    const QString urlSafe =
        QString::fromLatin1(sampleKey().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    QTest::newRow("16 bytes") << QString::fromLatin1(randomBytes(16).toBase64()) << "InvalidArgumentError" << tooShort;
    QTest::newRow("31 bytes") << QString::fromLatin1(randomBytes(31).toBase64()) << "InvalidArgumentError" << tooShort;
    QTest::newRow("empty") << QString() << "InvalidArgumentError" << tooShort;
    QTest::newRow("character outside Base64")
        << QString(urlSafe).replace(5, 1, QLatin1Char('*')) << "FormatError" << QString();
    QTest::newRow("inner space") << QString(urlSafe).insert(20, QLatin1Char(' ')) << "FormatError" << QString();
    // 41 is 4 × 10 + 1; one leftover character cannot hold a whole byte, so no reading of the text
    // fits.
    QTest::newRow("length 4n+1") << urlSafe.left(41) << "FormatError" << QString();
    // '=' belongs only at the end; in position 8 it is a format error.
    QTest::newRow("padding inside") << QString(urlSafe).replace(8, 1, QLatin1Char('=')) << "FormatError" << QString();
    // A character outside ASCII is expected to be a FormatError, like any other foreign character.
    QTest::newRow("non-ASCII") << QString(urlSafe).replace(3, 1, QChar(0x00e9)) << "FormatError" << QString();
}

void TestEncryptionService::decodeKeyRefuses()
{
    QFETCH(QString, keyText);
    QFETCH(QString, error);
    QFETCH(QString, message);
    const Failure failure = failureOf([&] { EncryptionService::decodeKey(keyText); });
    QCOMPARE(failure.type, error);
    if (!message.isEmpty())
        QCOMPARE(failure.message, message);
}

void TestEncryptionService::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("ASCII") << QStringLiteral("Account 4711: promise to pay on Friday.");
    QTest::newRow("multi-byte") << QStringLiteral("Grüße, € 100 — 借金 😀");
    QTest::newRow("leading byte order mark") << QStringLiteral("\uFEFFkept");
    // The explicit length keeps the NUL and the 'b' after it.
    QTest::newRow("embedded NUL") << QString::fromUtf8("a\0b", 3);
    // 16 × 4096 = 65,536 characters.
    QTest::newRow("long") << QStringLiteral("0123456789abcdef").repeated(4096);
}

void TestEncryptionService::roundTrip()
{
    QFETCH(QString, text);
    const EncryptionService service(sampleKey());
    const QString envelope = service.encrypt(text);

    // Strict decoding, then re-encoding: the envelope must already be canonical standard padded
    // Base64.
    const auto decoded = QByteArray::fromBase64Encoding(envelope.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QVERIFY(decoded);
    QCOMPARE(decoded.decoded.toBase64(), envelope.toLatin1());
    // 12-byte nonce plus ciphertext as long as the UTF-8 plus 16-byte tag: the empty text gives 28
    // bytes, "Grüße" (7 UTF-8 bytes) gives 35.
    QCOMPARE(decoded.decoded.size(), 12 + text.toUtf8().size() + 16);
    QCOMPARE(service.decrypt(envelope), text);
}

void TestEncryptionService::everyEncryptionDrawsAFreshNonce()
{
    const EncryptionService service(sampleKey());
    const QString text = QStringLiteral("same text");
    const QString first = service.encrypt(text);
    const QString second = service.encrypt(text);

    QVERIFY(first != second);
    // The first 12 decoded bytes are the nonce; two sealings of the same text must differ there
    // already.
    QVERIFY(decodedEnvelope(first).left(12) != decodedEnvelope(second).left(12));
    QCOMPARE(service.decrypt(first), text);
    QCOMPARE(service.decrypt(second), text);
}

void TestEncryptionService::alteredEnvelopeBytesFailAuthentication_data()
{
    QTest::addColumn<QString>("text");
    // With empty text every byte belongs to the nonce or the tag, so only those are altered.
    QTest::newRow("empty text: nonce and tag only") << QString();
    QTest::newRow("text") << QStringLiteral("Grüße");
}

void TestEncryptionService::alteredEnvelopeBytesFailAuthentication()
{
    QFETCH(QString, text);
    const EncryptionService service(sampleKey());
    const QByteArray sealed = decodedEnvelope(service.encrypt(text));

    QStringList accepted;
    for (qsizetype i = 0; i < sealed.size(); ++i) {
        // The lowest bit, the highest bit, and all bits of each byte in turn.
        for (const char mask : {'\x01', '\x80', '\xff'}) {
            QByteArray altered = sealed;
            altered[i] = static_cast<char>(altered[i] ^ mask);
            // Re-encoded canonically so only the bytes differ, which leaves AuthenticationError as
            // the one acceptable outcome.
            const QString error = errorOf([&] { service.decrypt(QString::fromLatin1(altered.toBase64())); });
            if (error != QLatin1String("AuthenticationError"))
                accepted << QStringLiteral("byte %1 ^ %2: %3").arg(i).arg(int(uchar(mask))).arg(error);
        }
    }
    QVERIFY2(accepted.isEmpty(), qPrintable(accepted.join(QLatin1String("; "))));
}

void TestEncryptionService::alteredEnvelopeCharactersFail_data()
{
    // The same two rows as the byte test.
    alteredEnvelopeBytesFailAuthentication_data();
}

// Every character replaced by every other Base64 character, including changes that touch only
// the unused low bits of the last group.
void TestEncryptionService::alteredEnvelopeCharactersFail()
{
    QFETCH(QString, text);
    const EncryptionService service(sampleKey());
    const QString envelope = service.encrypt(text);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=");

    QStringList accepted;
    for (qsizetype i = 0; i < envelope.size(); ++i) {
        for (const QChar replacement : alphabet) {
            // Every other character of the alphabet, '=' included, is tried at each position.
            if (replacement == envelope[i])
                continue;
            QString altered = envelope;
            altered[i] = replacement;
            // Any thrown error counts as a refusal here; only a decrypt that returns normally is
            // recorded.
            if (errorOf([&] { service.decrypt(altered); }).isEmpty())
                accepted << altered;
        }
    }
    QVERIFY2(accepted.isEmpty(), qPrintable(accepted.join(QLatin1String("; "))));
}

void TestEncryptionService::anotherKeyFailsAuthentication()
{
    const QString envelope = EncryptionService(sampleKey()).encrypt(QStringLiteral("secret"));
    const EncryptionService other(otherKey());
    QCOMPARE(errorOf([&] { other.decrypt(envelope); }), QStringLiteral("AuthenticationError"));
}

void TestEncryptionService::decryptRefuses_data()
{
    QTest::addColumn<QString>("envelope");
    QTest::addColumn<QString>("error");

    // Nonce bytes chosen so that the envelope's standard Base64 holds '+' and '/'.
    const QByteArray nonce = QByteArray("\xfb\xff\xbf", 3).repeated(4);
    // 12 + 7 + 16 = 35 bytes, not a multiple of 3, so the text ends in '='; each row below changes
    // one aspect of this known envelope.
    const QString envelope = sealWithEvp(sampleKey(), nonce, "payload");
    QVERIFY(envelope.contains(QLatin1Char('+')) && envelope.contains(QLatin1Char('/')));
    QVERIFY(envelope.endsWith(QLatin1Char('=')));
    QString urlSafe = envelope;
    urlSafe.replace(QLatin1Char('+'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('_'));

    QTest::newRow("empty") << QString() << "InvalidArgumentError";
    // 27 bytes is fewer than nonce plus tag (28), reported as InvalidArgumentError rather than
    // FormatError.
    QTest::newRow("27 bytes") << QString::fromLatin1(randomBytes(27).toBase64()) << "InvalidArgumentError";
    QTest::newRow("not Base64") << QStringLiteral("not an envelope!") << "FormatError";
    // The same bytes in the URL-safe alphabet are refused: unlike decodeKey, decrypt takes only
    // the standard alphabet.
    QTest::newRow("url-safe alphabet") << urlSafe << "FormatError";
    QTest::newRow("padding removed") << QString(envelope).remove(QLatin1Char('=')) << "FormatError";
    // Line breaks and blanks are expected to be refused, not skipped.
    QTest::newRow("line break") << QString(envelope).insert(16, QLatin1Char('\n')) << "FormatError";
    QTest::newRow("trailing space") << envelope + QLatin1Char(' ') << "FormatError";
}

void TestEncryptionService::decryptRefuses()
{
    QFETCH(QString, envelope);
    QFETCH(QString, error);
    const EncryptionService service(sampleKey());
    QCOMPARE(errorOf([&] { service.decrypt(envelope); }), error);
}

void TestEncryptionService::decryptOpensForeignEnvelopes_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    // The literal is split so the "e" is not read as another hex digit of \x9f.
    QTest::newRow("UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                         "e")
                           << QStringLiteral("Grüße") << QString();
    QTest::newRow("empty") << QByteArray() << QString() << QString();
    // These envelopes authenticate under the right key, so the FormatError can come only from
    // refusing invalid UTF-8 rather than replacing it.
    QTest::newRow("invalid byte") << QByteArray("ab\xff") << QString() << "FormatError";
    QTest::newRow("sequence cut off at the end") << QByteArray("abc\xe2\x82") << QString() << "FormatError";
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << QString() << "FormatError";
    QTest::newRow("overlong form") << QByteArray("\xc0\xaf") << QString() << "FormatError";
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QString() << "FormatError";
}

void TestEncryptionService::decryptOpensForeignEnvelopes()
{
    QFETCH(QByteArray, plain);
    QFETCH(QString, text);
    QFETCH(QString, error);
    const EncryptionService service(sampleKey());
    const QString envelope = sealWithEvp(sampleKey(), randomBytes(12), plain);

    QString decrypted;
    QCOMPARE(errorOf([&] { decrypted = service.decrypt(envelope); }), error);
    // decrypted stays empty when decrypt throws, so error rows expect an empty text.
    QCOMPARE(decrypted, text);
}

QTEST_GUILESS_MAIN(TestEncryptionService)
#include "tst_encryption_service.moc"
