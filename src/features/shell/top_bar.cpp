/*
 * Builds the white top bar: a menu button, the section title, which its owner sets through
 * setTitle, and a fixed "Offline" badge. The menu button does not change its own look. A click
 * only toggles sidebarCollapsedProvider in the shared container, and a listener on that same
 * provider redraws the button's icon, tooltip and accessible name. The button therefore always
 * matches the provider, whichever code toggles it.
 */
#include "features/shell/top_bar.h"

#include "core/theme/app_theme.h"
#include "features/common/line_icons.h"
#include "features/common/navigation_providers.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace virav {
namespace {

QWidget* offlineBadge(QWidget* parent)
{
    const AppTheme& theme = AppTheme::light();
    auto* badge = new QWidget(parent);
    badge->setObjectName(QStringLiteral("offlineBadge"));
    // A fixed size policy keeps the badge at its content width, so it does not stretch in the bar.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    badge->setFixedHeight(28);  // the surface's radius is half of it: a pill
    setSurface(*badge, Surface::SuccessBadge);
    auto* layout = new QHBoxLayout(badge);
    setLayoutMargins(*layout, Space::Regular, Space::None, Space::Medium, Space::None);
    setLayoutSpacing(*layout, Space::Compact);
    auto* lock = new QLabel(badge);
    // The lock icon is drawn in the theme's success colour, the same tone as the badge text.
    lock->setPixmap(lineIcon(LineIcon::Lock, QColor::fromRgba(theme.success), 14).pixmap(14, 14));
    auto* text = styledLabel(QStringLiteral("Offline"), TextRole::CaptionStrong, TextTone::Success, badge);
    text->setObjectName(QStringLiteral("offlineBadgeText"));
    layout->addWidget(lock);
    layout->addWidget(text);
    return badge;
}

}  // namespace

// The container is held by reference, so it must outlive the bar; the click handler and the
// listener both use it.
TopBar::TopBar(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    const AppTheme& theme = AppTheme::light();
    setObjectName(QStringLiteral("topBar"));
    setFixedHeight(kHeight);
    setSurface(*this, Surface::Bar);

    auto* layout = new QHBoxLayout(this);
    setLayoutMargins(*layout, Space::Medium, Space::None, Space::Section, Space::None);
    setLayoutSpacing(*layout, Space::Regular);

    menu_ = new QToolButton(this);
    menu_->setObjectName(QStringLiteral("menuButton"));
    menu_->setIconSize(QSize(24, 24));
    menu_->setAutoRaise(true);
    menu_->setCursor(Qt::PointingHandCursor);
    menu_->setStyleSheet(theme.iconButtonStyleSheet(AppTheme::tint(theme.primary, 8), space(Space::Small)));
    // The click only toggles the provider. The icon and text change when the listener below hears
    // the new value.
    connect(menu_, &QToolButton::clicked, this, [this] { container_.notifier(sidebarCollapsedProvider).toggle(); });

    title_ = styledLabel(QString(), TextRole::Headline, this);
    title_->setObjectName(QStringLiteral("topBarTitle"));

    layout->addWidget(menu_);
    // The title takes the spare width, which pushes the badge to the right edge.
    layout->addWidget(title_, 1);
    layout->addWidget(offlineBadge(this), 0, Qt::AlignVCenter);

    container_.listen(
        sidebarCollapsedProvider, this, [this](bool collapsed) { showSidebarState(collapsed); }, true);
}

void TopBar::setTitle(const QString& title)
{
    title_->setText(title);
}

QString TopBar::title() const
{
    return title_->text();
}

void TopBar::showSidebarState(bool collapsed)
{
    const QColor navy = QColor::fromRgba(AppTheme::light().primary);
    // When collapsed, the button shows the Menu icon and the action "Show menu". When expanded, it
    // shows MenuOpen and "Hide menu (full view)".
    menu_->setIcon(lineIcon(collapsed ? LineIcon::Menu : LineIcon::MenuOpen, navy));
    // The tooltip is a description to assistive technology; the button's name must be said too, or
    // it is read as a nameless button.
    const QString action = collapsed ? tr("Show menu") : tr("Hide menu (full view)");
    menu_->setToolTip(action);
    menu_->setAccessibleName(action);
}

}  // namespace virav
