#include "app/virav_app.h"

#include "app/section_screens.h"
#include "core/state/state.h"
#include "features/auth/login_screen.h"
#include "features/common/session_provider.h"
#include "features/shell/app_shell.h"
#include "tables/users_table.h"

#include <QVBoxLayout>

namespace virav {

ViravApp::ViravApp(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("viravApp"));
    setWindowTitle(QString::fromUtf8(kTitle));
    setMinimumSize(kMinimumSize);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    container_.listen(
        sessionProvider, this, [this](const std::optional<User>& user) { showPage(user.has_value()); }, true);
}

void ViravApp::showPage(bool signedIn)
{
    if (page_ && signedIn == signedIn_)
        return;
    signedIn_ = signedIn;
    if (page_) {
        // Later, not now: the old page may be the one whose call brought us here.
        page_->hide();
        page_->deleteLater();
    }
    page_ = signedIn ? static_cast<QWidget*>(new AppShell(container_, SectionScreens::factory(container_), this))
                     : new LoginScreen(container_, this);
    layout_->addWidget(page_);
    page_->show();
}

}  // namespace virav
