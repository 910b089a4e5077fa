// A Secret Service that takes every call and never answers, as a desktop keyring does while its
// unlock prompt waits for a person who is not there. It owns org.freedesktop.secrets on the session
// bus, runs the command given on its command line, and exits with that command's status, so that
// the service outlives the command:
//
//     dbus-run-session -- silent_secret_service <program> [arguments...]

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusVirtualObject>
#include <QProcess>

#include <cstdio>

namespace {

// Every object path: each call is taken and left without a reply.
class SilentObjects : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList command = QCoreApplication::arguments().mid(1);
    if (command.isEmpty()) {
        std::fputs("usage: silent_secret_service <program> [arguments...]\n", stderr);
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    SilentObjects silent;
    if (!bus.registerVirtualObject(QStringLiteral("/"), &silent, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.secrets"))) {
        std::fprintf(stderr, "silent_secret_service: cannot own org.freedesktop.secrets: %s\n",
                     qPrintable(bus.lastError().message()));
        return 2;
    }

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setInputChannelMode(QProcess::ForwardedInputChannel);
    QObject::connect(&program, &QProcess::finished, &application, [](int code, QProcess::ExitStatus status) {
        QCoreApplication::exit(status == QProcess::NormalExit ? code : 1);
    });
    QObject::connect(&program, &QProcess::errorOccurred, &application, [&program](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        std::fprintf(stderr, "silent_secret_service: %s\n", qPrintable(program.errorString()));
        QCoreApplication::exit(127);
    });
    program.start(command.takeFirst(), command);
    return QCoreApplication::exec();
}
