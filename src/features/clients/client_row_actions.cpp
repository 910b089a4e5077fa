/*
 * Builds one strip of live client controls and the painted tiles that stand in for it on every
 * other row, and keeps the two laid out the same way. The constructor makes the buttons once and
 * passes each click on as a signal. showFor then shows or hides the three tools and redraws the
 * toggle for one client. clientTile pushes the same icons in the same order, each one cell wide,
 * and reserves actionsWidth for them, so the strip covers a tile's pictures exactly. Both use
 * toggleLook, so the live switch and the painted one always agree.
 */
#include "features/clients/client_row_actions.h"

#include "core/collections/client_card_text.h"
#include "core/theme/app_theme.h"
#include "features/common/line_icons.h"
#include "features/common/text_button.h"
#include "features/common/tile_list.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace virav {
namespace {

constexpr int kClientActionIconSize = 20;
constexpr int kClientToggleIconSize = 24;
// Every control takes one square cell, so the strip lies exactly over the pictures of a tile.
constexpr int kClientActionCell = 34;
// Used as the tile's iconSize, so the avatar is painted in a 44-pixel square.
constexpr int kClientAvatarSide = 44;

struct ClientActionLook {
    LineIcon icon;
    quint32 color;
    int size;
};

// An active client gets ToggleOn in the success colour and an inactive one gets ToggleOff in the
// hint colour, at the same 24-pixel size either way, so swapping the look never changes the cell.
ClientActionLook toggleLook(const Client& client)
{
    const AppTheme& theme = AppTheme::light();
    if (client.isActive)
        return {LineIcon::ToggleOn, theme.success, kClientToggleIconSize};
    return {LineIcon::ToggleOff, theme.hintInk, kClientToggleIconSize};
}

// The fixed size puts every button in one 34-pixel cell whatever its icon size, which is what lets
// the 20- and 24-pixel icons share one even grid.
QToolButton* clientActionButton(const ClientActionLook& look, const QString& name, const char* objectName,
                                QWidget* parent)
{
    QToolButton* button = iconButton(look.icon, name, look.color, look.size, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(kClientActionCell, kClientActionCell);
    return button;
}

}  // namespace

ClientRowActions::ClientRowActions(QWidget* parent) : QWidget(parent)
{
    const AppTheme& theme = AppTheme::light();
    setObjectName(QStringLiteral("clientActions"));
    align_ = clientActionButton({LineIcon::Tune, theme.primary, kClientActionIconSize},
                                tr("Align columns (map file \u2192 ViRAV fields)"), "alignColumns", this);
    columns_ = clientActionButton({LineIcon::Columns, theme.primary, kClientActionIconSize},
                                  tr("Manage columns (per-client fields)"), "manageColumns", this);
    managers_ = clientActionButton({LineIcon::Users, theme.secondary, kClientActionIconSize}, tr("Assign managers"),
                                   "assignManagers", this);
    // The toggle starts with the active look and no name; showFor sets its icon, tooltip and
    // accessible name for the client it stands on.
    toggle_ =
        clientActionButton({LineIcon::ToggleOn, theme.success, kClientToggleIconSize}, QString(), "toggleActive", this);
    edit_ = clientActionButton({LineIcon::Edit, theme.primary, kClientActionIconSize}, tr("Edit"), "editClient", this);

    // With no margins and no spacing, five buttons span exactly 5 × 34 = 170 pixels, the width
    // clientTile reserves.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // This order must match the order clientTile pushes its actionIcons, or the pictures and the
    // live buttons would not line up.
    for (QToolButton* button : {align_, columns_, managers_, toggle_, edit_})
        row->addWidget(button);

    connect(align_, &QToolButton::clicked, this, &ClientRowActions::alignRequested);
    connect(columns_, &QToolButton::clicked, this, &ClientRowActions::columnsRequested);
    connect(managers_, &QToolButton::clicked, this, &ClientRowActions::managersRequested);
    connect(toggle_, &QToolButton::clicked, this, &ClientRowActions::toggleRequested);
    connect(edit_, &QToolButton::clicked, this, &ClientRowActions::editRequested);
}

void ClientRowActions::showFor(const Client& client, bool tools)
{
    // Hiding the tools leaves only the toggle and Edit, which matches a tile built with tools
    // false.
    for (QToolButton* tool : {align_, columns_, managers_})
        tool->setVisible(tools);
    const ClientActionLook look = toggleLook(client);
    toggle_->setIcon(lineIcon(look.icon, QColor::fromRgba(look.color), look.size));
    const QString toggleText = ClientCardText::toggleTooltip(client);
    toggle_->setToolTip(toggleText);
    toggle_->setAccessibleName(toggleText);
    // Resizes the strip to its visible buttons, for example from 170 pixels down to 68 when the
    // tools are hidden.
    adjustSize();
}

Tile ClientRowActions::clientTile(const Client& client, qint64 accounts, bool tools)
{
    const AppTheme& theme = AppTheme::light();
    Tile tile;
    tile.key = client.uuid;
    tile.card = true;
    tile.chevron = true;
    tile.avatar = ClientCardText::avatarText(client);
    tile.iconColor = theme.primary;
    tile.iconSize = kClientAvatarSide;
    tile.title = client.name;
    tile.titleColor = theme.ink;
    tile.titleStyle = theme.heading;
    // The code tag appears only when a code is set and is not empty.
    if (client.code && !client.code->isEmpty()) {
        tile.tag = *client.code;
        tile.tagColor = theme.secondary;
    }
    if (!client.isActive)
        tile.moreTags.push_back({tr("Inactive"), theme.danger});
    const QString detail = ClientCardText::detailLine(client, accounts);
    tile.lines.push_back({detail, theme.captionInk, theme.caption, 1});
    // The tooltip is the name, a line break, and the same detail line shown on the tile.
    tile.toolTip = client.name + QLatin1Char('\n') + detail;
    // The three tool pictures go first, in the strip's order, and only when the strip would show
    // them too.
    if (tools) {
        tile.actionIcons.push_back({LineIcon::Tune, theme.primary, kClientActionIconSize});
        tile.actionIcons.push_back({LineIcon::Columns, theme.primary, kClientActionIconSize});
        tile.actionIcons.push_back({LineIcon::Users, theme.secondary, kClientActionIconSize});
    }
    const ClientActionLook look = toggleLook(client);
    tile.actionIcons.push_back({look.icon, look.color, look.size});
    tile.actionIcons.push_back({LineIcon::Edit, theme.primary, kClientActionIconSize});
    // For example, with tools there are 5 icons × 34 = 170 pixels; without tools there are 2 × 34
    // = 68 pixels.
    tile.actionsWidth = int(tile.actionIcons.size()) * kClientActionCell;
    return tile;
}

}  // namespace virav
