/*
 * Checks SyncCrypto, which turns a row into a sealed form and opens it back. In the sealed form
 * uuid, updated_at and deleted_at stay readable, and everything else goes into a Base64 envelope
 * under enc. Every test shares one SyncCrypto built from a passphrase. Rows are sealed, opened and
 * compared as JSON text, altered byte by byte, or decrypted independently with PBKDF2 and
 * EncryptionService to pin the format. The failing cases expect open to throw.
 */
#include "core/security/encryption_service.h"
#include "core/sync/sync_crypto.h"

#include "support/json_text.h"
#include <QTest>

#include <openssl/evp.h>

#include <cstring>

using namespace virav;

namespace {

// Mixes text, an integer, a real and a null so the round trip can show that each JSON type comes
// back as the same type.
RowMap sampleRow()
{
    return RowMap{{"uuid", "b7c1"},        {"name", "Ana Reyes"},      {"outstanding_cents", 1250050}, {"rate", 0.125},
                  {"deleted_at", nullptr}, {"updated_at", 1700000000}, {"sync_status", "pending"}};
}

const SyncCrypto& officeCrypto()
{
    // Function-local static, so the passphrase becomes a key once per run and envelopes sealed in
    // a data function open in the test slot.
    static const SyncCrypto crypto = SyncCrypto::fromPassphrase(QStringLiteral("office passphrase"));
    return crypto;
}

// The envelope's bytes with one changed at position (negative: from the end).
QString alteredEnvelope(const RowMap& sealed, int position)
{
    // Decodes enc to raw bytes; the position counts these bytes, not the Base64 text.
    QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(sealed["enc"].get<std::string>()));
    // For example, position -1 on a 40-byte envelope picks index 39, the last byte; the index must
    // fall inside the envelope.
    const qsizetype index = position < 0 ? bytes.size() + position : position;
    // XOR with 1 flips the lowest bit, so the byte always changes while the length stays the same.
    bytes[index] = char(bytes[index] ^ 0x01);
    return QString::fromLatin1(bytes.toBase64());
}

}  // namespace

class TestSyncCrypto : public QObject {
    Q_OBJECT

private slots:
    void sealingTwiceGivesDifferentEnvelopesThatOpenToTheRow();
    void sealedFormKeepsOnlyTheReadableMembers_data();
    void sealedFormKeepsOnlyTheReadableMembers();
    void rowsWithoutEnvelopeOpenUnchanged_data();
    void rowsWithoutEnvelopeOpenUnchanged();
    void anotherPassphraseCannotOpen();
    void alteredOrMalformedEnvelopesFail_data();
    void alteredOrMalformedEnvelopesFail();
    void envelopeIsTheTextCipherUnderTheDerivedKey();
};

void TestSyncCrypto::sealingTwiceGivesDifferentEnvelopesThatOpenToTheRow()
{
    const RowMap first = officeCrypto().seal(sampleRow());
    const RowMap second = officeCrypto().seal(sampleRow());
    // Two seals of the same row differ, so sealing is not deterministic; both must still open to
    // the row.
    QVERIFY(first["enc"] != second["enc"]);
    QCOMPARE(test::jsonText(officeCrypto().open(first)), test::jsonText(sampleRow()));
    QCOMPARE(test::jsonText(officeCrypto().open(second)), test::jsonText(sampleRow()));
    // Integers stay integers and reals reals through the envelope.
    QVERIFY(officeCrypto().open(first)["outstanding_cents"].is_number_integer());
    QVERIFY(officeCrypto().open(first)["rate"].is_number_float());
}

void TestSyncCrypto::sealedFormKeepsOnlyTheReadableMembers_data()
{
    QTest::addColumn<bool>("withDeletedAt");
    QTest::newRow("with deleted_at") << true;
    QTest::newRow("without deleted_at") << false;
}

void TestSyncCrypto::sealedFormKeepsOnlyTheReadableMembers()
{
    QFETCH(bool, withDeletedAt);
    RowMap row = sampleRow();
    // Dropping deleted_at shows the sealed form carries it only when the row had it, even as null.
    if (!withDeletedAt)
        row.erase("deleted_at");
    const RowMap sealed = officeCrypto().seal(row);
    std::vector<std::string> keys;
    for (const auto& [key, value] : sealed.items())
        keys.push_back(key);
    const std::vector<std::string> expected = withDeletedAt
                                                  ? std::vector<std::string>{"uuid", "updated_at", "deleted_at", "enc"}
                                                  : std::vector<std::string>{"uuid", "updated_at", "enc"};
    // Order is compared too: the sealed form keeps uuid, updated_at, deleted_at and enc in that
    // order, not sorted.
    QCOMPARE(keys, expected);
    QCOMPARE(test::jsonText(sealed["uuid"]), test::jsonText(row["uuid"]));
    QCOMPARE(test::jsonText(sealed["updated_at"]), test::jsonText(row["updated_at"]));
    // The sample name must appear nowhere in the sealed JSON, so no hidden member leaks beside
    // enc.
    QVERIFY(sealed.dump().find("Ana Reyes") == std::string::npos);
    QVERIFY(SyncCrypto::isSealed(sealed));
}

void TestSyncCrypto::rowsWithoutEnvelopeOpenUnchanged_data()
{
    QTest::addColumn<QString>("json");
    // Missing, empty and non-text enc all fail isSealed, and open hands such a row back unchanged
    // instead of throwing.
    QTest::newRow("no enc") << QStringLiteral(R"({"uuid":"u1","name":"x"})");
    QTest::newRow("empty enc") << QStringLiteral(R"({"uuid":"u1","enc":""})");
    QTest::newRow("enc not a text") << QStringLiteral(R"({"uuid":"u1","enc":12})");
}

void TestSyncCrypto::rowsWithoutEnvelopeOpenUnchanged()
{
    QFETCH(QString, json);
    const RowMap row = RowMap::parse(json.toStdString());
    QVERIFY(!SyncCrypto::isSealed(row));
    QCOMPARE(test::jsonText(officeCrypto().open(row)), test::jsonText(row));
}

void TestSyncCrypto::anotherPassphraseCannotOpen()
{
    const RowMap sealed = officeCrypto().seal(sampleRow());
    // Differs only by a trailing space, which must already give another key.
    const SyncCrypto other = SyncCrypto::fromPassphrase(QStringLiteral("office passphrase "));
    QVERIFY_THROWS_EXCEPTION(std::exception, other.open(sealed));
}

void TestSyncCrypto::alteredOrMalformedEnvelopesFail_data()
{
    QTest::addColumn<QString>("envelope");
    const RowMap sealed = officeCrypto().seal(sampleRow());
    // The row names place the nonce at byte 0, ciphertext at byte 20 and the tag at the last byte;
    // one flipped bit in any of them must fail.
    QTest::newRow("nonce changed") << alteredEnvelope(sealed, 0);
    QTest::newRow("ciphertext changed") << alteredEnvelope(sealed, 20);
    QTest::newRow("tag changed") << alteredEnvelope(sealed, -1);
    // Well-formed Base64 of 27 bytes, one short of the 28 the row name sets as the smallest
    // envelope.
    QTest::newRow("fewer than 28 bytes") << QString::fromLatin1(QByteArray(27, 'x').toBase64());
    QTest::newRow("not Base64") << QStringLiteral("@@not base64@@");
    // Authentic, but what it holds is no JSON object.
    QTest::newRow("holds an array") << QString::fromStdString(
        officeCrypto().seal(RowMap::array({1, 2}))["enc"].get<std::string>());
}

void TestSyncCrypto::alteredOrMalformedEnvelopesFail()
{
    QFETCH(QString, envelope);
    // Only enc matters to open; uuid makes the row look like a sealed one.
    const RowMap row{{"uuid", "b7c1"}, {"enc", envelope.toStdString()}};
    QVERIFY_THROWS_EXCEPTION(std::exception, officeCrypto().open(row));
}

void TestSyncCrypto::envelopeIsTheTextCipherUnderTheDerivedKey()
{
    // Every PC must agree on the format: the envelope is the text cipher's, the key PBKDF2 of the
    // passphrase under the fixed salt label, and the plaintext the whole row's JSON text.
    QCOMPARE(int(std::strlen(SyncCrypto::kSaltLabel)), 15);
    // 32 bytes, the requested PBKDF2 output length; it needs no initial value because PBKDF2 fills
    // all of it.
    QByteArray key(32, Qt::Uninitialized);
    const QByteArray password = QByteArrayLiteral("office passphrase");
    // Independent OpenSSL derivation: 15-byte salt as checked above, 120000 iterations, SHA-256,
    // 32-byte key; 1 means success.
    QVERIFY(PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                              reinterpret_cast<const unsigned char*>(SyncCrypto::kSaltLabel), 15, 120000, EVP_sha256(),
                              32, reinterpret_cast<unsigned char*>(key.data())) == 1);
    const EncryptionService cipher(key);
    const RowMap sealed = officeCrypto().seal(sampleRow());
    const QString plain = cipher.decrypt(QString::fromStdString(sealed["enc"].get<std::string>()));
    // The plaintext is exactly the whole row's dump, readable members included.
    QCOMPARE(plain.toStdString(), sampleRow().dump());
}

QTEST_GUILESS_MAIN(TestSyncCrypto)
#include "tst_sync_crypto.moc"
