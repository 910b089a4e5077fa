#include "app/app_launcher.h"

#include "app/desktop_file_opener.h"
#include "app/error_logging.h"
#include "app/screen_link_wiring.h"
#include "app/stack_trace.h"
#include "app/startup_diagnosis.h"
#include "app/startup_error_page.h"
#include "app/startup_log.h"
#include "app/theme_installer.h"
#include "app/virav_app.h"
#include "app/window_geometry.h"
#include "core/providers/encryption_service_provider.h"
#include "core/providers/secure_store_provider.h"
#include "core/state/hand_over.h"
#include "core/state/state.h"
#include "data/database/app_database.h"
#include "data/database/damaged_database_error.h"
#include "features/common/app_database_provider.h"
#include "features/common/file_opener_provider.h"

#include <QApplication>
#include <QLayout>
#include <QLocale>

#include <stdexcept>

namespace virav {

AppLauncher::AppLauncher(SecureStore& store, StartupSequence::Options options, QObject* parent)
    : QObject(parent),
      store_(store),
      sequence_(store, this, std::move(options))
{}

AppLauncher::~AppLauncher()
{
    window_.reset();
    prepared_.window.reset();
    container_.reset();
    prepared_.container.reset();
}

void AppLauncher::start()
{
    startup::logStartup(QStringLiteral("=== launch === (main entered)"));
    startup::installErrorLogging();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    handOver(sequence_.run())
        .then(this, [this](const StartedServices& services) { mountApplication(services); })
        .onFailed(this, [this] { mountErrorPage(std::current_exception()); });
    // The key is read and the database seeded elsewhere meanwhile; their results arrive later
    // through this thread's event loop. The page is built after one turn of that loop: a key
    // that came while the theme went on then sends the database its first step before the page
    // takes this thread, and the file opens while the page is built.
    try {
        applyTheme();
    } catch (...) {
        // Tried again when the page is built, where a failure shows the error page.
    }
    QMetaObject::invokeMethod(this, &AppLauncher::prepareWindow, Qt::QueuedConnection);
}

void AppLauncher::applyTheme()
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    // A start that failed at once shows its error page already, in the look it found.
    if (!application || themed_ || failed_)
        return;
    if (!lookBeforeTheme_)
        lookBeforeTheme_ = ThemeInstaller::currentLook(*application);
    ThemeInstaller::apply(*application, AppTheme::light());
    themed_ = true;
}

AppLauncher::Prepared AppLauncher::buildWindow()
{
    applyTheme();
    const auto started = [this]() -> const StartedServices& {
        if (!services_)
            throw std::logic_error("The database and the key are read before the start-up has made them.");
        return *services_;
    };
    Prepared built;
    built.container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        appDatabaseProvider.overrideWith([started](state::Ref&) { return started().database.get(); }),
        encryptionServiceProvider.overrideWith([started](state::Ref&) { return started().encryption; }),
        secureStoreProvider.overrideWithValue(&store_),
        screenLinksProvider.overrideWithValue(ScreenLinkWiring::links()),
        fileOpenerProvider.overrideWithValue(std::make_shared<DesktopFileOpener>()),
    });
    built.window = std::make_unique<ViravApp>(*built.container);
    new WindowGeometry(*built.window, ViravApp::kDefaultSize);  // owned by the window
    // Style and sizes now, not when it is first shown.
    built.window->ensurePolished();
    if (QLayout* layout = built.window->layout())
        layout->activate();
    return built;
}

void AppLauncher::prepareWindow()
{
    if (window_ || failed_)
        return;  // the sequence finished first
    try {
        prepared_ = buildWindow();
    } catch (...) {
        // Built again when mounting, where a failure shows the error page.
        prepared_ = {};
    }
}

void AppLauncher::mountApplication(const StartedServices& services)
{
    startup::logStartup(QStringLiteral("BEGIN runApp"));
    services_ = services;
    Prepared built = prepared_.window ? std::move(prepared_) : buildWindow();
    container_ = std::move(built.container);
    window_ = std::move(built.window);
    refreshOnDatabaseChanges(*container_, *services.database);
    window_->show();
    startup::logStartup(QStringLiteral("END runApp (widget tree mounted)"));
    emit mounted();
    watchForDamage(*services.database);
}

void AppLauncher::watchForDamage(AppDatabase& database)
{
    const QString headline = QStringLiteral("ViRAV stopped: its database file is damaged");
    // Found before the window was up, the damage was told before anyone listened.
    if (database.isDamaged()) {
        mountErrorPage(std::make_exception_ptr(DamagedDatabaseError(database.filePath(), QString())), headline);
        return;
    }
    connect(&database.changes(), &DatabaseChanges::fileDamaged, this,
            [this, headline, path = database.filePath()](const QString& detail) {
                mountErrorPage(std::make_exception_ptr(DamagedDatabaseError(path, detail)), headline);
            });
    // Queued behind what the first screen has asked for; its outcome comes through the signal.
    static_cast<void>(database.checkIntegrity());
}

void AppLauncher::mountErrorPage(const std::exception_ptr& error, const QString& headline)
{
    failed_ = true;
    window_.reset();
    prepared_.window.reset();
    container_.reset();
    prepared_.container.reset();
    // The error page is drawn without the theme, which may be what failed to mount.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (lookBeforeTheme_)
            ThemeInstaller::restore(*application, *lookBeforeTheme_);
        application->setStyleSheet(QString());
    }
    const QString text = startup::errorText(error);
    const QString explanation = startup::explainFailure(
        error, {.databaseFile = sequence_.database() ? sequence_.database()->filePath() : QString()});
    const QString trace = captureStackTrace();
    const QString described = explanation.isEmpty() ? text : explanation + QLatin1Char('\n') + text;
    const bool logged =
        startup::logStartup(QStringLiteral("STARTUP FAILURE: ") + described + QLatin1Char('\n') + trace);
    window_ = std::make_unique<StartupErrorPage>(
        StartupFailure{text, trace, logged ? startup::logPath() : QString(), explanation, headline});
    window_->show();
    emit mounted();
}

}  // namespace virav
