/*
 * Runs the hub program as a child process for tests and talks to it over HTTP. Each start builds a
 * new hub::HubProcess on the same change log file in the object's temporary folder. restart, wipe,
 * copyLog and putBackLog therefore stop it, act on the files while nothing holds them open, and
 * start it again; url() and port() then give the new process's address. The control methods go
 * through send() to the hub's /_control paths. requests() turns the hub's JSON record of what it
 * received into HubRequest values that tests filter and read.
 */
#include "support/sync_hub_process.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

#include <stdexcept>

namespace virav::test {

QByteArray HubRequest::path() const
{
    // The target without its query: "/push?since=4" gives "/push", and a target with no "?" comes
    // back whole.
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

bool HubRequest::hasHeader(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray HubRequest::header(QByteArrayView name) const
{
    // The search is linear and case-insensitive, and with a repeated name the first value wins.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

nlohmann::ordered_json HubRequest::json() const
{
    // The hub keeps no body when it was too large or not UTF-8, so a test that expects JSON fails
    // here loudly instead of parsing nothing.
    if (!body)
        throw std::runtime_error("the hub kept no body of this request");
    return nlohmann::ordered_json::parse(body->toStdString());
}

SyncHubProcess::SyncHubProcess() : SyncHubProcess(Options{})
{}

SyncHubProcess::SyncHubProcess(Options options) : options_(std::move(options))
{
    start();
}

SyncHubProcess::~SyncHubProcess()
{
    stop();
}

QString SyncHubProcess::url() const
{
    return hub_->url();
}

void SyncHubProcess::restart()
{
    stop();
    start();
}

qint64 SyncHubProcess::memoryKiB() const
{
    // Reads the hub process's own status file, so this works only where /proc exists.
    QFile status(QStringLiteral("/proc/%1/status").arg(hub_->pid()));
    if (!status.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the hub's memory");
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmSize:    123456 kB" loses its 7-character label, is trimmed to "123456
        // kB", and its first space-separated word gives 123456.
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong();
    }
    throw std::runtime_error("the hub's memory is not reported");
}

void SyncHubProcess::wipe()
{
    stop();
    // The main file goes together with SQLite's write-ahead log and shared-memory files. They are
    // removed only after stop(), so no running hub holds them, and start() then begins an empty
    // log.
    for (const QString suffix : {"", "-wal", "-shm"})
        QFile::remove(logPath() + suffix);
    start();
}

void SyncHubProcess::copyLog(const QString& folder)
{
    stop();
    for (const QString suffix : {"", "-wal", "-shm"}) {
        const QString copy = QDir(folder).filePath(QStringLiteral("hub.db") + suffix);
        // QFile::copy does not overwrite, so an earlier copy's file is removed first; a suffix the
        // live log lacks is skipped and leaves no old file of that name behind.
        QFile::remove(copy);
        if (QFile::exists(logPath() + suffix) && !QFile::copy(logPath() + suffix, copy))
            throw std::runtime_error("cannot copy the hub's log");
    }
    start();
}

void SyncHubProcess::putBackLog(const QString& folder)
{
    stop();
    for (const QString suffix : {"", "-wal", "-shm"}) {
        // Every file of the current log is removed even when the copy has no file with that
        // suffix, so a leftover write-ahead log is never replayed over the restored main file.
        QFile::remove(logPath() + suffix);
        const QString copy = QDir(folder).filePath(QStringLiteral("hub.db") + suffix);
        if (QFile::exists(copy) && !QFile::copy(copy, logPath() + suffix))
            throw std::runtime_error("cannot put the hub's log back");
    }
    start();
}

void SyncHubProcess::start()
{
    // control=true turns on the /_control paths that the methods below use; the log path stays the
    // same across starts, while the address comes from the new process.
    hub_ = std::make_unique<hub::HubProcess>(hub::HubProcess::Options{QStringLiteral(VIRAV_SYNC_HUB), logPath(),
                                                                      options_.token, options_.pageRows,
                                                                      /*control=*/true, options_.extraArguments});
}

void SyncHubProcess::stop()
{
    hub_.reset();
}

QPair<int, QByteArray> SyncHubProcess::send(const QByteArray& method, const QString& pathAndQuery,
                                            const QByteArray& body, const QByteArray& token)
{
    // A manager per call; qWaitFor below spins the event loop, so the reply can finish on this
    // thread without a loop of its own.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(url() + pathAndQuery));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // With an empty token no authorization header is sent, as for a hub that requires none.
    if (!token.isEmpty())
        request.setRawHeader(QByteArrayLiteral("authorization"), QByteArrayLiteral("Bearer ") + token);
    QBuffer buffer;
    buffer.setData(body);
    QNetworkReply* reply = manager.sendCustomRequest(request, method, &buffer);
    // Waits up to 20 seconds; a hub that never answers throws instead of hanging the test.
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 20000))
        throw std::runtime_error("the stand-in hub did not answer " + pathAndQuery.toStdString());
    // Without an HTTP status, as when the connection fails, the attribute is invalid and the
    // status reads 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return {status, answer};
}

QByteArray SyncHubProcess::control(const QByteArray& method, const QString& path, const QByteArray& body)
{
    // Control calls carry no token, and any status but 200 becomes an exception that carries the
    // hub's answer text.
    const auto [status, answer] = send(method, path, body);
    if (status != 200)
        throw std::runtime_error("hub control " + path.toStdString() + " failed: " + answer.toStdString());
    return answer;
}

void SyncHubProcess::setFault(const nlohmann::json& faultJson)
{
    control("POST", QStringLiteral("/_control/fault"), QByteArray::fromStdString(faultJson.dump()));
}

void SyncHubProcess::clearFaults()
{
    control("DELETE", QStringLiteral("/_control/faults"));
}

void SyncHubProcess::release()
{
    control("POST", QStringLiteral("/_control/release"));
}

std::vector<HubRequest> SyncHubProcess::requests()
{
    // The list holds one object per received request, in the hub's order, with a method, a target,
    // headers as [name, value] pairs and, when kept, a body.
    const nlohmann::json list =
        nlohmann::json::parse(control("GET", QStringLiteral("/_control/requests")).toStdString());
    std::vector<HubRequest> requests;
    for (const nlohmann::json& entry : list) {
        HubRequest request{QByteArray::fromStdString(entry["method"].get<std::string>()),
                           QByteArray::fromStdString(entry["target"].get<std::string>()),
                           {},
                           std::nullopt};
        for (const nlohmann::json& header : entry["headers"])
            request.headers.append({QByteArray::fromStdString(header[0].get<std::string>()),
                                    QByteArray::fromStdString(header[1].get<std::string>())});
        // An entry without "body" leaves std::nullopt, which HubRequest::json() reports as an
        // error.
        if (entry.contains("body"))
            request.body = QByteArray::fromStdString(entry["body"].get<std::string>());
        requests.push_back(std::move(request));
    }
    return requests;
}

std::vector<HubRequest> SyncHubProcess::requestsTo(const QByteArray& path)
{
    std::vector<HubRequest> matching;
    for (HubRequest& request : requests()) {
        // Compares the path with its query removed, so "/pull" also matches "/pull?since=0".
        if (request.path() == path)
            matching.push_back(std::move(request));
    }
    return matching;
}

void SyncHubProcess::clearRequests()
{
    control("DELETE", QStringLiteral("/_control/requests"));
}

}  // namespace virav::test
