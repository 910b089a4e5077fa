#include "features/shell/top_bar.h"

#include "core/theme/app_theme.h"
#include "features/common/line_icons.h"
#include "features/common/navigation_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace virav {
namespace {

QWidget* offlineBadge(QWidget* parent)
{
    const AppTheme theme = AppTheme::light();
    auto* badge = new QWidget(parent);
    badge->setObjectName(QStringLiteral("offlineBadge"));
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    badge->setFixedHeight(28);  // the radius below is half of it: a pill
    badge->setAttribute(Qt::WA_StyledBackground);
    badge->setStyleSheet(QStringLiteral("#offlineBadge { background: %1; border-radius: 14px; }")
                             .arg(AppTheme::css((theme.success & 0x00FFFFFF) | 0x1F000000)));
    auto* layout = new QHBoxLayout(badge);
    layout->setContentsMargins(10, 0, 12, 0);
    layout->setSpacing(6);
    auto* lock = new QLabel(badge);
    lock->setPixmap(lineIcon(LineIcon::Lock, QColor::fromRgba(theme.success), 14).pixmap(14, 14));
    auto* text = new QLabel(QStringLiteral("Offline"), badge);
    text->setObjectName(QStringLiteral("offlineBadgeText"));
    text->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(AppTheme::css(theme.success)));
    layout->addWidget(lock);
    layout->addWidget(text);
    return badge;
}

}  // namespace

TopBar::TopBar(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    const AppTheme theme = AppTheme::light();
    setObjectName(QStringLiteral("topBar"));
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#topBar { background: %1; border-bottom: 1px solid %2; }")
                      .arg(AppTheme::css(theme.surface), AppTheme::css(theme.divider)));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 24, 0);
    layout->setSpacing(10);

    menu_ = new QToolButton(this);
    menu_->setObjectName(QStringLiteral("menuButton"));
    menu_->setIconSize(QSize(24, 24));
    menu_->setAutoRaise(true);
    menu_->setCursor(Qt::PointingHandCursor);
    menu_->setStyleSheet(theme.iconButtonStyleSheet((theme.primary & 0x00FFFFFF) | 0x14000000, 8));
    connect(menu_, &QToolButton::clicked, this, [this] { container_.notifier(sidebarCollapsedProvider).toggle(); });

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("topBarTitle"));
    title_->setStyleSheet(
        QStringLiteral("color: %1; font-size: 20px; font-weight: bold;").arg(AppTheme::css(theme.ink)));

    layout->addWidget(menu_);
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
    menu_->setIcon(lineIcon(collapsed ? LineIcon::Menu : LineIcon::MenuOpen, navy));
    menu_->setToolTip(collapsed ? QStringLiteral("Show menu") : QStringLiteral("Hide menu (full view)"));
}

}  // namespace virav
