#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace hub {

// The stand-in hub program started on 127.0.0.1 and a free port, for the tests and benchmarks
// that need a hub. Killed with the object.
class HubProcess {
public:
    struct Options {
        QString program;  // the path of virav_sync_hub
        QString dbPath;   // its change log
        QString token;    // empty: none required
        int pageRows = 50000;
        bool control = false;        // the /_control/ endpoints
        QStringList extraArguments;  // further options: limits, a clock offset
    };

    // Starts it and waits until it listens; throws std::runtime_error when it does not.
    explicit HubProcess(const Options& options);
    ~HubProcess();
    HubProcess(const HubProcess&) = delete;
    HubProcess& operator=(const HubProcess&) = delete;

    quint16 port() const { return port_; }
    qint64 pid() const { return process_.processId(); }
    QString url() const;

private:
    QProcess process_;
    quint16 port_ = 0;
};

}  // namespace hub
