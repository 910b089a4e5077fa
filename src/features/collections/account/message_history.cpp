/*
 * Shows the messages of one activity type recorded on an account as a tile list, with a caption in
 * its place when there are none. The constructor builds the caption and the list, then subscribes
 * to the account's activities provider. Every change to that provider reruns showMessages, which
 * rebuilds all tiles from the provider's current value.
 */
#include "features/collections/account/message_history.h"

#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/account/history_tiles.h"
#include "features/collections/state/account_detail_providers.h"
#include "features/common/form_fields.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/common/tile_list.h"

#include <QLabel>
#include <QVBoxLayout>

namespace virav {

MessageHistory::MessageHistory(state::ProviderContainer& container, const QString& accountUuid, const QString& type,
                               QWidget* parent)
    : QWidget(parent),
      container_(container),
      accountUuid_(accountUuid),
      type_(type),
      empty_(styledLabel(tr("No messages logged yet."), TextRole::Caption, TextTone::Hint, this)),
      list_(new TileListView(this))
{
    empty_->setObjectName(QStringLiteral("noMessages"));
    list_->setObjectName(QStringLiteral("messageList"));
    list_->setFitsContents(true);
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::None);
    layout->addWidget(empty_);
    layout->addWidget(list_);
    // The callback ignores the value it is handed and rereads the provider through showMessages;
    // the widget is the listening context.
    container_.listen(
        accountActivitiesProvider(accountUuid_), this, [this](const auto&) { showMessages(); }, true);
}

void MessageHistory::showMessages()
{
    const auto& activities = container_.read(accountActivitiesProvider(accountUuid_));
    std::vector<Tile> tiles;
    // A value still held during a reload is shown. An error, even one alongside an old value, or
    // no value yet leaves the tiles empty, so the caption shows.
    if (activities.hasValue() && !activities.hasError()) {
        for (const auto& activity : activities.value()) {
            // The type match is exact: with type_ "sms", an "email" activity is skipped.
            if (activity.type == type_)
                tiles.push_back(messageTile(activity));
        }
    }
    // Exactly one of the caption and the list is visible at a time.
    empty_->setVisible(tiles.empty());
    list_->setVisible(!tiles.empty());
    list_->setTiles(std::move(tiles));
}

}  // namespace virav
