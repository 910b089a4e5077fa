#pragma once

#include <QString>

namespace virav::gateway_address {

// Whether two SMS gateway addresses, as they are stored (trimmed, no slash at the end), reach the
// same place: the same scheme, host, port (the scheme's own when none is written) and path. The
// letter case of scheme and host does not count. A text that does not read as an address is the
// same only as the very same text.
bool sameSmsAddress(const QString& first, const QString& second);

// Whether two SMTP settings name the same server: the host (letter case and surrounding blanks
// aside) and the port. Two blank hosts are the same (no server), whatever their ports.
bool sameSmtpServer(const QString& firstHost, int firstPort, const QString& secondHost, int secondPort);

// An address as the audit trail quotes it: without a user or password written into it.
QString forAudit(const QString& url);

}  // namespace virav::gateway_address
