#include "core/security/openssl_runtime.h"

#include <QCoreApplication>

#include <openssl/crypto.h>

namespace virav {

void startOpenSsl()
{
    // Only the first initialisation of the process decides whether the exit handler is installed.
    // A failure here is not reported: OpenSSL tries again at its first use, and that use reports.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

Q_COREAPP_STARTUP_FUNCTION(startOpenSsl)

}  // namespace virav
