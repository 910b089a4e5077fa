#include "core/sync/hub_address.h"
#include "core/sync/hub_client.h"
#include "core/sync/sync_error.h"
#include "support/ui_await.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

using namespace virav;
using namespace std::chrono_literals;

namespace {

QByteArray pemOf(const std::function<int(BIO*)>& write)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    write(bio.get());
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, size);
}

// A certificate for 127.0.0.1 that no trusted root has signed.
QSslConfiguration selfSignedServer()
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), &X509_free);
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(certificate.get(), name);
    X509_sign(certificate.get(), key.get(), EVP_sha256());

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(
        QSslCertificate(pemOf([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); })));
    configuration.setPrivateKey(QSslKey(pemOf([&](BIO* bio) {
                                            return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0,
                                                                            nullptr, nullptr);
                                        }),
                                        QSsl::Ec));
    return configuration;
}

}  // namespace

class TestHubClient : public QObject {
    Q_OBJECT

private slots:
    void baseAddress_data();
    void baseAddress();
    void unreadableAddressesFail_data();
    void unreadableAddressesFail();
    void credentialsAreRemovedFromAddressTexts_data();
    void credentialsAreRemovedFromAddressTexts();
    void anUnverifiedCertificateIsRefused();
    void failuresAreNamedInWords_data();
    void failuresAreNamedInWords();
};

void TestHubClient::baseAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pull");
    QTest::newRow("plain") << "http://10.0.0.5:8765"
                           << "http://10.0.0.5:8765/sync/pull";
    QTest::newRow("trailing slashes") << " http://10.0.0.5:8765/// "
                                      << "http://10.0.0.5:8765/sync/pull";
    QTest::newRow("path prefix") << "https://hub.office/virav/"
                                 << "https://hub.office/virav/sync/pull";
    QTest::newRow("credentials never sent") << "http://ops:pw@10.0.0.5:8765"
                                            << "http://10.0.0.5:8765/sync/pull";
}

void TestHubClient::baseAddress()
{
    QFETCH(QString, typed);
    QFETCH(QString, pull);
    QCOMPARE(HubAddress::parse(typed).url(QStringLiteral("/sync/pull")).toString(), pull);
}

void TestHubClient::unreadableAddressesFail_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("no scheme") << "10.0.0.5:8765";
    QTest::newRow("ftp") << "ftp://10.0.0.5";
    QTest::newRow("no host") << "http://";
    QTest::newRow("query") << "http://10.0.0.5:8765/?x=1";
    QTest::newRow("empty") << "";
}

void TestHubClient::unreadableAddressesFail()
{
    QFETCH(QString, typed);
    QVERIFY_THROWS_EXCEPTION(SyncError, HubAddress::parse(typed));
}

void TestHubClient::credentialsAreRemovedFromAddressTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("user and password") << "http://ops:S3cret@10.0.0.5:8765/x"
                                       << "http://10.0.0.5:8765/x";
    QTest::newRow("at sign in the password") << "http://ops:a@b@10.0.0.5"
                                             << "http://10.0.0.5";
    QTest::newRow("no scheme") << "ops:pw@10.0.0.5:8765"
                               << "10.0.0.5:8765";
    QTest::newRow("at sign only in the path") << "http://10.0.0.5/a@b"
                                              << "http://10.0.0.5/a@b";
    QTest::newRow("path without host") << "/a@b"
                                       << "/a@b";
}

void TestHubClient::credentialsAreRemovedFromAddressTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(HubAddress::withoutCredentials(text), shown);
}

void TestHubClient::anUnverifiedCertificateIsRefused()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    QSslServer server;
    server.setSslConfiguration(selfSignedServer());
    bool handshakeStarted = false;
    connect(&server, &QSslServer::startedEncryptionHandshake, this, [&] { handshakeStarted = true; });
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const HubAddress hub = HubAddress::parse(QStringLiteral("https://127.0.0.1:%1").arg(server.serverPort()));

    QString failure;
    try {
        test::awaitOnUiThread(HubClient({5000ms, 5000ms}).get(hub, QStringLiteral("/health"), QStringLiteral("tok")));
    } catch (const SyncError& error) {
        failure = error.message();
    }
    QVERIFY(handshakeStarted);
    QCOMPARE(failure,
             QStringLiteral("The secure (TLS) connection to the hub at 127.0.0.1:%1 failed").arg(server.serverPort()));
}

void TestHubClient::failuresAreNamedInWords_data()
{
    QTest::addColumn<QByteArray>("answer");  // what a listening peer sends back; none: nobody listens
    QTest::addColumn<QString>("message");    // %1: host and port
    QTest::addColumn<bool>("unreachable");   // the sync page then says it cannot reach the hub
    QTest::newRow("refused") << QByteArray() << "The hub at %1 refused the connection" << true;
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n") << "The hub at %1 closed the connection"
                              << false;
    QTest::newRow("closed without a word") << QByteArray("-") << "The hub at %1 closed the connection" << false;
}

void TestHubClient::failuresAreNamedInWords()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    QFETCH(bool, unreachable);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    if (answer.isEmpty())
        server.close();  // the port is free again: nothing answers there
    connect(&server, &QTcpServer::newConnection, this, [&server, answer] {
        QTcpSocket* socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
            socket->readAll();
            if (answer != "-")
                socket->write(answer);
            socket->disconnectFromHost();
        });
    });
    const HubAddress hub = HubAddress::parse(QStringLiteral("http://127.0.0.1:%1").arg(port));
    QString failure;
    bool neverReached = false;
    try {
        test::awaitOnUiThread(HubClient({5000ms, 5000ms}).get(hub, QStringLiteral("/health"), std::nullopt));
    } catch (const SyncError& error) {
        failure = error.message();
        neverReached = error.unreachable();
    }
    QCOMPARE(failure, message.arg(QStringLiteral("127.0.0.1:%1").arg(port)));
    QCOMPARE(neverReached, unreachable);
}

QTEST_MAIN(TestHubClient)
#include "tst_hub_client.moc"
