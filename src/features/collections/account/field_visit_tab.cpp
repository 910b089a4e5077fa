/*
 * Builds the Field Visit tab: a right-aligned record button above a LoadStateView that switches
 * between the visit tile list and an empty-state label. The tab listens to the visits provider for
 * the account's uuid and rebuilds the tiles whenever that state changes. The record button opens a
 * FieldDialog for account_. setAccount replaces account_ but not the listener, so the list keeps
 * following the uuid given at construction.
 */
#include "features/collections/account/field_visit_tab.h"

#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/collections/account/history_tiles.h"
#include "features/collections/actions/field_dialog.h"
#include "features/collections/state/account_detail_providers.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/common/tile_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace virav {

FieldVisitTab::FieldVisitTab(state::ProviderContainer& container, const CollectionAccount& account, QWidget* parent)
    : QWidget(parent),
      container_(container),
      account_(account),
      list_(new TileListView)
{
    setObjectName(QStringLiteral("FieldVisitTab"));
    const AppTheme theme = AppTheme::light();
    auto* record = new QPushButton(tr("Record / schedule visit"), this);
    record->setObjectName(QStringLiteral("recordVisit"));
    record->setIcon(lineIcon(LineIcon::LocationPin, QColor::fromRgba(theme.surface), 18));
    record->setAutoDefault(false);
    list_->setObjectName(QStringLiteral("visitList"));
    list_->setAccessibleName(tr("Field visits"));
    auto* empty = styledLabel(tr("No field visits yet."), TextRole::Body, TextTone::Caption);
    empty->setObjectName(QStringLiteral("noVisits"));
    empty->setAlignment(Qt::AlignCenter);
    // The load-state view owns the switch between the tile list and the "No field visits yet."
    // label.
    states_ = new LoadStateView(list_, empty, this);

    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(record);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addLayout(top);
    layout->addWidget(states_, 1);

    connect(record, &QPushButton::clicked, this, &FieldVisitTab::openFieldDialog);
    container_.listen(
        accountVisitsProvider(account_.uuid), this, [this](const auto&) { showVisits(); }, true);
}

void FieldVisitTab::showVisits()
{
    const auto& visits = container_.read(accountVisitsProvider(account_.uuid));
    // The predicate tells the view when a loaded value counts as empty, so an empty vector shows
    // the label instead of the list.
    states_->follow(visits, [](const std::vector<FieldVisit>& rows) { return rows.empty(); });
    // While the visits are loading or have failed there is no value, and the list keeps its
    // previous tiles.
    if (!visits.hasValue())
        return;
    std::vector<Tile> tiles;
    // One tile per visit, in the order the provider returns them; nothing is sorted here.
    tiles.reserve(visits.value().size());
    for (const FieldVisit& visit : visits.value())
        tiles.push_back(visitTile(visit));
    list_->setTiles(std::move(tiles));
}

void FieldVisitTab::openFieldDialog()
{
    auto* dialog = new FieldDialog(container_, account_, this);
    // The dialog frees itself when closed, and open() returns at once, so this method does not
    // wait for the user.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}  // namespace virav
