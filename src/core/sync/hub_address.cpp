/*
 * Turns user text into a checked hub base address and builds request URLs from it. parse strips
 * user info and trailing slashes before QUrl checks the text, so the stored base never carries a
 * password. url appends a path directly to that base, and where gives host and port for messages.
 */
#include "core/sync/hub_address.h"

#include "core/sync/sync_error.h"

namespace virav {

HubAddress::HubAddress(QString base) : base_(std::move(base))
{}

HubAddress HubAddress::parse(const QString& text)
{
    QString base = withoutCredentials(text.trimmed());
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw SyncError(QStringLiteral("The hub address must start with http:// or https://"));
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        throw SyncError(QStringLiteral("The hub address is not valid"));
    return HubAddress(std::move(base));
}

QUrl HubAddress::url(const QString& pathAndQuery) const
{
    return QUrl(base_ + pathAndQuery, QUrl::StrictMode);
}

QString HubAddress::where() const
{
    const QUrl url(base_);
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    return url.host() + QLatin1Char(':') + QString::number(url.port(defaultPort));
}

QString HubAddress::withoutCredentials(const QString& text)
{
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    const qsizetype authorityStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
    qsizetype authorityEnd = text.size();
    for (const QChar end : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype found = text.indexOf(end, authorityStart);
        if (found >= 0 && found < authorityEnd)
            authorityEnd = found;
    }
    if (authorityEnd <= authorityStart)
        return text;
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
    if (at < authorityStart)
        return text;
    return text.left(authorityStart) + text.mid(at + 1);
}

}  // namespace virav
