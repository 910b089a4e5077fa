#include "app/app_launcher.h"
#include "app/guarded_application.h"
#include "core/platform/app_paths.h"
#include "core/platform/local_time_zone.h"
#include "core/security/keychain_secure_store.h"

int main(int argc, char* argv[])
{
    // Before the application object and any thread: it sets TZ for the whole process.
    virav::platform::pinLocalTimeZone();
    virav::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(virav::platform::kApplicationName));

    // Declared before the launcher, so it outlives every secure-store job the start-up began.
    virav::KeychainSecureStore store;
    // Destroyed before the application object: the window closes, then the database worker
    // finishes its current job and is joined.
    virav::AppLauncher launcher(store, {});
    launcher.start();
    return QApplication::exec();
}
