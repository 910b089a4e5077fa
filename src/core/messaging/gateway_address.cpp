/*
 * Tells whether an edited SMS gateway address or SMTP server still points to the same place as the
 * stored one. It also strips any user part from an address before the audit trail quotes it.
 */
#include "core/messaging/gateway_address.h"

#include "core/collections/text_trim.h"

#include <QUrl>

namespace virav::gateway_address {
namespace {

int schemeDefaultPort(const QString& scheme)
{
    if (scheme == u"http")
        return 80;
    if (scheme == u"https")
        return 443;
    // With -1, QUrl::port() gives -1 for another scheme with no port written, so two such
    // addresses still match.
    return -1;
}

}  // namespace

bool sameSmsAddress(const QString& first, const QString& second)
{
    // Identical texts match even when they do not parse as addresses.
    if (first == second)
        return true;
    const QUrl a(first, QUrl::StrictMode);
    const QUrl b(second, QUrl::StrictMode);
    if (!a.isValid() || !b.isValid() || a.host().isEmpty() || b.host().isEmpty())
        return false;
    const QString scheme = a.scheme().toLower();
    return scheme == b.scheme().toLower() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(schemeDefaultPort(scheme)) == b.port(schemeDefaultPort(scheme)) &&
           a.path(QUrl::FullyDecoded) == b.path(QUrl::FullyDecoded) && a.userInfo() == b.userInfo() &&
           a.query() == b.query() && a.fragment() == b.fragment();
}

bool sameSmtpServer(const QString& firstHost, int firstPort, const QString& secondHost, int secondPort)
{
    const QString first = trimText(firstHost);
    const QString second = trimText(secondHost);
    // No host is no server, whatever port is written beside it.
    if (first.isEmpty() && second.isEmpty())
        return true;
    // A blank host against a set one never matches, because the hosts differ.
    return firstPort == secondPort && first.compare(second, Qt::CaseInsensitive) == 0;
}

QString forAudit(const QString& url)
{
    // Read leniently: whatever reads as a user part comes out, even of an address the form refuses.
    const QUrl parsed(url, QUrl::TolerantMode);
    // Text that cannot be read, or that has no user part, is quoted as given.
    if (!parsed.isValid() || parsed.userInfo().isEmpty())
        return url;
    return parsed.adjusted(QUrl::RemoveUserInfo).toString();
}

}  // namespace virav::gateway_address
