/*
 * Builds a clickable card for one client, laid out once in the constructor and refilled by
 * showClient, so a card can be reused for another client. Its buttons only emit signals carrying
 * the client from the latest showClient, and the mouse and key handlers emit opened; the owning
 * screen decides what each does. The three tool buttons share one container that showClient shows
 * or hides as a group, while the toggle's icon, colour and tooltip are set anew for each client.
 */
#include "features/clients/client_card.h"

#include "core/collections/client_card_text.h"
#include "core/theme/app_theme.h"
#include "features/common/elided_label.h"
#include "features/common/line_icons.h"
#include "features/common/pill.h"
#include "features/common/text_button.h"
#include "features/common/theme_roles.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kClientCardIconSize = 20;
constexpr int kClientCardAvatarSide = 44;

}  // namespace

ClientCard::ClientCard(QWidget* parent) : QFrame(parent)
{
    const AppTheme& theme = AppTheme::light();
    // Marks the frame so the theme styles it as a card.
    setProperty(AppTheme::kCardProperty, true);
    // Lets Tab and clicks give the card the focus, which keyPressEvent needs to open it from the
    // keyboard.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);

    avatar_ = new QLabel(this);
    avatar_->setObjectName(QStringLiteral("clientAvatar"));
    avatar_->setFixedSize(kClientCardAvatarSide, kClientCardAvatarSide);
    avatar_->setAlignment(Qt::AlignCenter);
    setSurface(*avatar_, Surface::ClientAvatar);

    name_ = new ElidedLabel(this);
    name_->setObjectName(QStringLiteral("clientName"));
    setTextRole(*name_, TextRole::Heading);
    // Both labels elide; the minimum width keeps some of the name visible when chips and tools
    // crowd the row.
    name_->setMinimumWidth(60);
    // Starts empty; showClient gives it the code or hides it.
    code_ = new Pill(QString(), theme.secondary, theme.captionBold, this);
    code_->setObjectName(QStringLiteral("codeChip"));
    inactive_ = new Pill(tr("Inactive"), theme.danger, theme.captionBold, this);
    inactive_->setObjectName(QStringLiteral("inactiveChip"));
    auto* nameRow = new QHBoxLayout;
    setLayoutSpacing(*nameRow, Space::Small);
    nameRow->addWidget(name_, 0);
    nameRow->addWidget(code_);
    nameRow->addWidget(inactive_);
    nameRow->addStretch(1);

    detail_ = new ElidedLabel(this);
    detail_->setObjectName(QStringLiteral("clientDetail"));
    setTextRole(*detail_, TextRole::Caption);
    detail_->setMinimumWidth(60);
    auto* column = new QVBoxLayout;
    setLayoutSpacing(*column, Space::Hairline);
    column->addLayout(nameRow);
    column->addWidget(detail_);

    tools_ = new QWidget(this);
    auto* toolRow = new QHBoxLayout(tools_);
    setLayoutMargins(*toolRow, Space::None);
    setLayoutSpacing(*toolRow, Space::Tight);
    auto* align = iconButton(LineIcon::Tune, tr("Align columns (map file \u2192 ViRAV fields)"), theme.primary,
                             kClientCardIconSize, tools_);
    align->setObjectName(QStringLiteral("alignColumns"));
    auto* columns = iconButton(LineIcon::Columns, tr("Manage columns (per-client fields)"), theme.primary,
                               kClientCardIconSize, tools_);
    columns->setObjectName(QStringLiteral("manageColumns"));
    auto* managers = iconButton(LineIcon::Users, tr("Assign managers"), theme.secondary, kClientCardIconSize, tools_);
    managers->setObjectName(QStringLiteral("assignManagers"));
    toolRow->addWidget(align);
    toolRow->addWidget(columns);
    toolRow->addWidget(managers);

    // Its icon and tooltip depend on the client, so showClient sets them; it is 4 px larger than
    // the other icons.
    toggle_ = iconButton(LineIcon::ToggleOn, QString(), theme.success, kClientCardIconSize + 4, this);
    toggle_->setObjectName(QStringLiteral("toggleActive"));
    auto* edit = iconButton(LineIcon::Edit, tr("Edit"), theme.primary, kClientCardIconSize, this);
    edit->setObjectName(QStringLiteral("editClient"));
    auto* chevron = new QLabel(this);
    // Drawn only, with no action of its own.
    chevron->setPixmap(lineIcon(LineIcon::ChevronRight, QColor::fromRgba(theme.hintInk), 18).pixmap(18, 18));

    auto* row = new QHBoxLayout(this);
    setLayoutMargins(*row, Space::Large, Space::Medium, Space::Medium, Space::Medium);
    setLayoutSpacing(*row, Space::Medium);
    row->addWidget(avatar_);
    row->addLayout(column, 1);
    row->addWidget(tools_);
    row->addWidget(toggle_);
    row->addWidget(edit);
    row->addWidget(chevron);

    // Each lambda reads client_ when clicked, so the signal carries the client from the latest
    // showClient.
    connect(align, &QToolButton::clicked, this, [this] { emit alignRequested(client_); });
    connect(columns, &QToolButton::clicked, this, [this] { emit columnsRequested(client_); });
    connect(managers, &QToolButton::clicked, this, [this] { emit managersRequested(client_); });
    connect(toggle_, &QToolButton::clicked, this, [this] { emit toggleRequested(client_); });
    connect(edit, &QToolButton::clicked, this, [this] { emit editRequested(client_); });
}

void ClientCard::showClient(const Client& client, qint64 accounts, bool tools)
{
    const AppTheme& theme = AppTheme::light();
    client_ = client;
    // The id in the object name lets each card be found by its client.
    setObjectName(QStringLiteral("clientCard_%1").arg(client.id));
    setAccessibleName(client.name);
    setAccessibleDescription(tr("Opens the client's accounts"));
    avatar_->setText(ClientCardText::avatarText(client));
    name_->setFullText(client.name);
    name_->setToolTip(client.name);
    // An absent code and an empty one both hide the pill; its text is still cleared so a reused
    // card keeps no earlier code.
    const bool hasCode = client.code && !client.code->isEmpty();
    code_->setPill(hasCode ? *client.code : QString(), theme.secondary);
    code_->setVisible(hasCode);
    inactive_->setVisible(!client.isActive);
    // The label may be elided, so the tooltip repeats the full line.
    const QString detail = ClientCardText::detailLine(client, accounts);
    detail_->setFullText(detail);
    detail_->setToolTip(detail);
    tools_->setVisible(tools);
    const QString toggleText = ClientCardText::toggleTooltip(client);
    // Active shows the on icon in the success colour, inactive the off icon in the hint ink.
    toggle_->setIcon(lineIcon(client.isActive ? LineIcon::ToggleOn : LineIcon::ToggleOff,
                              QColor::fromRgba(client.isActive ? theme.success : theme.hintInk),
                              kClientCardIconSize + 4));
    toggle_->setToolTip(toggleText);
    toggle_->setAccessibleName(toggleText);
}

// Taken here so that the release that follows comes to the card, also over its labels.
void ClientCard::mousePressEvent(QMouseEvent* event)
{
    // Other buttons keep QFrame's handling.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void ClientCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the card opens nothing, so pressing and dragging off the card cancels.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit opened(client_);
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void ClientCard::keyPressEvent(QKeyEvent* event)
{
    // Enter from either keyboard block and Space open the card; other keys, Tab among them, keep
    // QFrame's handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit opened(client_);
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace virav
