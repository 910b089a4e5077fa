/*
 * Builds the root window and keeps one page in its layout, chosen by the session. The container
 * calls showPage on each session change, and showPage swaps the sign-in screen for the shell, or
 * back, only when the signed-in state differs. A close request reads the blast run state. While a
 * blast is sending, the close is refused and a confirmation dialog opens; accepting it stops the
 * run, sets quitConfirmed_ and closes again, and the first check then lets that close through.
 */
#include "app/virav_app.h"

#include "app/section_screens.h"
#include "core/state/state.h"
#include "features/auth/login_screen.h"
#include "features/common/button_keys.h"
#include "features/common/confirm_dialog.h"
#include "features/common/focus_reading.h"
#include "features/common/session_provider.h"
#include "features/common/window_reading.h"
#include "features/messaging/blast_run_controller.h"
#include "features/shell/app_shell.h"
#include "tables/users_table.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

namespace virav {

ViravApp::ViravApp(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("viravApp"));
    setWindowTitle(QString::fromUtf8(kTitle));
    readAsWindow(*this);
    setMinimumSize(kMinimumSize);
    ButtonKeys::install(*QCoreApplication::instance());
    // Before any screen exists: a container's reading is made when it is first asked for.
    readFocusOnTheControlOnly();
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    container_.listen(
        sessionProvider, this, [this](const std::optional<User>& user) { showPage(user.has_value()); }, true);
}

void ViravApp::showPage(bool signedIn)
{
    // The first call always builds a page because page_ is still null, even when nobody is signed
    // in. A repeated notice with the same state keeps the current page and whatever is typed in
    // its fields.
    if (page_ && signedIn == signedIn_)
        return;
    signedIn_ = signedIn;
    if (page_) {
        // Later, not now: the old page may be the one whose call brought us here.
        page_->hide();
        page_->deleteLater();
    }
    // Only a signed-in state builds the shell, with the section screen factory. Otherwise the
    // sign-in screen is built, so each swap makes exactly one page.
    AppShell* shell = signedIn ? new AppShell(container_, SectionScreens::factory(container_), this) : nullptr;
    page_ = shell ? static_cast<QWidget*>(shell) : new LoginScreen(container_, this);
    layout_->addWidget(page_);
    page_->show();
    if (shell)
        shell->focusShownSection();
}

void ViravApp::closeEvent(QCloseEvent* event)
{
    if (quitConfirmed_ || !container_.read(blastRunProvider).sending()) {
        QWidget::closeEvent(event);
        return;
    }
    // Ignoring the event keeps the window open; the real close comes later from the dialog's
    // accepted handler.
    event->ignore();
    auto* confirm = new ConfirmDialog(tr("Quit during a blast?"),
                                      tr("A blast is still sending. Quitting stops it before its next recipient; "
                                         "what was sent so far stays in the history."),
                                      tr("Quit"), ConfirmDialog::Kind::Destructive, this);
    confirm->setObjectName(QStringLiteral("quitDuringBlast"));
    // The dialog deletes itself when it closes, whichever button ends it, so repeated close
    // attempts do not pile up dialogs.
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    connect(confirm, &QDialog::accepted, this, [this] {
        container_.notifier(blastRunProvider).stop();
        quitConfirmed_ = true;
        close();
    });
    confirm->open();
}

}  // namespace virav
