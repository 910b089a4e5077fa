#include "features/collections/workspace/accounts_header.h"

#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/state/account_list_providers.h"
#include "features/collections/state/account_scope_providers.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/common/elided_label.h"
#include "features/common/flow_layout.h"
#include "features/common/line_icons.h"
#include "features/common/navigation_providers.h"
#include "features/common/pill.h"
#include "features/common/screen_links.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "tables/clients_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace virav {
namespace {

constexpr int kButtonGap = 8;

QPushButton* button(const QString& text, const QString& name, const char* style, QWidget* parent)
{
    auto* result = new QPushButton(text, parent);
    result->setObjectName(name);
    if (style)
        result->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(style));
    return result;
}

// The client's name in the header: shown whole up to a long company name, so the buttons beside it
// wrap onto more rows before the name gives up a letter; a longer name ends in "…" and shows whole in
// its tooltip.
class ClientNameLabel : public ElidedLabel {
public:
    using ElidedLabel::ElidedLabel;

    QSize minimumSizeHint() const override
    {
        static const QString kLongestWhole = QStringLiteral("Pacific Consumer Finance");
        const QFontMetrics metrics = fontMetrics();
        const int whole = std::min(metrics.horizontalAdvance(fullText()), metrics.horizontalAdvance(kLongestWhole));
        const QMargins margins = contentsMargins();
        return {std::max(ElidedLabel::minimumSizeHint().width(), whole + margins.left() + margins.right() + 2),
                ElidedLabel::minimumSizeHint().height()};
    }
};

// Shows or hides widget unless it is so already: a widget shown while its window is not yet on
// screen is polished and laid out there and then, and again when the window shows.
void showIf(QWidget& widget, bool shown)
{
    if (widget.isVisibleTo(widget.parentWidget()) != shown)
        widget.setVisible(shown);
}

// The client the query names, when it is one of the loaded clients.
std::optional<Client> queryClient(state::ProviderContainer& container)
{
    const std::optional<qint64> id = container.read(accountsQueryProvider).clientId;
    const auto& clients = container.read(clientsProvider);
    if (!id || !clients.hasValue())
        return std::nullopt;
    for (const Client& client : clients.value()) {
        if (client.id == *id)
            return client;
    }
    return std::nullopt;
}

}  // namespace

AccountsHeader::AccountsHeader(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container)
{
    setObjectName(QStringLiteral("AccountsHeader"));
    const AppTheme theme = AppTheme::light();

    plainTitle_ = new QWidget(this);
    auto* plain = new QVBoxLayout(plainTitle_);
    setLayoutMargins(*plain, Space::None);
    setLayoutSpacing(*plain, Space::Hairline);
    auto* title = styledLabel(tr("Leads"), TextRole::Title, plainTitle_);
    title->setObjectName(QStringLiteral("title"));
    plain->addWidget(title);
    auto* subtitle =
        styledLabel(tr("Debtor leads by DPD (Days Past Due)."), TextRole::Body, TextTone::Caption, plainTitle_);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    // Wraps rather than slipping under the buttons when the window is narrow.
    subtitle->setWordWrap(true);
    plain->addWidget(subtitle);
    plainTitle_->setMinimumWidth(160);

    clientTitle_ = new QWidget(this);
    auto* clientRow = new QHBoxLayout(clientTitle_);
    setLayoutMargins(*clientRow, Space::None);
    avatar_ = new QLabel(clientTitle_);
    avatar_->setObjectName(QStringLiteral("clientAvatar"));
    avatar_->setFixedSize(44, 44);
    avatar_->setAlignment(Qt::AlignCenter);
    setSurface(*avatar_, Surface::ClientAvatar);
    auto* nameColumn = new QVBoxLayout;
    setLayoutSpacing(*nameColumn, Space::Hairline);
    // The badge goes under the name when the header is too narrow for both on one line.
    auto* nameRow = new FlowLayout(nullptr, 6, 2);
    clientName_ = new ClientNameLabel(clientTitle_);
    setTextRole(*clientName_, TextRole::Title);
    setTextTone(*clientName_, TextTone::Primary);
    clientName_->setObjectName(QStringLiteral("clientName"));
    clientName_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* badge = new Pill(tr("Client workspace"), theme.primary, theme.smallBold, clientTitle_);
    badge->setObjectName(QStringLiteral("clientBadge"));
    badge->setBackground(AppTheme::tint(theme.secondary, 15));
    nameRow->addWidget(clientName_);
    nameRow->addWidget(badge);
    auto* allClients = new QToolButton(clientTitle_);
    allClients->setObjectName(QStringLiteral("allClients"));
    allClients->setText(tr("All clients"));
    allClients->setIcon(lineIcon(LineIcon::ArrowBack, QColor::fromRgba(theme.primary), 16));
    allClients->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    allClients->setAutoRaise(true);
    nameColumn->addLayout(nameRow);
    nameColumn->addWidget(allClients, 0, Qt::AlignLeft);
    clientRow->addWidget(avatar_);
    clientRow->addLayout(nameColumn, 1);

    // The buttons are made in the row they stay in: a button moved to another parent once made is
    // styled again while the window waits.
    buttons_ = new QWidget(this);
    buttons_->setObjectName(QStringLiteral("headerButtons"));
    fullView_ = button(tr("Full view"), QStringLiteral("fullView"), AppTheme::kOutlinedButton, buttons_);
    auto* compliance = button(tr("Compliance"), QStringLiteral("compliance"), AppTheme::kOutlinedButton, buttons_);
    compliance->setToolTip(tr("Compliance settings"));
    compliance->setEnabled(ScreenLinks::has(container_.read(screenLinksProvider).openComplianceSettings));
    auto* dialer = button(tr("Dialer \u25BE"), QStringLiteral("dialer"), AppTheme::kOutlinedButton, buttons_);
    dialer->setToolTip(tr("Dialer bridge"));
    auto* menu = new QMenu(dialer);
    menu->setObjectName(QStringLiteral("dialerMenu"));
    QAction* exportList = menu->addAction(tr("Export calling list"));
    exportList->setObjectName(QStringLiteral("exportCallingList"));
    QAction* importResults = menu->addAction(tr("Import dialer results"));
    importResults->setObjectName(QStringLiteral("importDialerResults"));
    dialer->setMenu(menu);
    clearAll_ = button(tr("Clear All"), QStringLiteral("clearAll"), AppTheme::kDangerOutlinedButton, buttons_);
    distribute_ = button(tr("Distribute"), QStringLiteral("distribute"), AppTheme::kOutlinedButton, buttons_);
    import_ = button(tr("Import Masterlist"), QStringLiteral("importMasterlist"), nullptr, buttons_);

    // The buttons stand beside the title in one or two rows while they fit; in a narrower window
    // they go under it, where they have the header's whole width.
    auto* flow = new FlowLayout(buttons_, kButtonGap, kButtonGap);
    setLayoutMargins(*flow, Space::None);
    for (QPushButton* each : {fullView_, compliance, dialer, clearAll_, distribute_, import_})
        flow->addWidget(each);
    buttonFlow_ = flow;
    row_ = new QHBoxLayout(this);
    setLayoutMargins(*row_, Space::None);
    setLayoutSpacing(*row_, Space::Medium);
    row_->addWidget(plainTitle_, 1);
    row_->addWidget(clientTitle_, 1);
    row_->addWidget(buttons_);

    connect(allClients, &QToolButton::clicked, this,
            [this] { container_.notifier(accountsQueryProvider).setClient(std::nullopt); });
    connect(compliance, &QPushButton::clicked, this, [this] {
        const ScreenLinks& links = container_.read(screenLinksProvider);
        if (ScreenLinks::has(links.openComplianceSettings))
            links.openComplianceSettings(container_, window());
    });
    connect(fullView_, &QPushButton::clicked, this, [this] { container_.notifier(sidebarCollapsedProvider).toggle(); });
    connect(exportList, &QAction::triggered, this, &AccountsHeader::exportCallingListRequested);
    connect(importResults, &QAction::triggered, this, &AccountsHeader::importDialerResultsRequested);
    connect(clearAll_, &QPushButton::clicked, this, &AccountsHeader::clearAllRequested);
    connect(distribute_, &QPushButton::clicked, this, &AccountsHeader::distributeRequested);
    connect(import_, &QPushButton::clicked, this, &AccountsHeader::importRequested);

    container_.listen(accountsQueryProvider, this, [this](const auto&) { showTitle(); });
    container_.listen(clientsProvider, this, [this](const auto&) { showTitle(); });
    container_.listen(
        sidebarCollapsedProvider, this,
        [this](bool collapsed) { fullView_->setText(collapsed ? tr("Exit full view") : tr("Full view")); }, true);
    container_.listen(canManageDataProvider, this, [this](bool) { showCapabilities(); });
    container_.listen(canAssignProvider, this, [this](bool) { showCapabilities(); });
    showTitle();
    showCapabilities();
}

void AccountsHeader::showTitle()
{
    const std::optional<Client> client = queryClient(container_);
    showIf(*plainTitle_, !client);
    showIf(*clientTitle_, client.has_value());
    if (!client)
        return;
    const QString mark = client->code && !client->code->isEmpty() ? *client->code : client->name;
    avatar_->setText(mark.left(1).toUpper());
    avatar_->setAccessibleName(client->name);
    clientName_->setFullText(client->name);
    // The room it asks for follows the name, also when its cut text came out the same.
    clientName_->updateGeometry();
    clientName_->setToolTip(plainToolTip(client->name));
    arrange();
}

void AccountsHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void AccountsHeader::arrange()
{
    const QWidget* title = clientTitle_->isHidden() ? plainTitle_ : clientTitle_;
    const int besideTitle = width() - title->minimumSizeHint().width() - row_->spacing();
    const int twoRows = 2 * fullView_->sizeHint().height() + kButtonGap;
    const bool beside = besideTitle > 0 && buttonFlow_->heightForWidth(besideTitle) <= twoRows;
    const QBoxLayout::Direction direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (row_->direction() == direction)
        return;
    row_->setDirection(direction);
    // Beside the buttons the title takes the spare width; above them it takes only its height.
    row_->setStretchFactor(plainTitle_, beside ? 1 : 0);
    row_->setStretchFactor(clientTitle_, beside ? 1 : 0);
}

void AccountsHeader::showCapabilities()
{
    const bool canManage = container_.read(canManageDataProvider);
    const bool canAssign = container_.read(canAssignProvider);
    showIf(*clearAll_, canManage);
    showIf(*import_, canManage);
    showIf(*distribute_, canAssign);
    arrange();
}

}  // namespace virav
