#pragma once

#include <QByteArrayView>
#include <QString>

namespace virav {

// The MD5 digest (RFC 1321) of `bytes` as 32 lower-case hexadecimal digits. The Yeastar login
// wants the password in this form; MD5 serves nothing else here. Throws CryptoError when the
// cryptographic library refuses (a FIPS-only configuration without MD5).
QString md5Hex(QByteArrayView bytes);

}  // namespace virav
