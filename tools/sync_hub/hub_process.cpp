#include "hub_process.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <stdexcept>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#endif

namespace hub {

HubProcess::HubProcess(const Options& options)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIRAV_HUB_TOKEN"), options.token);
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // A test that crashes never reaches the destructor: the hub goes with it rather than living on
    // with the test's output pipes open, which keeps the test runner waiting until its time-out.
    process_.setChildProcessModifier([parent = getpid()] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)  // gone before the line above
            _exit(1);
    });
#endif
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"),           QStringLiteral("--db"),
                          options.dbPath,           QStringLiteral("--page-rows"), QString::number(options.pageRows)};
    if (options.control)
        arguments << QStringLiteral("--control");
    arguments << options.extraArguments;
    process_.start(options.program, arguments);

    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    QByteArray output;
    const QDeadlineTimer deadline(20000);
    while (port_ == 0 && !deadline.hasExpired() && process_.waitForReadyRead(int(deadline.remainingTime()))) {
        output += process_.readAllStandardOutput();
        if (const auto match = listening.match(QString::fromUtf8(output)); match.hasMatch())
            port_ = quint16(match.captured(1).toUInt());
    }
    if (port_ == 0) {
        process_.kill();
        process_.waitForFinished(5000);
        throw std::runtime_error("the stand-in hub did not start: " + output.toStdString());
    }
    // Its request lines are not read; draining them keeps the hub from blocking on a full pipe.
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_,
                     [this] { process_.readAllStandardOutput(); });
}

HubProcess::~HubProcess()
{
    process_.kill();
    process_.waitForFinished(5000);
}

QString HubProcess::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

}  // namespace hub
