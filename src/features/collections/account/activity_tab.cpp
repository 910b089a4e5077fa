/*
 * Shows one account's activity history as a list of tiles, rebuilt from the activities provider
 * each time it changes. Tiles of open promises get "PTP Kept" and "PTP Broken" buttons in their
 * footer. A click writes the mark through the repository. The marking_ set holds the ids being
 * written, and every rebuild reads it, so the buttons of a promise in flight stay disabled even
 * though the rebuild makes new ones. A failed write takes the id out again and rebuilds, which
 * turns its buttons back on.
 */
#include "features/collections/account/activity_tab.h"

#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/account/history_tiles.h"
#include "features/collections/state/account_detail_providers.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/pill.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/common/tile_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace virav {
namespace {

// The type the theme gives slim buttons.
AppTheme::TextStyle buttonText(const AppTheme& theme)
{
    return theme.captionBold;
}

// The height of the kept / broken buttons, which the tile keeps free under its lines.
int promiseButtonHeight(const AppTheme& theme)
{
    // One text line plus half the vertical padding plus 2. With a 16-pixel line and a padding of
    // 8, that is 16 + 4 + 2 = 22. The tiles reserve the same height as their footer.
    return QFontMetrics(themeFont(buttonText(theme))).height() + theme.buttonPaddingY / 2 + 2;
}

QPushButton* smallOutlinedButton(const QString& text, const char* style, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    // The height is fixed to the room each tile leaves free, so the buttons neither overflow nor
    // leave a gap.
    button->setFixedHeight(promiseButtonHeight(AppTheme::light()));
    setButtonStyle(*button, style);
    return button;
}

QWidget* emptyHistory()
{
    const AppTheme theme = AppTheme::light();
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyHistory"));
    auto* icon = new QLabel(empty);
    icon->setPixmap(lineIcon(LineIcon::History, QColor::fromRgba(theme.hintInk), 48).pixmap(48, 48));
    auto* hint = styledLabel(QObject::tr("Click \"Log Action\" to record a call, PTP, or note."), TextRole::Caption,
                             TextTone::Hint, empty);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(empty);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(styledLabel(QObject::tr("No activity yet."), TextRole::Body, TextTone::Caption, empty), 0,
                      Qt::AlignHCenter);
    // Full width, centred by its own alignment: a wrapping label squeezed to its hint is cut.
    layout->addWidget(hint);
    layout->addStretch();
    return empty;
}

}  // namespace

ActivityTab::ActivityTab(state::ProviderContainer& container, const QString& accountUuid, MessageBar& messageBar,
                         QWidget* parent)
    : QWidget(parent),
      container_(container),
      accountUuid_(accountUuid),
      messageBar_(messageBar),
      list_(new TileListView)
{
    setObjectName(QStringLiteral("ActivityTab"));
    list_->setObjectName(QStringLiteral("activityList"));
    list_->setAccessibleName(tr("History"));
    // LoadStateView switches between the tile list and this placeholder.
    states_ = new LoadStateView(list_, emptyHistory(), this);
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::None);
    layout->addWidget(states_);
    container_.listen(
        accountActivitiesProvider(accountUuid_), this, [this](const auto&) { showActivities(); }, true);
}

void ActivityTab::showActivities()
{
    const auto& activities = container_.read(accountActivitiesProvider(accountUuid_));
    // The placeholder stands in when the loaded list has no rows.
    states_->follow(activities, [](const std::vector<CollectionActivity>& rows) { return rows.empty(); });
    // With no value there is nothing to build, and the tiles already set stay as they are.
    if (!activities.hasValue())
        return;
    const int footer = promiseButtonHeight(AppTheme::light());
    std::vector<Tile> tiles;
    tiles.reserve(activities.value().size());
    for (const CollectionActivity& activity : activities.value())
        tiles.push_back(activityTile(activity, footer));
    list_->setTiles(std::move(tiles));
    // Footers go on only after setTiles, by index. This works because the tiles were pushed in the
    // activities' own order.
    for (size_t row = 0; row < activities.value().size(); ++row) {
        if (isOpenPromise(activities.value()[row]))
            list_->setFooter(int(row), promiseButtons(activities.value()[row]));
    }
}

QWidget* ActivityTab::promiseButtons(const CollectionActivity& promise)
{
    auto* buttons = new QWidget;
    auto* kept = smallOutlinedButton(tr("PTP Kept"), AppTheme::kSuccessSlimButton, buttons);
    kept->setObjectName(QStringLiteral("ptpKept%1").arg(promise.id));
    auto* broken = smallOutlinedButton(tr("PTP Broken"), AppTheme::kDangerSlimButton, buttons);
    broken->setObjectName(QStringLiteral("ptpBroken%1").arg(promise.id));
    // The buttons are made anew on every rebuild, so a promise whose mark is still being written
    // gets them back disabled.
    const bool writing = marking_.contains(promise.id);
    kept->setEnabled(!writing);
    broken->setEnabled(!writing);
    auto* layout = new QHBoxLayout(buttons);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Small);
    layout->addWidget(kept);
    layout->addWidget(broken);
    for (QPushButton* button : {kept, broken}) {
        // The promise is captured by value, so the handler keeps its own copy when the list is
        // rebuilt. Both buttons are disabled at once, and comparing with kept tells which one was
        // pressed.
        connect(button, &QPushButton::clicked, this, [this, promise, kept, broken, button] {
            kept->setEnabled(false);
            broken->setEnabled(false);
            mark(promise, button == kept);
        });
    }
    return buttons;
}

void ActivityTab::mark(const CollectionActivity& promise, bool kept)
{
    // If the id is already in the set, a mark is in flight, so a second click writes nothing.
    if (!marking_.insert(promise.id).second)
        return;
    // Once written, the refreshed history shows the promise marked and without buttons; until
    // then the id stays here, so the buttons stay disabled even if this answer comes first.
    handOver(container_.read(collectionsRepositoryProvider)->actions().markPtp(promise, kept, sessionActor(container_)))
        .onFailed(this, [this, id = promise.id](const std::exception& error) {
            // Removing the id and rebuilding re-enables this promise's buttons, so the agent can
            // try again.
            marking_.erase(id);
            showActivities();
            messageBar_.error(QString::fromUtf8(error.what()));
        });
}

}  // namespace virav
