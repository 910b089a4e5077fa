#pragma once

#include <QString>
#include <QUrl>

namespace virav {

// The address of the synchronisation hub as the user entered it: http or https, a host, an
// optional port and path prefix. Requests go to the base address followed directly by a path.
class HubAddress {
public:
    // Throws SyncError unless the text (trimmed, user info removed) is an http or https address
    // with a host.
    static HubAddress parse(const QString& text);

    // The text without user info and without any trailing "/".
    const QString& base() const { return base_; }
    // The base address followed by pathAndQuery ("/sync/pull?since=0").
    QUrl url(const QString& pathAndQuery) const;
    // "host:port", for texts that name the hub.
    QString where() const;

    // The text with any user name and password removed, otherwise as written. Texts that are
    // stored or shown go through this, so a password typed into the address stays nowhere.
    static QString withoutCredentials(const QString& text);

private:
    explicit HubAddress(QString base);

    QString base_;
};

}  // namespace virav
