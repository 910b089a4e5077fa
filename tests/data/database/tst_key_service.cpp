/*
 * Checks that KeyService makes a random key of 32 bytes in unpadded URL-safe Base64 text, and that
 * getOrCreateKey stores a new key under "virav_db_key" only when no usable entry exists. Each test
 * builds a MemorySecureStore, can seed an entry or set an operation to fail, and waits for the
 * returned future to finish before checking its result, the stored entry and the store's write
 * count. A failing read or write of the store shows up as a SecureStoreError thrown from the
 * future's result.
 */
#include "core/security/encryption_service.h"
#include "data/database/key_service.h"
#include "support/memory_secure_store.h"

#include <QRegularExpression>
#include <QTest>

using namespace virav;
using test::MemorySecureStore;

namespace {

// 32 bytes take 44 Base64 characters with one '=' of padding, so unpadded text is exactly 43
// characters of the URL-safe alphabet.
bool isUrlSafeKeyText(const QString& text)
{
    const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{43}")));
    return form.match(text).hasMatch();
}

}  // namespace

class TestKeyService : public QObject {
    Q_OBJECT

private slots:
    void generatedKeyIs43UrlSafeCharactersOf32Bytes();
    void firstLaunchCreatesTheKey_data();
    void firstLaunchCreatesTheKey();
    void secondLaunchReturnsTheSameKeyAndWritesNothing();
    void storeFailureFailsTheCall_data();
    void storeFailureFailsTheCall();
};

void TestKeyService::generatedKeyIs43UrlSafeCharactersOf32Bytes()
{
    const QString first = KeyService::generateKey();
    const QString second = KeyService::generateKey();
    QVERIFY2(isUrlSafeKeyText(first), qPrintable(first));
    QCOMPARE(EncryptionService::decodeKey(first).size(), 32);
    QCOMPARE(QByteArray::fromBase64(first.toLatin1(), QByteArray::Base64UrlEncoding).size(), 32);
    // Two calls giving different keys shows the key is not a fixed value.
    QVERIFY(first != second);
}

void TestKeyService::firstLaunchCreatesTheKey_data()
{
    QTest::addColumn<bool>("emptyEntryExists");
    QTest::newRow("no entry") << false;
    // An entry holding an empty string counts as no key: it is overwritten, still with a single
    // write.
    QTest::newRow("empty entry is replaced") << true;
}

void TestKeyService::firstLaunchCreatesTheKey()
{
    QFETCH(bool, emptyEntryExists);
    MemorySecureStore store;
    if (emptyEntryExists)
        store.setEntry(QStringLiteral("virav_db_key"), QString());

    KeyService service(store);
    QFuture<QString> key = service.getOrCreateKey();
    // getOrCreateKey may finish later, so the test polls the event loop until the future is done.
    QTRY_VERIFY(key.isFinished());

    QVERIFY2(isUrlSafeKeyText(key.result()), qPrintable(key.result()));
    QCOMPARE(store.entry(QStringLiteral("virav_db_key")), std::optional<QString>(key.result()));
    QCOMPARE(store.writeCount(), 1);
}

void TestKeyService::secondLaunchReturnsTheSameKeyAndWritesNothing()
{
    MemorySecureStore store;
    QFuture<QString> first = KeyService(store).getOrCreateKey();
    QTRY_VERIFY(first.isFinished());
    const int writesAfterFirstLaunch = store.writeCount();

    KeyService secondLaunch(store);
    QFuture<QString> second = secondLaunch.getOrCreateKey();
    QTRY_VERIFY(second.isFinished());

    QCOMPARE(second.result(), first.result());
    QCOMPARE(store.writeCount(), writesAfterFirstLaunch);
}

void TestKeyService::storeFailureFailsTheCall_data()
{
    // A null string here means the store starts with no entry at all.
    QTest::addColumn<QString>("storedKey");  // null: no entry
    QTest::addColumn<MemorySecureStore::Operation>("failing");
    QTest::addColumn<bool>("fails");

    const QString existing = KeyService::generateKey();
    QTest::newRow("read fails") << existing << MemorySecureStore::Operation::Read << true;
    QTest::newRow("write of a new key fails") << QString() << MemorySecureStore::Operation::Write << true;
    // With a key already stored only a read happens, so a failing write changes nothing.
    QTest::newRow("existing key needs no write") << existing << MemorySecureStore::Operation::Write << false;
}

void TestKeyService::storeFailureFailsTheCall()
{
    QFETCH(QString, storedKey);
    QFETCH(MemorySecureStore::Operation, failing);
    QFETCH(bool, fails);

    MemorySecureStore store;
    if (!storedKey.isNull())
        store.setEntry(QStringLiteral("virav_db_key"), storedKey);
    store.setFailing(failing);

    KeyService service(store);
    QFuture<QString> key = service.getOrCreateKey();
    QTRY_VERIFY(key.isFinished());

    if (fails) {
        // result() rethrows the exception that the failed call stored in the future.
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, key.result());
        // A failed call leaves the entry as it was, and a failed write of a new key leaves no
        // entry behind.
        QCOMPARE(store.entry(QStringLiteral("virav_db_key")),
                 storedKey.isNull() ? std::nullopt : std::optional<QString>(storedKey));
    } else {
        QCOMPARE(key.result(), storedKey);
    }
}

QTEST_GUILESS_MAIN(TestKeyService)
#include "tst_key_service.moc"
