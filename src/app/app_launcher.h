#pragma once

#include "app/startup_sequence.h"
#include "app/theme_installer.h"

#include <QObject>
#include <QWidget>

#include <memory>
#include <optional>

namespace virav {

class AppDatabase;
class SecureStore;

namespace state {
class ProviderContainer;
}

// Everything between the application object and its event loop: runs the start-up sequence, then
// mounts the root page with the database and the encryption service registered for the whole
// application, or the error page when anything failed. Owns what it mounted; destroying it closes the window,
// drops the state and then the database, whose worker finishes its current job and is joined.
//
// The root page is built, hidden, while the steps wait for the secure store and the database, so
// that mounting only shows it. Until then nothing of it reads the database or the key: they are
// registered as values made on first read, after the steps.
class AppLauncher : public QObject {
    Q_OBJECT

public:
    AppLauncher(SecureStore& store, StartupSequence::Options options, QObject* parent = nullptr);
    ~AppLauncher() override;

    // Writes the launch entry, installs the error logging for the rest of the run, and starts the
    // sequence; mounted() tells when a window is up.
    void start();

    // The mounted window: the root page or the error page; null while launching.
    QWidget* window() const { return window_.get(); }
    bool failed() const { return failed_; }
    state::ProviderContainer* container() const { return container_.get(); }

signals:
    void mounted();

private:
    // The state and the root page, made before they are mounted.
    struct Prepared {
        std::unique_ptr<state::ProviderContainer> container;
        std::unique_ptr<QWidget> window;
    };

    // The theme once, remembering the look it replaced for the error page.
    void applyTheme();
    void prepareWindow();
    Prepared buildWindow();
    void mountApplication(const StartedServices& services);
    // `headline` titles the page; the start-up's own when empty.
    void mountErrorPage(const std::exception_ptr& error, const QString& headline = {});
    // The database's file turned out damaged while the application ran: the window gives way to
    // the page that says where the file is and what to do.
    void watchForDamage(AppDatabase& database);

    SecureStore& store_;
    StartupSequence sequence_;  // before the state: it holds the database, which goes last
    std::optional<StartedServices> services_;
    std::optional<ThemeInstaller::Look> lookBeforeTheme_;
    std::unique_ptr<state::ProviderContainer> container_;
    std::unique_ptr<QWidget> window_;
    Prepared prepared_;
    bool themed_ = false;
    bool failed_ = false;
};

}  // namespace virav
