#include "support/sync_pc.h"

#include "support/ui_await.h"

#include <QTest>

namespace virav {

char* toString(const SyncResult& result)
{
    return QTest::toString(QStringLiteral("SyncResult(ok %1, pushed %2, pulled %3, serverSeq %4, skipped %5, "
                                          "unopened %6, refused %8, message \"%7\")")
                               .arg(result.ok)
                               .arg(result.pushed)
                               .arg(result.pulled)
                               .arg(result.serverSeq)
                               .arg(result.skipped)
                               .arg(result.unopened)
                               .arg(result.message)
                               .arg(result.refused));
}

}  // namespace virav

namespace virav::test {

SyncPc::SyncPc(HttpTimeouts timeouts, PushLimits limits, qint64 maxAnswerBytes)
    : repository_(temp_.db(), secureStore_, HubClient(timeouts, maxAnswerBytes), platform::systemClock(), limits)
{}

void SyncPc::connect(const QString& hubUrl, const QString& token, const QString& passphrase)
{
    awaitOnUiThread(repository_.setServerUrl(hubUrl));
    awaitOnUiThread(repository_.secrets().setToken(token));
    awaitOnUiThread(repository_.secrets().setPassphrase(passphrase));
}

SyncResult SyncPc::sync()
{
    return awaitOnUiThread(repository_.syncNow(), 60000);
}

std::optional<QString> SyncPc::testConnection()
{
    return awaitOnUiThread(repository_.testConnection(), 30000);
}

SyncStateData SyncPc::state()
{
    return awaitOnUiThread(repository_.state());
}

}  // namespace virav::test
