/*
 * Decides whether a test may use the session's Secret Service. It checks, in order, the bus
 * address variable, a connection to the session bus, a registered org.freedesktop.secrets name, a
 * collection behind the "default" alias, and that collection's Locked property. The first failing
 * check returns its reason; an empty string means all of them passed. Both D-Bus calls go through
 * one blocking helper with a timeout.
 */
#include "support/secret_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace virav::test {
namespace {

QDBusMessage callSecretService(const QString& path, const QString& interface, const QString& method,
                               const QVariantList& arguments)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), path, interface, method);
    call.setArguments(arguments);
    // Blocks for at most 5000 ms, so a service that never answers becomes an error reply here and
    // the test does not hang.
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

}  // namespace

QString secretServiceUnavailableReason()
{
    // Without this variable sessionBus() has no address; checking it first gives a clearer reason
    // than the bare connection error.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return QStringLiteral("DBUS_SESSION_BUS_ADDRESS is not set; run the tests through scripts/test.sh, "
                              "which starts a D-Bus session with an unlocked gnome-keyring");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("cannot connect to the D-Bus session bus: ") + bus.lastError().message();
    if (!bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")))
        return QStringLiteral("no Secret Service (org.freedesktop.secrets) runs on the session bus");

    const QDBusMessage alias =
        callSecretService(QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
                          QStringLiteral("ReadAlias"), {QStringLiteral("default")});
    if (alias.type() != QDBusMessage::ReplyMessage || alias.arguments().isEmpty())
        return QStringLiteral("the Secret Service does not answer: ") + alias.errorMessage();
    // ReadAlias answers "/" for an alias that is not set, which the next check treats as no
    // collection.
    const QString collection = alias.arguments().constFirst().value<QDBusObjectPath>().path();
    if (collection.isEmpty() || collection == QLatin1String("/"))
        return QStringLiteral("the Secret Service has no default collection");

    const QDBusMessage locked =
        callSecretService(collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                          {QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")});
    // Properties.Get wraps the value in a D-Bus variant, hence the QDBusVariant unwrap before
    // toBool().
    if (locked.type() != QDBusMessage::ReplyMessage || locked.arguments().isEmpty())
        return QStringLiteral("cannot tell whether the default collection is locked: ") + locked.errorMessage();
    if (locked.arguments().constFirst().value<QDBusVariant>().variant().toBool())
        return QStringLiteral("the Secret Service's default collection is locked");
    return {};
}

}  // namespace virav::test
