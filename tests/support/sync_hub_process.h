#pragma once

#include "sync_hub/hub_process.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace virav::test {

// One request as the stand-in hub recorded it.
struct HubRequest {
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;  // none when it was too large or not UTF-8

    QByteArray path() const;
    bool hasHeader(QByteArrayView name) const;
    QByteArray header(QByteArrayView name) const;  // case-insensitive; empty when absent
    nlohmann::ordered_json json() const;           // the body as JSON
};

// The stand-in hub program (tools/sync_hub) running on 127.0.0.1 and a free port, with its change
// log in a temporary folder and its test controls on. Stopped with the object.
class SyncHubProcess {
public:
    struct Options {
        QString token;  // empty: no token required
        int pageRows = 5000;
        QStringList extraArguments;  // the hub's limits, a clock offset: see tools/sync_hub/main.cpp
    };

    SyncHubProcess();
    explicit SyncHubProcess(Options options);
    ~SyncHubProcess();
    SyncHubProcess(const SyncHubProcess&) = delete;
    SyncHubProcess& operator=(const SyncHubProcess&) = delete;

    // "http://127.0.0.1:<port>"
    QString url() const;
    QString logPath() const { return dir_.filePath(QStringLiteral("hub.db")); }
    quint16 port() const { return hub_->port(); }
    // The program's address space (what it has reserved) in KiB, from /proc.
    qint64 memoryKiB() const;

    // Stops the program and starts it again on the same change log (and a new port).
    void restart();
    // Stops it, deletes its change log and starts it on a new, empty one (and a new port).
    void wipe();
    // Stops it, copies its change log's files into the folder and starts it again (a new port).
    void copyLog(const QString& folder);
    // Stops it, puts the files of a copy made by copyLog in place of its change log and starts it
    // on them (a new port): a hub put back from an older copy of its file.
    void putBackLog(const QString& folder);

    // A fault for a path, as tools/sync_hub/fault_plan.h reads it: {"path": ..., "action": ...}.
    void setFault(const nlohmann::json& faultJson);
    void clearFaults();
    // Sends the answers held back by a "hold" fault.
    void release();
    std::vector<HubRequest> requests();
    std::vector<HubRequest> requestsTo(const QByteArray& path);
    void clearRequests();

    // A request of the test's own to the hub, answered before it returns: status and body.
    QPair<int, QByteArray> send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                                const QByteArray& token = {});

private:
    void start();
    void stop();
    QByteArray control(const QByteArray& method, const QString& path, const QByteArray& body = {});

    Options options_;
    QTemporaryDir dir_;
    std::unique_ptr<hub::HubProcess> hub_;
};

}  // namespace virav::test
